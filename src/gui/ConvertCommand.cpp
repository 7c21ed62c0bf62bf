#include "gui/ConvertCommand.h"

#include "app/AppTexts.h"
#include "app/ConvertFlow.h"
#include "app/ReadSummary.h"
#include "app/Workflow.h"
#include "gui/DesktopServices.h"
#include "gui/MainTexts.h"
#include "infra/Progress.h"
#include "infra/StrUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <utility>

namespace {

// The texts of this command (section "TfmMain").
enum : int {
  kTextNothingChecked = 10600,
  kTextSameNumber = 10601,
  kTextReplaceFile = 10602,
  kTextSaved = 10603,
  kTextShowFolder = 10604,
  kTextOpenRefused = 10605,
  kTextSaveAnyway = 10606,
  kTextWriteCanceled = 10680,
  kTextWriting = 10681,
};

// The progress dialog shows itself only when the write takes longer.
constexpr int kProgressDelayMs = 400;

// The workflow's messages while the command runs: boxes through the desktop
// services, warnings in the help line.
class TMessageRoute {
public:
  TMessageRoute(TConversionWorkflow &w, IDesktopServices &services, QWidget *window,
                const std::function<void(const QString &)> &showHelp)
      : FWorkflow(w), FSaved(std::move(w.OnMessage)) {
    w.OnMessage = [&services, window, showHelp](TMessageKind kind, const QString &text) {
      if (kind == TMessageKind::Warning) {
        if (showHelp)
          showHelp(text);
        return;
      }
      services.ShowMessage(
          window, kind == TMessageKind::Error ? QMessageBox::Critical : QMessageBox::Information,
          text, QMessageBox::Ok);
    };
  }
  ~TMessageRoute() { FWorkflow.OnMessage = std::move(FSaved); }
  TMessageRoute(const TMessageRoute &) = delete;
  TMessageRoute &operator=(const TMessageRoute &) = delete;

private:
  TConversionWorkflow &FWorkflow;
  std::function<void(TMessageKind, const QString &)> FSaved;
};

QString NativePath(const QString &path) {
  return QDir::toNativeSeparators(path);
}

// At most this many doubts are named in a box; the list has them all.
constexpr int kDoubtsInABox = 8;

// The doubts as lines "FILE:LINE: text", the rest counted.
QString DoubtLines(const QList<TDoubt> &doubts) {
  QStringList lines;
  for (const TDoubt &d : doubts) {
    if (lines.size() == kDoubtsInABox) {
      lines.append(FormatText(MainText(kTextMore, QStringLiteral("and %d more")),
                              QString::number(doubts.size() - kDoubtsInABox)));
      break;
    }
    lines.append(QStringLiteral("\u2022 ") + DoubtLocationText(d));
  }
  return lines.join(QLatin1Char('\n'));
}

} // namespace

TConvertCommand::TConvertCommand(TConversionWorkflow &workflow, IDesktopServices &services,
                                 QWidget *window, TWindowHooks hooks)
    : FWorkflow(workflow), FServices(services), FWindow(window), FHooks(std::move(hooks)) {}

void TConvertCommand::SetShowFolderButton(QPushButton *button) {
  FShowFolderButton = button;
  if (!button)
    return;
  button->setText(MainText(kTextShowFolder, QStringLiteral("Show folder")));
  button->setVisible(!FLastSavedPath.isEmpty());
  QObject::connect(button, &QPushButton::clicked, button, [this] { ShowFolder(); });
}

void TConvertCommand::ShowFolder() {
  if (!FLastSavedPath.isEmpty())
    FServices.OpenDocument(QFileInfo(FLastSavedPath).absolutePath());
}

bool TConvertCommand::Run() {
  // Without an INTU.BID the finance program refuses the file: look it up
  // first; when still empty, say what to enter and write nothing.
  const QString intuBID = FHooks.EnsureINTUBID ? FHooks.EnsureINTUBID() : FWorkflow.options.INTUBID;
  if (Trim(intuBID).isEmpty()) {
    FServices.ShowMessage(FWindow, QMessageBox::Information,
                          MainText(10510, QStringLiteral("Please select allowed INTU.BID or enter "
                                                         "default value 3000 for US and 2 for "
                                                         "Canada.")),
                          QMessageBox::Ok);
    return false;
  }

  const QList<TParsedTransaction *> list = FWorkflow.PrepareTransactionList();
  if (list.isEmpty()) {
    FServices.ShowMessage(
        FWindow, QMessageBox::Information,
        MainText(kTextNothingChecked,
                 QStringLiteral("No transaction is checked, so there is nothing to save. Check "
                                "the transactions to write in the list.")),
        QMessageBox::Ok);
    return false;
  }

  // The finance program would merge accounts written with one number and
  // type into one register.
  const QList<TSameNumberAccounts> same = FindSameNumberAccounts(list);
  if (!same.isEmpty()) {
    QStringList lines;
    for (const TSameNumberAccounts &g : same)
      lines.append(QStringLiteral("%1 (%2): %3")
                       .arg(g.AccountID, g.AccountType, g.Labels.join(QStringLiteral(", "))));
    const QString text =
        MainText(kTextSameNumber,
                 QStringLiteral("These accounts would be written with the same number and type, "
                                "and the finance program would merge them into one account:")) +
        QStringLiteral("\n") + lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
        MainText(kTextSaveAnyway, QStringLiteral("Save anyway?"));
    if (FServices.ShowMessage(FWindow, QMessageBox::Warning, text,
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
      return false;
  }

  if (!ConfirmDoubts())
    return false;

  const bool pasted = !FWorkflow.Sources.isEmpty() && FWorkflow.Sources.first().Pasted;
  const TSaveProposal proposal =
      ProposeSaveName(FHooks.FileNameBox ? FHooks.FileNameBox() : FWorkflow.FileName, pasted,
                      SaveDialogFolderFromSetting(FWorkflow.options.SavePath));
  const QString start = proposal.Folder.isEmpty()
                            ? proposal.FileName
                            : QDir(proposal.Folder).filePath(proposal.FileName);
  const QString chosen = FServices.GetSaveFileName(
      FWindow, MainText(10044, QStringLiteral("Save QFX file")), start, QStringLiteral("(*.qfx)"));
  if (chosen.isEmpty())
    return false;

  const TFinalSaveName target = FinalSaveName(chosen);
  if (target.NeedsOverwriteQuestion) {
    const QString text = FormatText(
        MainText(kTextReplaceFile, QStringLiteral("%s already exists. Do you want to replace it?")),
        NativePath(target.Path));
    if (FServices.ShowMessage(FWindow, QMessageBox::Question, text,
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
      return false;
  }
  FWorkflow.options.SavePath = target.Path;
  return Write(target.Path);
}

bool TConvertCommand::Write(const QString &path) {
  // The command line writes through the same routine: output date format,
  // checked transactions, writer options, the file, the account mapping
  // remembered whether or not the file was written.
  bool ok;
  bool canceled;
  {
    const TMessageRoute route(FWorkflow, FServices, FWindow, FHooks.ShowHelp);
    if (FHooks.Busy)
      FHooks.Busy(true);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The window keeps painting through the progress hook; the dialog is
    // window-modal, so nothing in the window can be used meanwhile. A
    // cancelled write leaves any earlier file at the path as it was.
    QProgressDialog dialog(FWindow);
    dialog.setObjectName(QStringLiteral("dlWriteProgress"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setLabelText(MainText(kTextWriting, QStringLiteral("Writing the QFX file...")));
    dialog.setRange(0, 100);
    dialog.setMinimumDuration(kProgressDelayMs);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setValue(0);
    TProgress progress([&dialog](int percent) {
      dialog.setValue(percent);
      QCoreApplication::processEvents();
      return !dialog.wasCanceled();
    });
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog,
                     [&progress] { progress.Cancel(); });
    if (FHooks.WriteStarted)
      FHooks.WriteStarted(dialog);
    ok = FWorkflow.ConvertToFile(path);
    canceled = FWorkflow.WriteCanceled();
    FLongestWriteGap = progress.LongestGap();
    QGuiApplication::restoreOverrideCursor();
    if (FHooks.Busy)
      FHooks.Busy(false);
  }
  if (FHooks.Written)
    FHooks.Written();
  if (canceled) {
    const QString text =
        FormatText(MainText(kTextWriteCanceled, QStringLiteral("Saving was cancelled; nothing was "
                                                               "written to %s.")),
                   NativePath(path));
    if (FHooks.ShowHelp)
      FHooks.ShowHelp(text);
    if (FHooks.ShowStatus)
      FHooks.ShowStatus(text);
  }
  if (!ok)
    return false;
  ReportSaved(path);
  ShowWriteDoubts();
  // Opening a document only says whether the desktop refused at once: a
  // program that starts and fails later is not known here.
  if (FWorkflow.options.OpenAfterSave && !FServices.OpenDocument(path)) {
    FServices.ShowMessage(
        FWindow, QMessageBox::Warning,
        FormatText(MainText(kTextOpenRefused,
                            QStringLiteral("The file was saved, but the desktop could not open "
                                           "it: %s")),
                   NativePath(path)),
        QMessageBox::Ok);
  }
  return true;
}

bool TConvertCommand::ConfirmDoubts() {
  // Doubts whose rows the user unchecked are settled; the rest are told
  // once, in one box, before the save dialog.
  const QList<TDoubtEntry> open = UnresolvedDoubts(FWorkflow);
  if (open.isEmpty())
    return true;
  QList<TDoubt> doubts;
  doubts.reserve(open.size());
  for (const TDoubtEntry &e : open)
    doubts.append(e.Doubt);
  const QString text =
      MainText(kTextDoubtsBeforeSave,
               QStringLiteral("Some rows may have been read wrong. Check them in the doubts list "
                              "under the transactions, or uncheck them:")) +
      QStringLiteral("\n") + DoubtLines(doubts) + QStringLiteral("\n\n") +
      MainText(kTextSaveAnyway, QStringLiteral("Save anyway?"));
  return FServices.ShowMessage(FWindow, QMessageBox::Warning, text,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TConvertCommand::ShowWriteDoubts() {
  if (FWorkflow.WriteDoubts.isEmpty())
    return;
  FServices.ShowMessage(FWindow, QMessageBox::Warning,
                        MainText(kTextDoubtsAfterSave,
                                 QStringLiteral("The file was saved, but not everything could be "
                                                "written as the statement says:")) +
                            QStringLiteral("\n") + DoubtLines(FWorkflow.WriteDoubts),
                        QMessageBox::Ok);
}

void TConvertCommand::ReportSaved(const QString &path) {
  FLastSavedPath = QFileInfo(path).absoluteFilePath();
  const QString saved =
      FormatText(MainText(kTextSaved, QStringLiteral("Saved to %s")), NativePath(FLastSavedPath));
  if (FHooks.ShowHelp)
    FHooks.ShowHelp(saved);
  if (FHooks.ShowStatus)
    FHooks.ShowStatus(saved);
  if (FShowFolderButton) {
    FShowFolderButton->setText(MainText(kTextShowFolder, QStringLiteral("Show folder")));
    FShowFolderButton->setToolTip(NativePath(QFileInfo(FLastSavedPath).absolutePath()));
    FShowFolderButton->setVisible(true);
    // The help line sits in a scrolling panel: bring the button into view
    // once the panel has laid it out.
    for (QWidget *p = FShowFolderButton->parentWidget(); p; p = p->parentWidget()) {
      if (auto *area = qobject_cast<QScrollArea *>(p)) {
        QPointer<QPushButton> button = FShowFolderButton;
        QTimer::singleShot(0, area, [area, button] {
          if (button)
            area->ensureWidgetVisible(button);
        });
        break;
      }
    }
  }
}
