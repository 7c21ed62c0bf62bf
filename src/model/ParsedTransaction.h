// Statement accounts, transactions, split parts and securities.
//
// Ownership:
//  - the list the import fills (the main window's transaction list) owns the
//    transactions; a transaction owns its split parts;
//  - the account registry of the conversion (model/Registries.h) owns the
//    accounts (create them with
//    TParsedAccount::FindOrCreateAccount or TParsedAccount::Create);
//  - an account only refers to its transactions and never deletes them:
//    destroying an account detaches the transactions still attached (their
//    Account() becomes null); destroying a transaction detaches it from its
//    account;
//  - the security registry of the conversion owns the securities; both live
//    as long as the conversion's context.
//
// Scale: a statement may hold a million rows in one account, so attaching,
// detaching and re-dating a transaction are O(1) amortised and an account's
// date range is recomputed lazily when it is read after a change that could
// narrow it.
//
// Memory: a transaction keeps the fields every statement row fills inline;
// the rarely used texts and figures (class, parent class, IIF type, item,
// address, cleared and reimbursed flags, investment action, security texts,
// brokerage figures) and the split parts live in a side record allocated on
// the first non-empty write. Their getters answer empty text or 0 without it.
#pragma once

#include "infra/Types.h"
#include "recognition/AccountTypes.h"

#include <QList>
#include <QString>

#include <memory>

class TParsedAccount;
struct TAccountRegistry;

// One security named in brokerage rows.
struct TSecurity {
  QString ID;
  QString TypeID;
  QString Name;
  QString Ticker;
};

// The security registry of the conversion bound to the calling thread: keyed
// by the upper-cased, trimmed security name, owning its entries.
class TSecurityRegistry {
public:
  TSecurityRegistry() = delete;
  // The security registered under the name (compared ignoring case and
  // surrounding spaces), or null.
  static const TSecurity *Find(const QString &name);
  static int Count();
  // The security at the 0-based position (in registration order), or null.
  static const TSecurity *At(int index);
  // Forgets every security; the next one registered gets the id "1" again.
  static void Clear();
};

// One statement line.
class TParsedTransaction {
public:
  TParsedTransaction();
  // Destroys the split parts, then detaches the transaction from its account.
  ~TParsedTransaction();
  TParsedTransaction(const TParsedTransaction &) = delete;
  TParsedTransaction &operator=(const TParsedTransaction &) = delete;

  // --- Flags and position ---
  // True from construction; setting it does not mark the transaction touched.
  bool Selected() const { return FSelected; }
  void SetSelected(bool v) { FSelected = v; }
  // True as soon as any field (other than Selected) has been set.
  bool Touched() const { return FTouched; }
  void SetTouched(bool v) { FTouched = v; }
  int Row() const { return FRow; }
  void SetRow(int v);
  // The 1-based line of its input the row was read from (the sheet row of a
  // workbook); 0 when unknown.
  int SourceLine() const { return FSourceLine; }
  void SetSourceLine(int v) { FSourceLine = v; }
  // The 0-based position of its input among the inputs of the run (the
  // workflow's read reports); -1 when unknown.
  int Source() const { return FSource; }
  void SetSource(int v) { FSource = v; }

  // --- Date ---
  const QString &RawDate() const { return FRawDate; }
  void SetRawDate(const QString &v);
  TDateTime Date() const { return FDate; }
  // Stores the date (a non-finite value is stored as 0) and keeps the
  // account's date range up to date.
  void SetDate(TDateTime v);

  // --- Amounts ---
  // 0 neither, 1 debit, 2 credit.
  int TransactionType() const { return FTransactionType; }
  void SetTransactionType(int v);
  double AmountIn() const { return FAmountIn; }
  double AmountOut() const { return FAmountOut; }
  // Stores v; a non-zero v clears AmountOut.
  void SetAmountIn(double v);
  // Stores v; a non-zero v clears AmountIn.
  void SetAmountOut(double v);
  // AmountIn minus AmountOut.
  double Amount() const { return FAmountIn - FAmountOut; }
  // Clears both parts, then v > 0 goes to AmountIn and otherwise -v to AmountOut.
  void SetAmount(double v);
  double Balance() const { return FBalance; }
  void SetBalance(double v);
  // True when the row's balance cell held a readable amount (a balance of 0
  // included); false for a row without one, such as a pending row.
  bool BalanceGiven() const { return FBalanceGiven; }
  void SetBalanceGiven(bool v) { FBalanceGiven = v; }

  // --- Texts (the setters marked * pass the value through NormalizeCharacters) ---
  const QString &RawClass() const;
  void SetRawClass(const QString &v);
  const QString &ParentClass() const;
  void SetParentClass(const QString &v);
  const QString &IIFType() const;
  void SetIIFType(const QString &v);
  const QString &InvItem() const;
  void SetInvItem(const QString &v);
  // Category part of the category text (before the first "/").
  const QString &RawJustCategory() const;
  void SetRawJustCategory(const QString &v);
  // Tags, separated by " /". * The setter also turns comma-separated tags into
  // " /"-separated ones.
  const QString &RawTag() const;
  void SetRawTag(const QString &v);
  // RawJustCategory, then " /" and the trimmed RawTag when there is a tag.
  QString RawCategory() const;
  // * Splits the text at the first "/" into RawJustCategory and RawTag and
  // sets MappedCategory to the new RawJustCategory.
  void SetRawCategory(const QString &v);
  const QString &RawMemo() const { return FRawMemo; }
  void SetRawMemo(const QString &v); // *
  const QString &Memo() const { return FMemo; }
  void SetMemo(const QString &v); // *
  const QString &Payee() const { return FPayee; }
  // * Sets both Payee and MappedPayee.
  void SetPayee(const QString &v);
  const QString &RawName() const { return FRawName; }
  void SetRawName(const QString &v); // *
  const QString &Reference() const { return FReference; }
  void SetReference(const QString &v); // *
  const QString &Reference2() const;
  void SetReference2(const QString &v); // *
  const QString &CheckNum() const { return FCheckNum; }
  void SetCheckNum(const QString &v); // *
  const QString &TransType() const { return FTransType; }
  void SetTransType(const QString &v);
  const QString &Address() const;
  void SetAddress(const QString &v); // *
  const QString &Cleared() const;
  void SetCleared(const QString &v);
  const QString &Reimbursed() const;
  void SetReimbursed(const QString &v);
  const QString &InvestmentAction() const;
  void SetInvestmentAction(const QString &v);
  const QString &MappedPayee() const { return FMappedPayee; }
  void SetMappedPayee(const QString &v); // *
  const QString &MappedCategory() const;
  void SetMappedCategory(const QString &v);
  // Payee, or Memo when Payee is empty.
  const QString &Description() const { return FPayee.isEmpty() ? FMemo : FPayee; }
  // Memo + " " + Reference2, trimmed.
  QString Notes() const;

  // --- Brokerage ---
  const QString &SecurityName() const;
  void SetSecurityName(const QString &v);
  const QString &SecurityID() const;
  void SetSecurityID(const QString &v);
  const QString &Ticker() const;
  void SetTicker(const QString &v);
  const QString &SecurityType() const;
  void SetSecurityType(const QString &v);
  // The stored price; when it is 0 while Quantity and Amount are not, the
  // price implied by them: (|Amount| - |Commission|) / |Quantity|, rounded to
  // 4 decimals (halves to even).
  double Price() const;
  double StoredPrice() const;
  void SetPrice(double v);
  double Quantity() const;
  void SetQuantity(double v);
  double Commission() const;
  void SetCommission(double v);
  double AmountTransferred() const;
  void SetAmountTransferred(double v);
  // Registers the security named by SecurityName in the security registry
  // (creating it on first sight), shares the ticker between transaction and
  // security, and sets SecurityID and SecurityType from the entry. Nothing
  // happens when the name is blank.
  void RegisterSecurityByName();

  // --- Account ---
  TParsedAccount *Account() const { return FAccount; }
  // The account's fields; empty (0) without an account.
  QString Currency() const;
  QString AccountName() const;
  QString AccountID() const;
  QString AccountRawType() const;
  QString BankID() const;
  quint8 FinalAccountType() const;
  // Finds or creates the account with this label and moves the transaction
  // to it. Returns the account (never null).
  TParsedAccount *AssignAccount(const QString &label);
  // Moves the transaction to the given account; null does nothing and
  // returns null.
  TParsedAccount *SwitchAccount(TParsedAccount *account);

  // --- Split parts ---
  // Takes ownership of the part, appends it to Splits and returns its index;
  // returns -1 (ownership not taken) for a null part, for this transaction
  // itself and for a part already inside another transaction.
  int AddSplitTransaction(TParsedTransaction *part);
  int SplitCount() const;
  // The part at the 0-based index, or null.
  TParsedTransaction *SplitAt(int index) const;
  // The parts in the order added (still owned by this transaction).
  QList<TParsedTransaction *> Splits() const;
  bool SplitPart() const { return FSplitPart; }
  bool SplitParent() const { return FSplitParent; }

private:
  friend class TParsedAccount;
  struct TExtra;
  TExtra &Extra();
  // Category, tags and second reference: filled by few statements, so they
  // live in a small side record made by the first non-empty value.
  struct TRareTexts;
  TRareTexts &Rare();

  // Core fields that nearly every row fills.
  QString FRawDate;
  QString FRawMemo;
  QString FMemo;
  QString FPayee;
  QString FRawName;
  QString FReference;
  QString FCheckNum;
  QString FTransType;
  QString FMappedPayee;
  TDateTime FDate = 0;
  double FAmountIn = 0;
  double FAmountOut = 0;
  double FBalance = 0;
  TParsedAccount *FAccount = nullptr;
  // Slot of this transaction in its account's list (-1 without account).
  qsizetype FAccountIndex = -1;
  std::unique_ptr<TExtra> FExtra;
  std::unique_ptr<TRareTexts> FRare;
  int FRow = 0;
  int FSourceLine = 0;
  int FSource = -1;
  int FTransactionType = 0;
  bool FSelected = true;
  bool FTouched = false;
  bool FSplitPart = false;
  bool FSplitParent = false;
  bool FBalanceGiven = false;
};

// One account of the statement. Accounts are created through the registry and
// owned by it; `delete` on one removes it from the registry.
class TParsedAccount {
public:
  // A new empty account, appended to the account registry.
  static TParsedAccount *Create();
  // Detaches the transactions still attached and leaves the registry.
  ~TParsedAccount();
  TParsedAccount(const TParsedAccount &) = delete;
  TParsedAccount &operator=(const TParsedAccount &) = delete;

  // Earliest and latest date among the dated transactions; 0 while the
  // account has no dated transaction.
  TDateTime MinDate() const;
  TDateTime MaxDate() const;

  const QString &AccountName() const { return FAccountName; }
  void SetAccountName(const QString &v);
  const QString &BankID() const { return FBankID; }
  void SetBankID(const QString &v) { FBankID = v; }
  const QString &AccountID() const { return FAccountID; }
  void SetAccountID(const QString &v);
  // Trimmed account-type text; setting it recomputes AccountType.
  const QString &AccountRawType() const { return FAccountRawType; }
  void SetAccountRawType(const QString &v);
  quint8 AccountType() const { return FAccountType; }
  void SetAccountType(quint8 v) { FAccountType = v; }
  // The currency the statement states for the account's amounts; empty when
  // it states none. Accounts that differ only in currency are kept apart.
  const QString &Currency() const { return FCurrency; }
  void SetCurrency(const QString &v);
  // The account is one currency of a statement account whose rows come in
  // several: its label and the account number written carry the currency
  // code ("12345678-EUR"), so that finance software keeps the currencies in
  // separate accounts.
  bool SeparateCurrency() const { return FSeparateCurrency; }
  void SetSeparateCurrency(bool v);
  double Balance() const { return FBalance; }
  void SetBalance(double v) { FBalance = v; }
  // The closing balance the statement's own balance column shows, and the
  // date it stands at: set together by SetStatementBalance.
  bool BalanceKnown() const { return FBalanceKnown; }
  TDateTime BalanceDate() const { return FBalanceDate; }
  void SetStatementBalance(double v, TDateTime date) {
    FBalance = v;
    FBalanceDate = date;
    FBalanceKnown = true;
  }
  const QString &TargetAccountID() const { return FTargetAccountID; }
  void SetTargetAccountID(const QString &v) { FTargetAccountID = v; }
  // Trimmed; setting it recomputes TargetAccountType.
  const QString &TargetAccountRawType() const { return FTargetAccountRawType; }
  void SetTargetAccountRawType(const QString &v);
  quint8 TargetAccountType() const { return FTargetAccountType; }
  void SetTargetAccountType(quint8 v) { FTargetAccountType = v; }
  // Creation key: eight-digit creation number since the last clearing, "-",
  // millisecond tick. Compares ordinally in creation order.
  const QString &ListID() const { return FListID; }

  // The transactions in the order attached (no duplicates, not owned).
  const QList<TParsedTransaction *> &Transactions() const;
  qsizetype TransactionCount() const { return FSlots.size() - FHoles; }
  // Appends t (first detaching it from any other account) unless it is
  // already here, and widens the date range with its date.
  void AddTransaction(TParsedTransaction *t);
  // Removes t when it belongs to this account.
  void RemoveTransaction(TParsedTransaction *t);

  // GetAccountLabel of AccountName, AccountID and AccountRawType, with
  // "-" and the currency code for a separate-currency account.
  QString AccountLabel() const;
  // The label without the currency code.
  QString BaseLabel() const;
  // TargetAccountType when TargetAccountRawType is set, else AccountType.
  quint8 FinalAccountType() const;

  // --- Class-level operations ---
  // name:id when both are set; else id; else name; else raw type; else "Default".
  static QString GetAccountLabel(const QString &name, const QString &id, const QString &rawType);
  // The first account (in creation order) whose label equals `label`
  // exactly, or a new empty account. Never null.
  static TParsedAccount *FindOrCreateAccount(const QString &label);
  // The first account with this label (GetAccountLabel of the statement's
  // account cells) and this stated currency, or a new empty account.
  static TParsedAccount *FindOrCreateAccount(const QString &label, const QString &currency);
  // Marks as separate-currency every account with transactions whose label
  // (letter case aside) is shared by accounts of another stated currency
  // (SetSeparateCurrency); the others are unmarked. Returns how many are
  // marked.
  static int SeparateCurrencies();
  // Destroys every account of the registry.
  static void ClearAccounts();
  // The accounts of the registry in creation order.
  static QList<TParsedAccount *> Accounts();
  static int AccountCount();
  // RecogniseAccountType and AccountTypeRawName (recognition/AccountTypes.h).
  static quint8 GetAccountType(const QString &text);
  static QString GetAccountRawType(quint8 code);

private:
  friend class TParsedTransaction;
  friend struct TAccountRegistry;
  TParsedAccount();
  void Widen(TDateTime d) const;
  void DateChanged(TDateTime oldDate, TDateTime newDate);
  void Detach(TParsedTransaction *t);
  void Compact() const;
  void RefreshMinMaxDate() const;
  void LabelChanged();
  // The key of the registry's index: the base label, and the stated
  // currency after a unit separator when there is one.
  QString RegistryKey() const;

  QString FAccountName;
  QString FBankID;
  QString FAccountID;
  QString FAccountRawType;
  QString FCurrency;
  QString FTargetAccountID;
  QString FTargetAccountRawType;
  QString FListID;
  // Label under which the registry indexes this account.
  QString FIndexedLabel;
  double FBalance = 0;
  TDateTime FBalanceDate = 0;
  bool FBalanceKnown = false;
  // Slots in attachment order; a detached transaction leaves a null hole
  // that is compacted away later.
  mutable QList<TParsedTransaction *> FSlots;
  mutable qsizetype FHoles = 0;
  mutable TDateTime FMinDate = 0;
  mutable TDateTime FMaxDate = 0;
  mutable bool FRangeStale = false;
  quint64 FSequence = 0;
  // The registry that made this account.
  TAccountRegistry *FRegistry = nullptr;
  quint8 FAccountType = atNone;
  quint8 FTargetAccountType = atNone;
  bool FSeparateCurrency = false;
};

// Order for writing: account creation order (ListID), then whole day, then
// row. Returns a negative number, 0 or a positive number.
int CompareTransactionsForWriting(const TParsedTransaction *a, const TParsedTransaction *b);
// Sorts the list in that order (stable).
void SortTransactionsForWriting(QList<TParsedTransaction *> &list);
