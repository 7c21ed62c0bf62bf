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

// One mapping group: a statement account and what the QFX file calls it.
struct TMappedAccount {
  TParsedAccount *Account = nullptr;
  QString Caption;       // the account's label
  QString AccountID;     // the account-number box
  QString AccountType;   // the selected account-type entry
  QStringList TypeItems; // the account-type entries
};

class TAccountMapping {
public:
  static constexpr int kMaxMemorizedAccounts = 10;

  // Forgets the groups (the remembered lists stay).
  void Clear();

  // Merges accounts whose labels are equal without regard to case (the
  // transactions move to the first of them) and adds a group for every
  // distinct account in order of first appearance.
  void UpdateAccountMapping(const QList<TParsedTransaction *> &transactions,
                            const TCSVConfig &profile);
  // Adds the group of one account unless it has one; returns its index.
  int AddAccountMapping(TParsedAccount *a, const TCSVConfig &profile);

  // The user edited the account number / chose an account type of group n.
  void MappingAccountChange(int n, const QString &text);
  void MappingAccountTypeChange(int n, const QString &text);

  // After a conversion: typed account numbers join the remembered ones.
  void MemorizeAccountMapping();

  // Heading shown above the first group.
  static QString HeadingText() { return QStringLiteral("Map Accounts:"); }

  const QList<TMappedAccount> &Groups() const { return FGroups; }
  int IndexOf(const TParsedAccount *a) const;

  // Account numbers the user typed, newest first ("memorizedaccountids").
  QStringList MemorizedAccounts;
  // Remembered choices ("AccountMapping"), by the account's label ("ID:<label>"
  // the account number, "TYPE:<label>" the type entry; these win) and by
  // mapping index ("T<n>" the type entry, "A<raw type><n>" the account number,
  // kept for settings stored before labels were remembered).
  QStringList MemorizedAccountMapping;

private:
  QList<TMappedAccount> FGroups;
  // Group index by account: a mis-mapped account column may make one
  // account per row.
  QHash<const TParsedAccount *, int> FIndexByAccount;
};
