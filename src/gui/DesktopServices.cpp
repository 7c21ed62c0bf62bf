/*
 * Turns the window's requests into Qt message boxes, file dialogs and openings by the desktop, and
 * works out where the user guide and the home page are. TDesktopServices keeps no state: a dialog
 * lives for one call, which returns after the user has answered it. The guide and home page
 * functions stand apart from the class and depend on what the build defined as LEDGRIX_SOURCE_DIR
 * and LEDGRIX_HOMEPAGE.
 */
#include "gui/DesktopServices.h"

#include "app/AppTexts.h"
#include "gui/FirstNotice.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>

QMessageBox::StandardButton TDesktopServices::ShowMessage(QWidget *parent, QMessageBox::Icon icon,
                                                          const QString &text,
                                                          QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, QLatin1String(kProductName), text, buttons, parent);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool TDesktopServices::ShowMessageWithChoice(QWidget *parent, QMessageBox::Icon icon,
                                             const QString &text, const QString &choice) {
  QMessageBox box(icon, QLatin1String(kProductName), text, QMessageBox::Close, parent);
  QPushButton *extra = box.addButton(choice, QMessageBox::AcceptRole);
  box.setDefaultButton(QMessageBox::Close);
  box.exec();
  // exec() returns a StandardButton value only for standard buttons, so the added button is
  // recognised by its pointer, which the box owns until this function returns.
  return box.clickedButton() == extra;
}

void TDesktopServices::ShowAbout(QWidget *parent, const QString &title, const QString &text) {
  QMessageBox::about(parent, title, text);
}

QStringList TDesktopServices::GetOpenFileNames(QWidget *parent, const QString &title,
                                               const QString &startPath, const QString &filter) {
  return QFileDialog::getOpenFileNames(parent, title, startPath, filter);
}

QString TDesktopServices::GetSaveFileName(QWidget *parent, const QString &title,
                                          const QString &startPath, const QString &filter) {
  return QFileDialog::getSaveFileName(parent, title, startPath, filter);
}

bool TDesktopServices::OpenDocument(const QString &pathOrAddress) {
  if (pathOrAddress.isEmpty())
    return false;
  // An existing file or folder wins over an address spelled the same way; a bare host name that is
  // no local path gets a web scheme from fromUserInput.
  const QUrl url = QFileInfo::exists(pathOrAddress) ? QUrl::fromLocalFile(pathOrAddress)
                                                    : QUrl::fromUserInput(pathOrAddress);
  return QDesktopServices::openUrl(url);
}

void TDesktopServices::ShowFirstRunNotice(QWidget *parent) {
  TConverterFirstNotice::Show(parent, *this);
}

QString UserGuidePath(const QString &programFolder) {
  QStringList candidates;
  // An empty folder would make the path start at the root of the file system, so it adds no
  // candidate. With /opt/app/bin the candidate is /opt/app/share/doc/ledgrix/README.md.
  if (!programFolder.isEmpty())
    candidates.append(
        QDir::cleanPath(programFolder + QStringLiteral("/../share/doc/ledgrix/README.md")));
#ifdef LEDGRIX_SOURCE_DIR
  candidates.append(QStringLiteral(LEDGRIX_SOURCE_DIR "/README.md"));
#endif
  for (const QString &path : std::as_const(candidates))
    if (QFileInfo(path).isFile())
      return path;
  return QString();
}

QString HomePageAddress() {
#ifdef LEDGRIX_HOMEPAGE
  return QStringLiteral(LEDGRIX_HOMEPAGE);
#else
  return QString();
#endif
}
