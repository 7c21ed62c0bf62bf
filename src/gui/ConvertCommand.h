// The window's Convert command (button "Convert", File → Save...): checks,
// the save dialog, the write through the workflow, Open After Save and the
// report in the help line. The decisions that need no window live in
// app/ConvertFlow; the writing itself in the workflow, which the command
// line uses too.
#pragma once

#include <QString>

#include <functional>

class IDesktopServices;
class QProgressDialog;
class QPushButton;
class QWidget;
class TConversionWorkflow;

class TConvertCommand {
public:
  // What the command needs from the window.
  struct TWindowHooks {
    // Runs the Bank ID lookup when the INTU.BID box is empty; the box's text
    // afterwards, read into the workflow's options.
    std::function<QString()> EnsureINTUBID;
    // The file-name box (empty when it is empty or shows its placeholder).
    std::function<QString()> FileNameBox;
    // Puts a text in the help line as it is.
    std::function<void(const QString &)> ShowHelp;
    // The window is busy writing (true) or free again (false): nothing that
    // clears or reloads may start meanwhile.
    std::function<void(bool)> Busy;
    // Called with the write's progress dialog before the write starts (the
    // tests cancel through it).
    std::function<void(QProgressDialog &)> WriteStarted;
    // Keeps a message in the status bar until the next ("Saved to ...").
    std::function<void(const QString &)> ShowStatus;
    // After each write, written or not: its doubts are the workflow's now.
    std::function<void()> Written;
  };

  TConvertCommand(TConversionWorkflow &workflow, IDesktopServices &services, QWidget *window,
                  TWindowHooks hooks);

  // Runs the command; true when a file was written.
  bool Run();

  // The "Show folder" button beside the help line (made by the window,
  // shown after a save).
  void SetShowFolderButton(QPushButton *button);
  // The file last written, empty before the first save.
  const QString &LastSavedPath() const { return FLastSavedPath; }
  // Opens the folder of the file last written.
  void ShowFolder();
  // The longest time between two progress-hook calls of the last write, in
  // milliseconds.
  qint64 LongestWriteGap() const { return FLongestWriteGap; }

  // The write once the file name is settled: under the progress dialog,
  // then Open After Save and the help line; true when the file was written.
  bool Write(const QString &path);

private:
  void ReportSaved(const QString &path);
  // The doubts of the inputs still open: the user goes on (true) or stops.
  bool ConfirmDoubts();
  // The doubts of the write just done, in one box.
  void ShowWriteDoubts();

  TConversionWorkflow &FWorkflow;
  IDesktopServices &FServices;
  QWidget *FWindow;
  TWindowHooks FHooks;
  QPushButton *FShowFolderButton = nullptr;
  QString FLastSavedPath;
  qint64 FLongestWriteGap = 0;
};
