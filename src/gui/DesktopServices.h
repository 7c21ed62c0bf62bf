// The window's few contacts with the desktop: message boxes, file dialogs,
// opening documents, folders and addresses, and the first-run notice. The
// window reaches them only through this interface, so that tests answer the
// dialogs instead of blocking on them.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

class IDesktopServices {
public:
  virtual ~IDesktopServices() = default;

  // A modal message box with the given icon and buttons; the caption is the
  // product name. Returns the button pressed.
  virtual QMessageBox::StandardButton
  ShowMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text,
              QMessageBox::StandardButtons buttons = QMessageBox::Ok) = 0;
  // A message box with Close and one more button captioned choice; true when
  // that button was pressed. Unless overridden it offers Open for the choice.
  virtual bool ShowMessageWithChoice(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                     const QString &choice) {
    (void)choice;
    return ShowMessage(parent, icon, text, QMessageBox::Open | QMessageBox::Close) ==
           QMessageBox::Open;
  }
  // The about box.
  virtual void ShowAbout(QWidget *parent, const QString &title, const QString &text) = 0;
  // The open dialog; the chosen files, none when cancelled.
  virtual QStringList GetOpenFileNames(QWidget *parent, const QString &title,
                                       const QString &startPath, const QString &filter) = 0;
  // The save dialog; the chosen file, empty when cancelled.
  virtual QString GetSaveFileName(QWidget *parent, const QString &title, const QString &startPath,
                                  const QString &filter) = 0;
  // Opens a file with its associated program, a folder in the file browser,
  // or a web address in the browser. False when the desktop refused.
  virtual bool OpenDocument(const QString &pathOrAddress) = 0;
  // The modal first-run notice; returns when it is closed.
  virtual void ShowFirstRunNotice(QWidget *parent) = 0;
};

// The user guide (the README) of the program in programFolder: the one
// installed with it ("../share/doc/ledgrix/README.md"), else the one of the
// source tree it was built from; empty when there is none.
QString UserGuidePath(const QString &programFolder);
// The project's public address, as the build was told (empty for none).
QString HomePageAddress();

// The real desktop: Qt's dialogs (the desktop's own where the platform
// theme offers them; Qt's otherwise) and QDesktopServices.
class TDesktopServices : public IDesktopServices {
public:
  QMessageBox::StandardButton ShowMessage(QWidget *parent, QMessageBox::Icon icon,
                                          const QString &text,
                                          QMessageBox::StandardButtons buttons) override;
  bool ShowMessageWithChoice(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                             const QString &choice) override;
  void ShowAbout(QWidget *parent, const QString &title, const QString &text) override;
  QStringList GetOpenFileNames(QWidget *parent, const QString &title, const QString &startPath,
                               const QString &filter) override;
  QString GetSaveFileName(QWidget *parent, const QString &title, const QString &startPath,
                          const QString &filter) override;
  bool OpenDocument(const QString &pathOrAddress) override;
  void ShowFirstRunNotice(QWidget *parent) override;
};
