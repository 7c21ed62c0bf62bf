// How the statement's accounts, payees and categories appear in the QFX file.
//
// The main window shows one group of controls per statement account (target
// account number and type) and three rename tables; this unit holds all of it
// as data so that the window only displays and edits it and the command line
// can use it without any window.
//
// Rename tables are lists of "key=value" lines in grid order; keys are unique
// without regard to case, and any text can be a key: "=" and "\" in a key are
// escaped (MappingRuleSeparator).
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

struct TCSVConfig;
class TParsedAccount;
class TParsedTransaction;

// The three payee and memo check boxes.
struct TPayeeMemoOptions {
  bool SwitchPayeeAndMemo = false; // "Switch Payee and Memo" (not remembered)
  bool MemoFromName = true;        // "Get Memo from Name"
  bool AllowEmptyName = false;     // "Allow empty name"
};

// The three rename tables.
struct TRenameTables {
  QStringList Payee;         // "Input Payee" -> "Output Payee"
  QStringList PayeeCategory; // "Input Payee" -> "Output Category"
  QStringList Category;      // "Input Category" -> "Output Category"
};

// --- name=value lists --------------------------------------------------------

// The key of a "key=value" line, unescaped (the whole line when there is no
// "=" ending a key).
QString MappingKey(const QString &line);
// The value of a "key=value" line (empty when there is no "=").
QString MappingValue(const QString &line);
// The line of key and value; MappingKey and MappingValue give them back.
QString MappingLine(const QString &key, const QString &value);
// The value of the first line whose key equals name without regard to case;
// found tells whether such a line exists.
QString FindMappingValue(const QStringList &lines, const QString &name, bool *found = nullptr);
// Replaces the value of the first line with that key, or appends a line.
void SetMappingValue(QStringList &lines, const QString &name, const QString &value);

// --- Payee, memo and rename rules ------------------------------------------

// Settles Memo and Payee of t from its raw name and memo texts.
void ApplyPayeeMemoOptions(TParsedTransaction &t, const TPayeeMemoOptions &options);
// The same for every transaction of the list, deriving each distinct memo's
// payee once, spread over the worker threads. The derivation's date tests,
// which keep the process-wide date-order evidence, run on the calling thread
// in the order single calls would make them.
void SettlePayeesAndMemos(const QList<TParsedTransaction *> &transactions,
                          const TPayeeMemoOptions &options);

// The rules of a table that can fit at all (non-empty key and value), so that
// rows the user left empty cost nothing per transaction.
QStringList ActiveMappingRules(const QStringList &table);
// Applies the rename tables to a listed transaction (after
// ApplyPayeeMemoOptions): MappedPayee, MappedCategory and the categories of
// its split parts. The tables should be reduced with ActiveMappingRules.
void ApplyRenameRules(TParsedTransaction &t, const TRenameTables &activeRules);

// Rebuilds the listed transactions after a change of options or tables:
// payee and memo settled again when settlePayees (SettlePayeesAndMemos), then,
// spread over the worker threads, the rename rules (reduced with
// ActiveMappingRules) applied and every transaction checked when checkAll.
void RebuildTransactions(const QList<TParsedTransaction *> &transactions,
                         const TPayeeMemoOptions &options, const TRenameTables &activeRules,
                         bool settlePayees, bool checkAll);

// Removes every row whose key or value is empty.
void MappingCleanup(QStringList &table);

// Cleans the three tables, settles payee and memo of every transaction, and
// appends a row "name=" for every payee (payee and payee-category tables) and
// every raw category (category table) that has no row yet, in sorted order.
void FillPayeeCategoryMapping(const QList<TParsedTransaction *> &transactions,
                              const TPayeeMemoOptions &options, TRenameTables &tables);

// --- Account mapping -------------------------------------------------------

// Where the account number of a mapping group came from.
enum class TAccountIdOrigin {
  None,       // nothing: the box is empty and DefaultID is written
  Statement,  // the statement's account cells
  Profile,    // the profile's output account
  Remembered, // typed earlier for this file or this account label
  Typed,      // typed now
};

// One mapping group: a statement account and what the QFX file calls it.
struct TMappedAccount {
  TParsedAccount *Account = nullptr;
  QString Caption;       // the account's label
  QString AccountID;     // the account-number box; empty when nothing gave a number
  QString AccountType;   // the selected account-type entry
  QStringList TypeItems; // the account-type entries
  TAccountIdOrigin IdOrigin = TAccountIdOrigin::None;
  // What a typed number is remembered for: the account label when the
  // statement names the account, else the one file its rows come from;
  // empty when neither (pasted text, rows of several files).
  QString RememberFor;
  bool RememberForFile = false;
  // Written when AccountID is empty: "1000001" + the group's index.
  QString DefaultID;
};

class TAccountMapping {
public:
  static constexpr int kMaxMemorizedAccounts = 10;

  // Forgets the groups (the remembered lists stay).
  void Clear();

  // Merges accounts whose labels are equal without regard to case (the
  // transactions move to the first of them) and adds a group for every
  // distinct account in order of first appearance. With OneAccountPerFile,
  // the rows of every file that names no account go to an account of that
  // file (labelled with its name) first.
  void UpdateAccountMapping(const QList<TParsedTransaction *> &transactions,
                            const TCSVConfig &profile);
  // Adds the group of one account unless it has one; returns its index.
  int AddAccountMapping(TParsedAccount *a, const TCSVConfig &profile);

  // The user edited the account number of group n. What is typed is kept as
  // typed (trimmed) and remembered for the group's file or label; a text that
  // is no account number (1 to 22 letters or digits, spaces and hyphens
  // aside) is refused: the answer is why, and nothing changes. Empty text
  // clears the box (DefaultID is written).
  QString MappingAccountChange(int n, const QString &text);
  // The user chose an account type of group n; remembered as the number is.
  void MappingAccountTypeChange(int n, const QString &text);

  // After a conversion: typed account numbers join the remembered ones.
  void MemorizeAccountMapping();

  // Heading shown above the first group.
  static QString HeadingText() { return QStringLiteral("Map Accounts:"); }
  // Where group n's number came from, in words ("remembered for the file
  // a.csv"); empty for none.
  QString OriginText(int n) const;
  // What the empty number box of group n means and what typing does.
  QString HintText(int n) const;

  // The file name of each input by its index (TParsedTransaction::Source);
  // empty for pasted text and standard input.
  QStringList InputNames;
  // Rows of files that name no account: one account per file instead of one
  // for all of them.
  bool OneAccountPerFile = false;
  // How many files had rows naming no account at the last update.
  int UnnamedFiles() const { return FUnnamedFiles; }

  const QList<TMappedAccount> &Groups() const { return FGroups; }
  int IndexOf(const TParsedAccount *a) const;

  // Account numbers the user typed, newest first ("memorizedaccountids").
  QStringList MemorizedAccounts;
  // Remembered choices ("AccountMapping"): by the account's label as the
  // statement names it ("ID:<label>" the number, "TYPE:<label>" the type) and
  // by the file whose rows name no account ("IDFILE:<name>", "TYPEFILE:<name>").
  // Lines stored by earlier versions by position ("T<n>", "A<raw type><n>")
  // or for the unnamed account ("ID:Default") are kept but no longer applied:
  // they did not say which file they were typed for.
  QStringList MemorizedAccountMapping;

private:
  // Moves the rows of unnamed accounts to one account per file.
  void SeparateFiles(const QList<TParsedTransaction *> &transactions);
  // Each account's input when all its rows come from one file and the
  // statement does not name it.
  QHash<const TParsedAccount *, QString> FInputOf;
  // The accounts SeparateFiles made, by file (kept until Clear).
  QHash<const TParsedAccount *, QString> FFileAccounts;
  int FUnnamedFiles = 0;
  QList<TMappedAccount> FGroups;
  // Group index by account: a mis-mapped account column may make one
  // account per row.
  QHash<const TParsedAccount *, int> FIndexByAccount;
};
