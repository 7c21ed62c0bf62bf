// The decisions of the Convert command that need no window: the name the
// save dialog proposes, the name finally written, and the warning about
// accounts the finance program would merge.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class TParsedAccount;
class TParsedTransaction;

// --- The save dialog ---------------------------------------------------------

// The name proposed when no source name is at hand.
QString DefaultSaveFileName(); // "file1.qfx"

// What the save dialog opens with.
struct TSaveProposal {
  QString Folder;   // initial folder (empty: the dialog's own choice)
  QString FileName; // proposed file name, without folder
};

// The dialog's initial folder from the "savepath" setting: the folder of
// that file when the file exists, else empty.
QString SaveDialogFolderFromSetting(const QString &savePath);

// The proposal for the file-name box's path (empty when the box is empty or
// shows its placeholder), whether the loaded source is pasted text, and the
// dialog's initial folder:
//  - folder: the initial folder, else the folder of the box's path;
//  - name: "file1.qfx" after a paste or with an empty box; else the box's
//    file name with its extension replaced by ".qfx", with "-new" inserted
//    before the extension when that is the source's own file name (letter
//    case ignored), so that the source is never proposed for overwriting.
TSaveProposal ProposeSaveName(const QString &fileNameBox, bool pasted,
                              const QString &initialFolder);

// The name with its extension (the text after the last "." of the file
// name) replaced by ext, or ext appended when it has none.
QString ChangeFileExtension(const QString &path, const QString &ext);

// The file written for the name the dialog returned.
struct TFinalSaveName {
  QString Path;
  // The name was changed (".qfx" added or put in place of another
  // extension) and a file of the new name exists: the dialog never asked
  // about it, so it is replaced only after the user agrees.
  bool NeedsOverwriteQuestion = false;
};

// ".qfx" forced on the chosen name: a name without extension gets ".qfx",
// another extension is replaced by ".qfx", a ".qfx" extension in any letter
// case (".QFX") is kept as it is.
TFinalSaveName FinalSaveName(const QString &chosen);

// --- Accounts the finance program would merge ---------------------------------

// Accounts written with the same number and the same account type.
struct TSameNumberAccounts {
  QString AccountID;   // the number written (ACCTID)
  QString AccountType; // CHECKING, SAVINGS, CREDITLINE, CREDITCARD or INVESTMENT
  QStringList Labels;  // the accounts' labels, in writing order
};

// The account type the writer states for an account (null: the default
// account), as for the same-number check.
QString WrittenAccountType(const TParsedAccount *a);

// Groups of two or more accounts of the list (the transactions to write, as
// PrepareTransactionList gives them) that the file would give the same
// number and type, in writing order. Only accounts with a written record
// count.
QList<TSameNumberAccounts> FindSameNumberAccounts(const QList<TParsedTransaction *> &list);
// The labels of every account concerned, group after group.
QStringList SameNumberAccountLabels(const QList<TParsedTransaction *> &list);
