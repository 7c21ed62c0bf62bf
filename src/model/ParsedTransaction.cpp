/*
 * Holds statement rows as transactions, groups them under accounts, and keeps accounts and
 * securities in the registries bound to the current conversion. A row asks for its account by
 * label and joins it; the account stores the row in a slot whose index the row remembers, and
 * keeps a date range that is recomputed only when needed. The registry owns the accounts and a
 * parent row owns its split parts, while an account merely points to its rows, which leave it when
 * destroyed. Before a write, SortTransactionsForWriting orders rows by account, day and row
 * number.
 */
#include "model/ParsedTransaction.h"

#include "model/Registries.h"

#include "infra/ConversionParts.h"
#include "infra/Progress.h"
#include "infra/StrUtils.h"
#include "recognition/CharNormalize.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

// ---------------------------------------------------------------------------
// Registries
// ---------------------------------------------------------------------------

// The account registry of one conversion. Owns its accounts; an account joins
// it on construction and leaves it on destruction. Accounts are also indexed by
// label (the first in creation order wins) so that the per-row lookup does
// not scan every account.
struct TAccountRegistry {
  QList<TParsedAccount *> accounts;
  // Maps a RegistryKey to the accounts that share it, ordered by FSequence, so begin() is the
  // oldest. Later accounts stay listed and take over when the oldest is destroyed or changes its
  // label.
  QHash<QString, std::map<quint64, TParsedAccount *>> byLabel;
  // Creation number of the last account since the last clearing.
  quint64 created = 0;
  // Creation sequence over the whole run (orders the label index).
  quint64 sequence = 0;
  // Grows at every change of the label index. The last label found in the
  // index is remembered with its account and the index version it was found
  // in: rows of one account ask for the same label over and over.
  quint64 version = 0;
  QString lastLabel;
  // Follow this pointer only while lastVersion equals version: the account may have been deleted
  // since.
  TParsedAccount *lastAccount = nullptr;
  quint64 lastVersion = 0;
  // The same for the last label asked for with a currency.
  QString lastCurrencyLabel;
  QString lastCurrency;
  TParsedAccount *lastCurrencyAccount = nullptr;
  quint64 lastCurrencyVersion = 0;

  ~TAccountRegistry() { Clear(); }

  void Clear() {
    QList<TParsedAccount *> old;
    // The list is emptied here, and each FSequence set to 0 below, before the deletes.
    // ~TParsedAccount then takes the account as already gone and leaves the registry alone, so
    // nothing changes under the loop.
    old.swap(accounts);
    byLabel.clear();
    // Outdates both remembered lookups, which may point to accounts deleted below.
    ++version;
    created = 0;
    for (TParsedAccount *a : old) {
      a->FIndexedLabel.clear();
      a->FSequence = 0;
      delete a;
    }
  }

  void Index(TParsedAccount *a, const QString &label) {
    // Needed even when the label is already in the index: an older account that moves to it
    // becomes the first one there, and a remembered answer would be wrong.
    ++version;
    a->FIndexedLabel = label;
    byLabel[label].emplace(a->FSequence, a);
  }

  void Unindex(TParsedAccount *a) {
    ++version;
    // A sequence of 0 marks an account that is not in the registry.
    if (a->FSequence == 0)
      return;
    auto it = byLabel.find(a->FIndexedLabel);
    if (it == byLabel.end())
      return;
    it->erase(a->FSequence);
    if (it->empty())
      byLabel.erase(it);
  }
};

struct TSecurityStore {
  // Owns the securities; byKey only points to them. Each one is allocated separately, so those
  // pointers stay good when the vector grows.
  std::vector<std::unique_ptr<TSecurity>> list;
  QHash<QString, TSecurity *> byKey;
};

TModelRegistries::TModelRegistries()
    : FAccounts(std::make_unique<TAccountRegistry>()),
      FSecurities(std::make_unique<TSecurityStore>()) {}
// The destructor and the moves are defined here because unique_ptr needs the complete store types
// to delete them.
TModelRegistries::~TModelRegistries() = default;
// A move hands over the pointers and leaves the stores where they are in memory, so the FRegistry
// pointer held by each account stays valid.
TModelRegistries::TModelRegistries(TModelRegistries &&other) noexcept = default;
TModelRegistries &TModelRegistries::operator=(TModelRegistries &&other) noexcept = default;

TModelRegistries &BoundRegistries() {
  TModelRegistries *bound = BoundParts().Registries;
  if (bound)
    return *bound;
  // With no conversion bound, each thread gets registries of its own, which live until the thread
  // ends.
  thread_local TModelRegistries unbound;
  return unbound;
}

namespace {

TAccountRegistry &AccountRegistry() {
  return BoundRegistries().Accounts();
}

TSecurityStore &SecurityStore() {
  return BoundRegistries().Securities();
}

QString SecurityKey(const QString &name) {
  // Letter case and outer blanks do not count: " Index Fund" and "INDEX FUND" are one security.
  return Trim(name.toUpper());
}

const QString &EmptyString() {
  // The getters return references, so an absent side record needs a string that outlives the call.
  static const QString empty;
  return empty;
}

// Milliseconds of a monotonic clock (since boot on Linux).
qint64 TickCount() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

void TSecurityRegistry::Clear() {
  TSecurityStore &store = SecurityStore();
  // The index goes first, so that it never holds pointers to deleted securities.
  store.byKey.clear();
  store.list.clear();
}

const TSecurity *TSecurityRegistry::Find(const QString &name) {
  // The result is null for an unknown name and stays valid until the registry is cleared.
  return SecurityStore().byKey.value(SecurityKey(name), nullptr);
}

int TSecurityRegistry::Count() {
  return static_cast<int>(SecurityStore().list.size());
}

const TSecurity *TSecurityRegistry::At(int index) {
  const auto &list = SecurityStore().list;
  if (index < 0 || static_cast<size_t>(index) >= list.size())
    return nullptr;
  return list[static_cast<size_t>(index)].get();
}

// ---------------------------------------------------------------------------
// TParsedTransaction
// ---------------------------------------------------------------------------

struct TParsedTransaction::TExtra {
  // A row has this record only once a non-empty text, a non-zero number or a split part has been
  // stored; until then the getters answer with empty texts and zeros.
  QString RawClass;
  QString ParentClass;
  QString IIFType;
  QString InvItem;
  QString Address;
  QString Cleared;
  QString Reimbursed;
  QString InvestmentAction;
  QString SecurityName;
  QString SecurityID;
  QString Ticker;
  QString SecurityType;
  double Price = 0;
  double Quantity = 0;
  double Commission = 0;
  double AmountTransferred = 0;
  // The parent owns its parts: they are deleted with this record.
  std::vector<std::unique_ptr<TParsedTransaction>> Splits;
};

struct TParsedTransaction::TRareTexts {
  QString RawJustCategory;
  QString RawTag;
  QString MappedCategory;
  QString Reference2;
};

TParsedTransaction::TParsedTransaction() = default;

TParsedTransaction::~TParsedTransaction() {
  // The split parts are destroyed first, each leaving its own account. This row then gives up its
  // slot, or its account would keep a pointer to freed memory.
  FExtra.reset();
  if (FAccount)
    FAccount->RemoveTransaction(this);
}

TParsedTransaction::TRareTexts &TParsedTransaction::Rare() {
  if (!FRare)
    FRare = std::make_unique<TRareTexts>();
  return *FRare;
}

// The rare texts read as empty until one of them is set; setting an empty
// value makes no side record.
const QString &TParsedTransaction::RawJustCategory() const {
  return FRare ? FRare->RawJustCategory : EmptyString();
}

const QString &TParsedTransaction::RawTag() const {
  return FRare ? FRare->RawTag : EmptyString();
}

const QString &TParsedTransaction::MappedCategory() const {
  return FRare ? FRare->MappedCategory : EmptyString();
}

const QString &TParsedTransaction::Reference2() const {
  return FRare ? FRare->Reference2 : EmptyString();
}

TParsedTransaction::TExtra &TParsedTransaction::Extra() {
  if (!FExtra)
    FExtra = std::make_unique<TExtra>();
  return *FExtra;
}

// Setters of side-record texts: an empty value needs no side record.
#define LEDGRIX_EXTRA_TEXT(Name, Normalize)                                                        \
  const QString &TParsedTransaction::Name() const {                                                \
    return FExtra ? FExtra->Name : EmptyString();                                                  \
  }                                                                                                \
  void TParsedTransaction::Set##Name(const QString &v) {                                           \
    FTouched = true;                                                                               \
    if (v.isEmpty() && !FExtra)                                                                    \
      return;                                                                                      \
    Extra().Name = (Normalize) ? NormalizeCharacters(v) : v;                                       \
  }

// Only the address goes through NormalizeCharacters; the other texts are stored as given. Once the
// side record exists, an empty value is stored too, so a field can be cleared again.
LEDGRIX_EXTRA_TEXT(RawClass, false)
LEDGRIX_EXTRA_TEXT(ParentClass, false)
LEDGRIX_EXTRA_TEXT(IIFType, false)
LEDGRIX_EXTRA_TEXT(InvItem, false)
LEDGRIX_EXTRA_TEXT(Address, true)
LEDGRIX_EXTRA_TEXT(Cleared, false)
LEDGRIX_EXTRA_TEXT(Reimbursed, false)
LEDGRIX_EXTRA_TEXT(InvestmentAction, false)
LEDGRIX_EXTRA_TEXT(SecurityName, false)
LEDGRIX_EXTRA_TEXT(SecurityID, false)
LEDGRIX_EXTRA_TEXT(Ticker, false)
LEDGRIX_EXTRA_TEXT(SecurityType, false)
#undef LEDGRIX_EXTRA_TEXT

#define LEDGRIX_EXTRA_NUMBER(Name)                                                                 \
  void TParsedTransaction::Set##Name(double v) {                                                   \
    FTouched = true;                                                                               \
    if (v == 0 && !FExtra)                                                                         \
      return;                                                                                      \
    Extra().Name = v;                                                                              \
  }

LEDGRIX_EXTRA_NUMBER(Price)
LEDGRIX_EXTRA_NUMBER(Quantity)
LEDGRIX_EXTRA_NUMBER(Commission)
LEDGRIX_EXTRA_NUMBER(AmountTransferred)
#undef LEDGRIX_EXTRA_NUMBER

double TParsedTransaction::StoredPrice() const {
  return FExtra ? FExtra->Price : 0;
}
double TParsedTransaction::Quantity() const {
  return FExtra ? FExtra->Quantity : 0;
}
double TParsedTransaction::Commission() const {
  return FExtra ? FExtra->Commission : 0;
}
double TParsedTransaction::AmountTransferred() const {
  return FExtra ? FExtra->AmountTransferred : 0;
}

double TParsedTransaction::Price() const {
  const double price = StoredPrice();
  const double quantity = Quantity();
  const double amount = Amount();
  // A stored price wins. Without units or an amount nothing can be derived, and the zero is
  // returned as it is.
  if (price != 0 || quantity == 0 || amount == 0)
    return price;
  // An amount of -1009.95 with a commission of 9.95 and 3 units gives 1000 / 3, returned as
  // 333.3333. Signs are dropped, so the price comes out the same whichever sign the file gives the
  // units.
  const double implied = (std::fabs(amount) - std::fabs(Commission())) / std::fabs(quantity);
  // nearbyint rounds halves to even in the default rounding mode.
  return std::nearbyint(implied * 10000.0) / 10000.0;
}

void TParsedTransaction::SetRow(int v) {
  FRow = v;
  FTouched = true;
}

void TParsedTransaction::SetRawDate(const QString &v) {
  FRawDate = v;
  FTouched = true;
}

void TParsedTransaction::SetDate(TDateTime v) {
  // Infinite and not-a-number values become "no date", which keeps them out of the account's date
  // range and of the day comparisons when sorting.
  if (!std::isfinite(v))
    v = 0;
  const TDateTime old = FDate;
  FDate = v;
  FTouched = true;
  // The account must hear of each change, or its cached range would go on showing the old date.
  if (FAccount)
    FAccount->DateChanged(old, v);
}

void TParsedTransaction::SetTransactionType(int v) {
  FTransactionType = v;
  FTouched = true;
}

void TParsedTransaction::SetAmountIn(double v) {
  FAmountIn = v;
  // At most one side is non-zero. A zero leaves the other side alone, so an empty "in" cell read
  // after an "out" of 25 does not wipe out the 25.
  if (v != 0)
    FAmountOut = 0;
  FTouched = true;
}

void TParsedTransaction::SetAmountOut(double v) {
  FAmountOut = v;
  if (v != 0)
    FAmountIn = 0;
  FTouched = true;
}

void TParsedTransaction::SetAmount(double v) {
  FAmountIn = 0;
  FAmountOut = 0;
  // The sign picks the side and the side holds the size: -25 is stored as 25 going out.
  if (v > 0)
    FAmountIn = v;
  else
    FAmountOut = -v;
  FTouched = true;
}

void TParsedTransaction::SetBalance(double v) {
  FBalance = v;
  FTouched = true;
}

void TParsedTransaction::SetRawJustCategory(const QString &v) {
  FTouched = true;
  if (v.isEmpty() && !FRare)
    return;
  Rare().RawJustCategory = v;
}

void TParsedTransaction::SetRawTag(const QString &v) {
  QString t = NormalizeCharacters(v);
  // Blanks next to a comma are dropped before the commas turn into separators: "food , travel"
  // becomes "food,travel" and then "food /travel".
  if (t.contains(QLatin1Char(','))) {
    t.replace(QLatin1String(" , "), QLatin1String(","));
    t.replace(QLatin1String(", "), QLatin1String(","));
    t.replace(QLatin1String(" ,"), QLatin1String(","));
    t.replace(QLatin1String(","), QLatin1String(" /"));
  }
  FTouched = true;
  if (t.isEmpty() && !FRare)
    return;
  Rare().RawTag = t;
}

QString TParsedTransaction::RawCategory() const {
  if (RawTag().isEmpty())
    return RawJustCategory();
  // A category "Food" with the tag "Lunch" reads as "Food /Lunch".
  return RawJustCategory() + QLatin1String(" /") + Trim(RawTag());
}

void TParsedTransaction::SetRawCategory(const QString &v) {
  const QString t = NormalizeCharacters(v);
  // The first slash divides category from tags: "Food/Lunch/Work" gives the category "Food" and
  // the tag "Lunch/Work".
  const qsizetype slash = t.indexOf(QLatin1Char('/'));
  FTouched = true;
  if (t.isEmpty() && !FRare)
    return;
  // The reference stays good across SetRawTag below, which writes into this same record.
  TRareTexts &rare = Rare();
  if (slash >= 0) {
    rare.RawJustCategory = t.left(slash);
    SetRawTag(t.mid(slash + 1));
  } else {
    rare.RawJustCategory = t;
    // Without a slash the text is the whole category, so a tag from an earlier value must not
    // survive.
    rare.RawTag.clear();
  }
  // Any earlier mapping is overwritten, so SetMappedCategory has to come after this call.
  rare.MappedCategory = rare.RawJustCategory;
}

void TParsedTransaction::SetRawMemo(const QString &v) {
  FRawMemo = NormalizeCharacters(v);
  FTouched = true;
}

void TParsedTransaction::SetMemo(const QString &v) {
  FMemo = NormalizeCharacters(v);
  FTouched = true;
}

void TParsedTransaction::SetPayee(const QString &v) {
  FPayee = NormalizeCharacters(v);
  // The mapped payee starts out equal to the payee. Setting the payee again discards a mapping, so
  // SetMappedPayee has to come later.
  FMappedPayee = FPayee;
  FTouched = true;
}

void TParsedTransaction::SetRawName(const QString &v) {
  FRawName = NormalizeCharacters(v);
  FTouched = true;
}

void TParsedTransaction::SetReference(const QString &v) {
  FReference = NormalizeCharacters(v);
  FTouched = true;
}

void TParsedTransaction::SetReference2(const QString &v) {
  FTouched = true;
  if (v.isEmpty() && !FRare)
    return;
  Rare().Reference2 = NormalizeCharacters(v);
}

void TParsedTransaction::SetCheckNum(const QString &v) {
  FCheckNum = NormalizeCharacters(v);
  FTouched = true;
}

void TParsedTransaction::SetTransType(const QString &v) {
  FTransType = v;
  FTouched = true;
}

void TParsedTransaction::SetMappedPayee(const QString &v) {
  FMappedPayee = NormalizeCharacters(v);
  FTouched = true;
}

void TParsedTransaction::SetMappedCategory(const QString &v) {
  FTouched = true;
  if (v.isEmpty() && !FRare)
    return;
  Rare().MappedCategory = v;
}

QString TParsedTransaction::Notes() const {
  // The trimming removes the joining blank when either text is empty.
  return Trim(FMemo + QLatin1Char(' ') + Reference2());
}

void TParsedTransaction::RegisterSecurityByName() {
  const QString key = SecurityKey(SecurityName());
  // A row without a security name is left unchanged and registers nothing.
  if (key.isEmpty())
    return;
  TSecurityStore &store = SecurityStore();
  TSecurity *security = store.byKey.value(key, nullptr);
  if (!security) {
    auto created = std::make_unique<TSecurity>();
    // IDs count up from "1". They stay unique because securities leave the store only all
    // together, in Clear.
    created->ID = QString::number(store.list.size() + 1);
    created->TypeID = QStringLiteral("INTERNAL");
    created->Name = SecurityName();
    if (!Ticker().isEmpty())
      created->Ticker = Ticker();
    // The plain pointer is taken before the move, which leaves created empty.
    security = created.get();
    store.list.push_back(std::move(created));
    store.byKey.insert(key, security);
  } else if (!Ticker().isEmpty()) {
    // Ticker knowledge flows both ways: a row that has one updates the security, so the latest
    // ticker wins, and a row without one takes over what earlier rows supplied.
    security->Ticker = Ticker();
  } else {
    SetTicker(security->Ticker);
  }
  // From here on, rows with the same security name carry the same ID and type.
  SetSecurityID(security->ID);
  SetSecurityType(security->TypeID);
}

QString TParsedTransaction::Currency() const {
  return FAccount ? FAccount->Currency() : QString();
}
QString TParsedTransaction::AccountName() const {
  return FAccount ? FAccount->AccountName() : QString();
}
QString TParsedTransaction::AccountID() const {
  return FAccount ? FAccount->AccountID() : QString();
}
QString TParsedTransaction::AccountRawType() const {
  return FAccount ? FAccount->AccountRawType() : QString();
}
QString TParsedTransaction::BankID() const {
  return FAccount ? FAccount->BankID() : QString();
}
quint8 TParsedTransaction::FinalAccountType() const {
  return FAccount ? FAccount->FinalAccountType() : quint8(atNone);
}

TParsedAccount *TParsedTransaction::AssignAccount(const QString &label) {
  TParsedAccount *account = TParsedAccount::FindOrCreateAccount(label);
  // Joining also takes the row out of the account it was in before.
  account->AddTransaction(this);
  FTouched = true;
  return account;
}

TParsedAccount *TParsedTransaction::SwitchAccount(TParsedAccount *account) {
  // A null account changes nothing: the row stays where it is.
  if (!account)
    return nullptr;
  account->AddTransaction(this);
  FTouched = true;
  return account;
}

int TParsedTransaction::AddSplitTransaction(TParsedTransaction *part) {
  // A part can have only one parent. With -1 nothing was taken over and the caller still owns the
  // part.
  if (!part || part == this || part->FSplitPart)
    return -1;
  auto &splits = Extra().Splits;
  FSplitParent = true;
  part->FSplitPart = true;
  // From here the parent deletes the part, so it must come from new and the caller must not delete
  // it.
  splits.emplace_back(part);
  FTouched = true;
  return static_cast<int>(splits.size() - 1);
}

int TParsedTransaction::SplitCount() const {
  return FExtra ? static_cast<int>(FExtra->Splits.size()) : 0;
}

TParsedTransaction *TParsedTransaction::SplitAt(int index) const {
  if (index < 0 || index >= SplitCount())
    return nullptr;
  return FExtra->Splits[static_cast<size_t>(index)].get();
}

QList<TParsedTransaction *> TParsedTransaction::Splits() const {
  QList<TParsedTransaction *> r;
  if (FExtra) {
    r.reserve(static_cast<qsizetype>(FExtra->Splits.size()));
    for (const auto &p : FExtra->Splits)
      r.append(p.get());
  }
  return r;
}

// ---------------------------------------------------------------------------
// TParsedAccount
// ---------------------------------------------------------------------------

TParsedAccount::TParsedAccount() = default;

TParsedAccount *TParsedAccount::Create() {
  TAccountRegistry &reg = AccountRegistry();
  auto *a = new TParsedAccount();
  reg.accounts.append(a);
  // The creation number counts accounts created since the last clearing, so
  // keys stay unique and ordered even when an account is destroyed alone.
  ++reg.created;
  // The sequence is not reset by a clearing. It orders accounts that share a label, and being
  // non-zero it marks this one as registered.
  a->FSequence = ++reg.sequence;
  // The account remembers its own registry, so later label changes and its destruction reach the
  // right one even when other registries are bound by then.
  a->FRegistry = &reg;
  // The first account at clock value 5000 gets "10000001-5000". The added ten million keeps the
  // number at eight digits for the first 89,999,999 accounts, so comparing the IDs as text gives
  // creation order; with plain numbers "10" would sort before "9".
  a->FListID =
      QString::number(reg.created + 10000000) + QLatin1Char('-') + QString::number(TickCount());
  // With no name, ID or type yet, the account is indexed as "Default" until a setter moves it
  // through LabelChanged.
  reg.Index(a, a->RegistryKey());
  return a;
}

TParsedAccount::~TParsedAccount() {
  // The transactions outlive the account. Their back pointers are cleared so that a later
  // destructor or setter does not reach into freed memory; empty slots are skipped.
  for (TParsedTransaction *t : FSlots) {
    if (t) {
      t->FAccount = nullptr;
      t->FAccountIndex = -1;
    }
  }
  // An account destroyed by the registry's clearing has already left it.
  if (FRegistry && FSequence != 0) {
    FRegistry->Unindex(this);
    FRegistry->accounts.removeOne(this);
  }
}

QList<TParsedAccount *> TParsedAccount::Accounts() {
  // The caller gets a list of its own, which does not change when accounts are added or removed,
  // though its pointers die with their accounts.
  return AccountRegistry().accounts;
}

int TParsedAccount::AccountCount() {
  return static_cast<int>(AccountRegistry().accounts.size());
}

void TParsedAccount::ClearAccounts() {
  AccountRegistry().Clear();
}

TParsedAccount *TParsedAccount::FindOrCreateAccount(const QString &label) {
  TAccountRegistry &reg = AccountRegistry();
  // The version check is what makes the shortcut valid: any change to the index since the last hit
  // forces a new lookup.
  if (reg.lastAccount && reg.lastVersion == reg.version && reg.lastLabel == label)
    return reg.lastAccount;
  auto it = reg.byLabel.constFind(label);
  if (it != reg.byLabel.constEnd() && !it->empty()) {
    // Only an account found under the label is remembered: a new account is
    // indexed under its own (still empty) label, not under the one asked for.
    reg.lastLabel = label;
    reg.lastAccount = it->begin()->second;
    reg.lastVersion = reg.version;
    return reg.lastAccount;
  }
  // The caller has to fill in the name, ID or type of the new account; until its label matches,
  // asking for the same label again creates another one.
  return Create();
}

TParsedAccount *TParsedAccount::FindOrCreateAccount(const QString &label, const QString &currency) {
  if (currency.isEmpty())
    return FindOrCreateAccount(label);
  TAccountRegistry &reg = AccountRegistry();
  // Rows of one account ask with the same label and currency: the key is
  // built only when they change.
  if (reg.lastCurrencyAccount && reg.lastCurrencyVersion == reg.version &&
      reg.lastCurrencyLabel == label && reg.lastCurrency == currency)
    return reg.lastCurrencyAccount;
  // Must be built exactly as RegistryKey builds it. An account that has a currency is therefore
  // not found by its label alone.
  const QString key = label + QChar(0x1F) + currency;
  auto it = reg.byLabel.constFind(key);
  if (it != reg.byLabel.constEnd() && !it->empty()) {
    reg.lastCurrencyLabel = label;
    reg.lastCurrency = currency;
    reg.lastCurrencyAccount = it->begin()->second;
    reg.lastCurrencyVersion = reg.version;
    return reg.lastCurrencyAccount;
  }
  return Create();
}

int TParsedAccount::SeparateCurrencies() {
  TAccountRegistry &reg = AccountRegistry();
  // The stated currencies of each label, letter case aside.
  QHash<QString, QStringList> currencies;
  // The first pass gathers the currencies and the second marks the accounts, because an account
  // cannot be judged before all others with its label have been seen.
  for (const TParsedAccount *a : std::as_const(reg.accounts)) {
    // Accounts without rows or without a stated currency do not force a separation.
    if (a->TransactionCount() == 0 || a->FCurrency.isEmpty())
      continue;
    QStringList &list = currencies[a->BaseLabel().toCaseFolded()];
    if (!list.contains(a->FCurrency))
      list.append(a->FCurrency);
  }
  int marked = 0;
  for (TParsedAccount *a : std::as_const(reg.accounts)) {
    // Accounts "Giro" in EUR and "giro" in USD give two currencies for one folded label, so both
    // are marked and 2 is returned. Marks are worked out afresh on each call and also removed when
    // they no longer apply.
    const bool separate = a->TransactionCount() > 0 && !a->FCurrency.isEmpty() &&
                          currencies.value(a->BaseLabel().toCaseFolded()).size() > 1;
    if (separate != a->FSeparateCurrency)
      a->SetSeparateCurrency(separate);
    marked += separate ? 1 : 0;
  }
  return marked;
}

QString TParsedAccount::GetAccountLabel(const QString &name, const QString &id,
                                        const QString &rawType) {
  // "Giro" with the ID "123" gives "Giro:123"; otherwise the first text present among ID, name and
  // type is used.
  if (!name.isEmpty() && !id.isEmpty())
    return name + QLatin1Char(':') + id;
  if (!id.isEmpty())
    return id;
  if (!name.isEmpty())
    return name;
  if (!rawType.isEmpty())
    return rawType;
  return QStringLiteral("Default");
}

QString TParsedAccount::AccountLabel() const {
  // A marked "Giro:123" in EUR is shown as "Giro:123-EUR". This is the label for output, while the
  // index uses RegistryKey.
  if (FSeparateCurrency && !FCurrency.isEmpty())
    return BaseLabel() + QLatin1Char('-') + FCurrency;
  return BaseLabel();
}

QString TParsedAccount::BaseLabel() const {
  return GetAccountLabel(FAccountName, FAccountID, FAccountRawType);
}

QString TParsedAccount::RegistryKey() const {
  if (FCurrency.isEmpty())
    return BaseLabel();
  // The control character U+001F keeps the currency apart from the label, so a label that merely
  // ends in "EUR" does not give the same key.
  return BaseLabel() + QChar(0x1F) + FCurrency;
}

void TParsedAccount::SetCurrency(const QString &v) {
  FCurrency = v;
  LabelChanged();
}

void TParsedAccount::SetSeparateCurrency(bool v) {
  // No LabelChanged here: RegistryKey does not depend on this mark.
  FSeparateCurrency = v;
}

void TParsedAccount::LabelChanged() {
  if (FSequence == 0)
    return;
  const QString label = RegistryKey();
  // An unchanged key keeps the index version, and with it the remembered lookups, valid.
  if (label == FIndexedLabel)
    return;
  // Unindex finds the entry through FIndexedLabel, so it must run before Index overwrites that
  // with the new label.
  FRegistry->Unindex(this);
  FRegistry->Index(this, label);
}

void TParsedAccount::SetAccountName(const QString &v) {
  FAccountName = v;
  LabelChanged();
}

void TParsedAccount::SetAccountID(const QString &v) {
  FAccountID = v;
  LabelChanged();
}

void TParsedAccount::SetAccountRawType(const QString &v) {
  FAccountRawType = Trim(v);
  // The code is always derived from the text here, so the two cannot drift apart.
  FAccountType = GetAccountType(FAccountRawType);
  LabelChanged();
}

void TParsedAccount::SetTargetAccountRawType(const QString &v) {
  FTargetAccountRawType = Trim(v);
  // The target type is not part of the label, so the index needs no update.
  FTargetAccountType = GetAccountType(FTargetAccountRawType);
}

quint8 TParsedAccount::FinalAccountType() const {
  // The text decides, not the code: a target type that was given is used whatever code it was
  // recognised as.
  return FTargetAccountRawType.isEmpty() ? FAccountType : FTargetAccountType;
}

quint8 TParsedAccount::GetAccountType(const QString &text) {
  return RecogniseAccountType(text);
}

QString TParsedAccount::GetAccountRawType(quint8 code) {
  return AccountTypeRawName(code);
}

// --- Transactions and date range ---

void TParsedAccount::Compact() const {
  if (FHoles == 0)
    return;
  qsizetype w = 0;
  for (qsizetype r = 0; r < FSlots.size(); ++r) {
    TParsedTransaction *t = FSlots[r];
    if (!t)
      continue;
    // Each transaction must know its new slot, because Detach finds it by index alone. The write
    // position never passes the read position, so no unread slot is overwritten and the order is
    // kept.
    t->FAccountIndex = w;
    FSlots[w++] = t;
  }
  FSlots.resize(w);
  FHoles = 0;
}

const QList<TParsedTransaction *> &TParsedAccount::Transactions() const {
  // Closes the gaps first, so callers see no null entries. The result is the account's own list:
  // removing rows while walking it leaves nulls or shifts entries, so walk a copy for that.
  Compact();
  return FSlots;
}

void TParsedAccount::Widen(TDateTime d) const {
  // Undated transactions take no part in the range.
  if (d == 0 || FRangeStale)
    return;
  // A 0 at either end means that no dated transaction has been seen yet.
  if (FMinDate == 0 || FMinDate > d)
    FMinDate = d;
  if (FMaxDate == 0 || d > FMaxDate)
    FMaxDate = d;
}

void TParsedAccount::RefreshMinMaxDate() const {
  FMinDate = 0;
  FMaxDate = 0;
  // Must be cleared before the loop, since Widen does nothing while the range is stale.
  FRangeStale = false;
  for (const TParsedTransaction *t : FSlots)
    if (t)
      Widen(t->FDate);
}

TDateTime TParsedAccount::MinDate() const {
  // Removals only mark the range, so a long run of them costs one recomputation, at the next read.
  if (FRangeStale)
    RefreshMinMaxDate();
  return FMinDate;
}

TDateTime TParsedAccount::MaxDate() const {
  if (FRangeStale)
    RefreshMinMaxDate();
  return FMaxDate;
}

void TParsedAccount::DateChanged(TDateTime oldDate, TDateTime newDate) {
  if (oldDate == newDate || FRangeStale)
    return;
  // A date leaving an end of the range may narrow it: recompute on next read.
  if (oldDate != 0 && (oldDate == FMinDate || oldDate == FMaxDate)) {
    // With a range of 45000 to 45010, moving the row at 45010 to 45005 ends here, as another row
    // may or may not still hold 45010. Moving an inner row to 45020 only widens the range.
    FRangeStale = true;
    return;
  }
  Widen(newDate);
}

void TParsedAccount::AddTransaction(TParsedTransaction *t) {
  // Adding a row to the account it is already in keeps its place in the list.
  if (!t || t->FAccount == this)
    return;
  // A transaction belongs to one account: leave the previous one first.
  if (t->FAccount)
    t->FAccount->Detach(t);
  t->FAccount = this;
  // The index is taken before the append, so it names the slot the row is about to get.
  t->FAccountIndex = FSlots.size();
  FSlots.append(t);
  Widen(t->FDate);
}

void TParsedAccount::RemoveTransaction(TParsedTransaction *t) {
  if (!t || t->FAccount != this)
    return;
  // A row of another account is ignored above, so Detach can rely on the row being in this one.
  Detach(t);
}

void TParsedAccount::Detach(TParsedTransaction *t) {
  const qsizetype i = t->FAccountIndex;
  if (i >= 0 && i < FSlots.size() && FSlots[i] == t) {
    // The slot is emptied, not erased, so the slots behind it keep their indexes and a removal
    // does not shift the list.
    FSlots[i] = nullptr;
    ++FHoles;
  }
  t->FAccount = nullptr;
  t->FAccountIndex = -1;
  // When the last row has left, the empty slots go at once.
  if (FHoles == FSlots.size()) {
    FSlots.clear();
    FHoles = 0;
  } else if (FHoles > 32 && FHoles * 2 > FSlots.size()) {
    // Compacting only when more than half of the slots are empty keeps removals cheap on average:
    // of 100 slots, the 51st removal closes the gaps and leaves 49.
    Compact();
  }
  // Only a row at an end of the range can narrow it; removing an inner one leaves the cached dates
  // right.
  if (t->FDate != 0 && !FRangeStale && (t->FDate == FMinDate || t->FDate == FMaxDate))
    FRangeStale = true;
  // Comes last because it overrides the mark just set: with no rows the range is known to be
  // empty.
  if (FSlots.isEmpty()) {
    FMinDate = 0;
    FMaxDate = 0;
    FRangeStale = false;
  }
}

// ---------------------------------------------------------------------------
// Order for writing
// ---------------------------------------------------------------------------

int CompareTransactionsForWriting(const TParsedTransaction *a, const TParsedTransaction *b) {
  const TParsedAccount *aa = a->Account();
  const TParsedAccount *ba = b->Account();
  if (aa != ba) {
    // A row without an account compares as an empty ID and so comes before those with one.
    // Different accounts with equal IDs are not separated here and go on to the day and row.
    const int c = QString::compare(aa ? aa->ListID() : QString(), ba ? ba->ListID() : QString(),
                                   Qt::CaseSensitive);
    if (c != 0)
      return c < 0 ? -1 : 1;
  }
  // Whole calendar days: comparing day numbers keeps the order consistent
  // even for values carrying different times of day.
  const double ad = std::floor(a->Date());
  const double bd = std::floor(b->Date());
  if (ad < bd)
    return -1;
  if (ad > bd)
    return 1;
  // The two numbers are compared, not subtracted, which could overflow.
  if (a->Row() != b->Row())
    return a->Row() < b->Row() ? -1 : 1;
  return 0;
}

namespace {

// A transaction's place in the writing order, gathered once so that sorting
// compares small records instead of following pointers to the transactions
// and their accounts. Rank numbers the accounts by ListID (equal ListIDs get
// equal ranks); Index, the position in the list, keeps ties in list order.
struct TWriteKey {
  // The fields repeat the steps of CompareTransactionsForWriting; a change to the order there has
  // to be made in WriteKeyLess too, or the two ways of sorting would disagree.
  double Day;
  quint32 Rank;
  int Row;
  quint32 Index;
};

inline bool WriteKeyLess(const TWriteKey &a, const TWriteKey &b) {
  if (a.Rank != b.Rank)
    return a.Rank < b.Rank;
  if (a.Day != b.Day)
    return a.Day < b.Day;
  if (a.Row != b.Row)
    return a.Row < b.Row;
  // No two keys share an Index, so different rows never compare as equal and std::sort, which is
  // not stable, still gives one definite order.
  return a.Index < b.Index;
}

// Progress ticks while sorting: one every so many steps is enough to keep a
// window painting.
constexpr quint32 kSortTickMask = 255;

void SortByComparing(QList<TParsedTransaction *> &list) {
  // Here the stable sort keeps rows that compare as equal in list order, the job Index does in the
  // key sort.
  std::stable_sort(list.begin(), list.end(),
                   [](const TParsedTransaction *a, const TParsedTransaction *b) {
                     TProgress::Tick(0, 0);
                     return CompareTransactionsForWriting(a, b) < 0;
                   });
}

} // namespace

void SortTransactionsForWriting(QList<TParsedTransaction *> &list) {
  // The sorting ticks the installed progress, so that a window keeps
  // painting while a long list is sorted before its write; a cancel is seen
  // by the write that follows.
  const qsizetype n = list.size();
  if (n < 2)
    return;
  if (n > qsizetype(std::numeric_limits<quint32>::max())) {
    // Positions in so long a list would not fit the 32-bit Index.
    SortByComparing(list);
    return;
  }
  // The accounts of the list, ranked by ListID as the comparison orders them.
  QHash<const TParsedAccount *, quint32> ranks;
  std::vector<const TParsedAccount *> accounts;
  {
    const TParsedAccount *last = nullptr;
    // A null account is a valid value for a row, so a null "last" cannot also mean "no row seen
    // yet".
    bool any = false;
    for (const TParsedTransaction *t : std::as_const(list)) {
      const TParsedAccount *a = t->Account();
      if (any && a == last)
        continue;
      any = true;
      last = a;
      if (!ranks.contains(a)) {
        // The 0 only marks the account as seen; its rank is set once the accounts are sorted.
        ranks.insert(a, 0);
        accounts.push_back(a);
      }
    }
    const auto listID = [](const TParsedAccount *a) { return a ? a->ListID() : QString(); };
    std::stable_sort(accounts.begin(), accounts.end(),
                     [&](const TParsedAccount *a, const TParsedAccount *b) {
                       return QString::compare(listID(a), listID(b), Qt::CaseSensitive) < 0;
                     });
    // The rank grows only where the ID changes: IDs "", "A", "A" and "B" get the ranks 0, 1, 1 and
    // 2.
    quint32 rank = 0;
    for (size_t i = 0; i < accounts.size(); ++i) {
      if (i > 0 &&
          QString::compare(listID(accounts[i - 1]), listID(accounts[i]), Qt::CaseSensitive) != 0)
        ++rank;
      ranks[accounts[i]] = rank;
    }
  }
  std::vector<TWriteKey> keys(static_cast<size_t>(n));
  bool sorted = true;
  {
    const TParsedAccount *last = nullptr;
    quint32 lastRank = 0;
    bool any = false;
    for (qsizetype i = 0; i < n; ++i) {
      // Ticks at rows 0, 256, 512 and so on. The mask test works because 255 has its low eight
      // bits set.
      if ((i & kSortTickMask) == 0)
        TProgress::Tick(0, 0);
      const TParsedTransaction *t = list.at(i);
      const TParsedAccount *a = t->Account();
      if (!any || a != last) {
        any = true;
        last = a;
        // Looked up only where the account changes, so a run of rows from one account costs one
        // hash lookup.
        lastRank = ranks.value(a);
      }
      TWriteKey &k = keys[static_cast<size_t>(i)];
      k.Day = std::floor(t->Date());
      // Days that do not compare (not a number) leave the order to the
      // comparison itself.
      if (std::isnan(k.Day)) {
        // The list has not been touched yet, so it can be handed over as it came.
        SortByComparing(list);
        return;
      }
      k.Rank = lastRank;
      k.Row = t->Row();
      k.Index = static_cast<quint32>(i);
      // Comparing each key with the one before is enough to prove the order. Rows that tie count
      // as ordered because Index grows along the list.
      if (sorted && i > 0 && WriteKeyLess(k, keys[static_cast<size_t>(i - 1)]))
        sorted = false;
    }
  }
  // A list already in order stays as it is.
  if (sorted)
    return;
  quint32 comparisons = 0;
  // The counter is captured by reference because std::sort may copy the comparison object, and
  // each copy would otherwise count on its own.
  std::sort(keys.begin(), keys.end(), [&comparisons](const TWriteKey &a, const TWriteKey &b) {
    if ((++comparisons & kSortTickMask) == 0)
      TProgress::Tick(0, 0);
    return WriteKeyLess(a, b);
  });
  // Rows are read from this copy while the list is overwritten. The two share their data until
  // data() below detaches the list, so the copy keeps the old order.
  const QList<TParsedTransaction *> original = list;
  TParsedTransaction **out = list.data();
  for (qsizetype i = 0; i < n; ++i)
    out[i] = original.at(keys[static_cast<size_t>(i)].Index);
}
