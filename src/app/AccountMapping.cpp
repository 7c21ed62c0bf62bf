#include "app/AccountMapping.h"
#include "app/AppTexts.h"
#include "infra/Parallel.h"
#include "infra/Progress.h"

#include "import/CSVConfig.h"
#include "infra/ConversionParts.h"
#include "infra/StrUtils.h"
#include "model/ParsedTransaction.h"
#include "qfx/OFXParser.h"
#include "recognition/DateState.h"
#include "recognition/ParserCommons.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

// --- name=value lists --------------------------------------------------------

QString MappingKey(const QString &line) {
  return MappingRuleName(line);
}

QString MappingValue(const QString &line) {
  const qsizetype eq = MappingRuleSeparator(line);
  return eq < 0 ? QString() : line.mid(eq + 1);
}

QString MappingLine(const QString &key, const QString &value) {
  return EscapeMappingRuleName(key) + QLatin1Char('=') + value;
}

namespace {

int FindMappingLine(const QStringList &lines, const QString &name) {
  for (int i = 0; i < lines.size(); ++i) {
    const QString &line = lines.at(i);
    const qsizetype eq = MappingRuleSeparator(line);
    const QStringView key = eq < 0 ? QStringView(line) : QStringView(line).left(eq);
    // Only a key with an escape needs unescaping to compare.
    const bool same = key.contains(QLatin1Char('\\'))
                          ? MappingRuleName(key).compare(name, Qt::CaseInsensitive) == 0
                          : key.compare(name, Qt::CaseInsensitive) == 0;
    if (same)
      return i;
  }
  return -1;
}

// Key used to compare texts without regard to case.
QString CaseKey(const QString &s) {
  return s.toCaseFolded();
}

// True when the line has a non-blank key and a value: a rule that can fit.
bool IsCompleteRule(const QString &line) {
  const qsizetype eq = MappingRuleSeparator(line);
  return eq > 0 && eq + 1 < line.size() && !Trim(line.left(eq)).isEmpty();
}

} // namespace

QString FindMappingValue(const QStringList &lines, const QString &name, bool *found) {
  const int i = FindMappingLine(lines, name);
  if (found)
    *found = i >= 0;
  return i < 0 ? QString() : MappingValue(lines.at(i));
}

void SetMappingValue(QStringList &lines, const QString &name, const QString &value) {
  const QString line = MappingLine(name, value);
  const int i = FindMappingLine(lines, name);
  if (i < 0)
    lines.append(line);
  else
    lines[i] = line;
}

// --- Payee, memo and rename rules ------------------------------------------

namespace {

// The transaction's setters store their texts through NormalizeCharacters,
// which gives back unchanged any text it gave (what it writes is never part
// of what it replaces). So a setter given a text the transaction holds, as
// it stores it already, would change nothing once the transaction is
// touched: the skips below spare the normalizing scan.

// SetMemo(memo) for a memo the transaction holds (its raw memo or name).
void SetHeldMemo(TParsedTransaction &t, const QString &memo) {
  if (!t.Touched() || t.Memo() != memo)
    t.SetMemo(memo);
}

// SetMappedPayee(payee).
void SetMappedPayee(TParsedTransaction &t, const QString &payee) {
  if (t.Touched() && payee == t.Payee() && t.MappedPayee() == payee)
    return;
  t.SetMappedPayee(payee);
}

// The first half of SettlePayeeMemo: Memo, and Payee when the name gives
// it. True when the payee is still to be derived from Memo.
bool SettleMemo(TParsedTransaction &t, const TPayeeMemoOptions &options) {
  QString memo = t.RawMemo();
  QString name = t.RawName();
  if (options.SwitchPayeeAndMemo)
    std::swap(memo, name);
  SetHeldMemo(t, memo);
  if (!name.isEmpty())
    t.SetPayee(name);
  else if (options.AllowEmptyName)
    t.SetPayee(QString());
  else
    return true;
  return false;
}

// The second half: the payee derived from Memo when SettleMemo asked for it
// (derived is null otherwise), then the fall-backs.
void SettleRest(TParsedTransaction &t, const TPayeeMemoOptions &options, const QString *derived) {
  if (derived)
    t.SetPayee(*derived);
  // The memo is copied before a missing payee is filled in below, so a row
  // with nothing at all keeps an empty memo.
  const QString &memo = options.SwitchPayeeAndMemo ? t.RawName() : t.RawMemo();
  if (memo.isEmpty() && options.MemoFromName)
    t.SetMemo(t.Payee());
  if (t.Memo().isEmpty() && !t.Reference().isEmpty())
    t.SetMemo(QStringLiteral("Reference ") + t.Reference());
  if (t.Payee().isEmpty() && !options.AllowEmptyName) {
    if (!t.CheckNum().isEmpty())
      t.SetPayee(QStringLiteral("CHECK ") + t.CheckNum());
    else
      t.SetPayee(QStringLiteral("No payee"));
  }
}

void SettlePayeeMemo(TParsedTransaction &t, const TPayeeMemoOptions &options) {
  if (SettleMemo(t, options)) {
    const QString payee = PayeeFromMemo(t.Memo());
    SettleRest(t, options, &payee);
  } else {
    SettleRest(t, options, nullptr);
  }
}

// Chunks of the transaction list smaller than this are not worth a thread.
constexpr qsizetype kMinTransactionsPerThread = 2048;
// Deriving one payee costs far more than settling one transaction.
constexpr qsizetype kMinMemosPerThread = 128;

// Distinct texts numbered in the order they were first added, in a flat
// open-addressing table over one buffer of their characters: a statement
// repeats few texts many times, and a look-up here reads one slot and a
// text among others, where a QHash walks its spans and nodes to a string
// anywhere in the transactions' memory.
class TTextIndex {
public:
  // The number of text; added tells whether it was new (it is added).
  qsizetype Add(QStringView text, bool *added = nullptr) {
    const size_t hash = qHash(text, QHashSeed::globalSeed());
    for (size_t i = hash & FMask;; i = (i + 1) & FMask) {
      TSlot &slot = FSlots[i];
      if (slot.Offset < 0) {
        const qsizetype number = static_cast<qsizetype>(FCount);
        slot = TSlot{hash, static_cast<qsizetype>(FChars.size()), text.size(), number};
        FChars.insert(FChars.end(), text.utf16(), text.utf16() + text.size());
        if (++FCount * 2 > FSlots.size())
          Grow();
        if (added)
          *added = true;
        return number;
      }
      if (slot.Hash == hash && QStringView(FChars.data() + slot.Offset, slot.Size) == text) {
        if (added)
          *added = false;
        return slot.Number;
      }
    }
  }

private:
  struct TSlot {
    size_t Hash = 0;
    qsizetype Offset = -1; // in FChars; -1 for a free slot
    qsizetype Size = 0;
    qsizetype Number = 0;
  };
  void Grow() {
    std::vector<TSlot> old(FSlots.size() * 2);
    old.swap(FSlots);
    FMask = FSlots.size() - 1;
    for (const TSlot &slot : old) {
      if (slot.Offset < 0)
        continue;
      size_t i = slot.Hash & FMask;
      while (FSlots[i].Offset >= 0)
        i = (i + 1) & FMask;
      FSlots[i] = slot;
    }
  }
  static constexpr size_t kInitialSlots = 256;
  std::vector<TSlot> FSlots = std::vector<TSlot>(kInitialSlots);
  size_t FMask = kInitialSlots - 1;
  size_t FCount = 0;
  std::vector<char16_t> FChars;
};

// A transaction whose payee is not derived from its memo.
constexpr qint32 kNotDerived = -1;

// SettlePayeeMemo for every transaction of a list, with each distinct memo's
// payee derived once and the work spread over the threads. Deriving a payee
// tests words for dates, and a date test adds to the conversion's day-month
// order evidence: each chunk of memos gathers its evidence apart, and the
// chunks' evidence joins the conversion's in memo order (the order of their
// first transactions), as one thread settling the list would add it; the
// rest touches only its own transaction or memo.
class TPayeeSettling {
public:
  TPayeeSettling(const QList<TParsedTransaction *> &transactions, const TPayeeMemoOptions &options)
      : FTransactions(transactions), FOptions(options),
        FMemoNumbers(static_cast<size_t>(transactions.size()), kNotDerived) {}

  void Run() {
    SettleMemos();
    NumberMemos();
    DerivePayees();
    SettlePayees();
  }

  // The number of the distinct memo transaction i's payee was derived from,
  // or kNotDerived.
  qint32 MemoNumber(qsizetype i) const { return FMemoNumbers[static_cast<size_t>(i)]; }
  // The payee derived from distinct memo n.
  const QString &Derived(qint32 n) const { return FPayees[static_cast<size_t>(n)]; }
  qsizetype MemoCount() const { return static_cast<qsizetype>(FPayees.size()); }

private:
  // Memo, and Payee where no memo is needed for it; the transactions whose
  // payee is to be derived are marked with 0.
  void SettleMemos() {
    ForEachChunk(FTransactions.size(), kMinTransactionsPerThread,
                 [&](qsizetype begin, qsizetype end) {
                   for (qsizetype i = begin; i < end; ++i) {
                     if (begin == 0)
                       TProgress::Tick(i, 2 * end);
                     TParsedTransaction *t = FTransactions.at(i);
                     if (t && SettleMemo(*t, FOptions))
                       FMemoNumbers[static_cast<size_t>(i)] = 0;
                   }
                 });
  }

  // Numbers the distinct memos to derive from in the order of their first
  // transaction.
  void NumberMemos() {
    TTextIndex index;
    for (qsizetype i = 0; i < FTransactions.size(); ++i) {
      qint32 &number = FMemoNumbers[static_cast<size_t>(i)];
      if (number == kNotDerived)
        continue;
      const QString &memo = FTransactions.at(i)->Memo();
      bool added = false;
      number = static_cast<qint32>(index.Add(memo, &added));
      if (added)
        FMemos.push_back(memo);
    }
  }

  void DerivePayees() {
    const qsizetype count = static_cast<qsizetype>(FMemos.size());
    FPayees.resize(FMemos.size());
    // Nothing changes the conversion's date state while the chunks copy it.
    TDateState &dates = BoundDateState();
    std::mutex lock;
    std::vector<std::pair<qsizetype, TDateState>> evidence;
    ForEachChunk(count, kMinMemosPerThread, [&](qsizetype begin, qsizetype end) {
      TDateState chunk = dates.WithoutEvidence();
      {
        TConversionParts parts = BoundParts();
        parts.Dates = &chunk;
        const TPartsBinding binding(parts);
        for (qsizetype n = begin; n < end; ++n)
          FPayees[static_cast<size_t>(n)] = PayeeFromMemo(FMemos[static_cast<size_t>(n)]);
      }
      const std::lock_guard<std::mutex> hold(lock);
      evidence.emplace_back(begin, std::move(chunk));
    });
    std::sort(evidence.begin(), evidence.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &e : evidence)
      dates.MergeEvidence(e.second);
  }

  void SettlePayees() {
    const qsizetype total = FTransactions.size();
    ForEachChunk(total, kMinTransactionsPerThread, [&](qsizetype begin, qsizetype end) {
      for (qsizetype i = begin; i < end; ++i) {
        if (begin == 0)
          TProgress::Tick(end + i, 2 * end);
        TParsedTransaction *t = FTransactions.at(i);
        if (!t)
          continue;
        const qint32 number = MemoNumber(i);
        SettleRest(*t, FOptions, number == kNotDerived ? nullptr : &Derived(number));
      }
    });
  }

  const QList<TParsedTransaction *> &FTransactions;
  const TPayeeMemoOptions &FOptions;
  std::vector<qint32> FMemoNumbers;
  std::vector<QString> FMemos;
  std::vector<QString> FPayees;
};

// The three tables' rules, compiled once for a whole list.
struct TCompiledRenameTables {
  TCompiledMappingRules Payee;
  TCompiledMappingRules PayeeCategory;
  TCompiledMappingRules Category;
  explicit TCompiledRenameTables(const TRenameTables &tables)
      : Payee(CompileMappingRules(tables.Payee)),
        PayeeCategory(CompileMappingRules(tables.PayeeCategory)),
        Category(CompileMappingRules(tables.Category)) {}
};

void ApplyCompiledRenameRules(TParsedTransaction &t, const TCompiledRenameTables &rules) {
  SetMappedPayee(t, ApplyMappingRule(t.Payee(), rules.Payee, t.Payee(), false));
  const QString c = ApplyMappingRule(t.Payee(), rules.PayeeCategory, t.RawJustCategory(), true);
  t.SetMappedCategory(ApplyMappingRule(t.RawJustCategory(), rules.Category, c, true));
  const int parts = t.SplitCount();
  for (int i = 0; i < parts; ++i) {
    TParsedTransaction *s = t.SplitAt(i);
    if (s)
      s->SetMappedCategory(
          ApplyMappingRule(s->RawJustCategory(), rules.Category, s->RawJustCategory(), true));
  }
}

} // namespace

void ApplyPayeeMemoOptions(TParsedTransaction &t, const TPayeeMemoOptions &options) {
  SettlePayeeMemo(t, options);
}

void SettlePayeesAndMemos(const QList<TParsedTransaction *> &transactions,
                          const TPayeeMemoOptions &options) {
  TPayeeSettling(transactions, options).Run();
}

void RebuildTransactions(const QList<TParsedTransaction *> &transactions,
                         const TPayeeMemoOptions &options, const TRenameTables &activeRules,
                         bool settlePayees, bool checkAll) {
  if (settlePayees)
    SettlePayeesAndMemos(transactions, options);
  // The rename rules read nothing but the transaction and the compiled
  // tables: they run on every core.
  const TCompiledRenameTables rules(activeRules);
  ForEachChunk(transactions.size(), kMinTransactionsPerThread, [&](qsizetype begin, qsizetype end) {
    for (qsizetype i = begin; i < end; ++i) {
      // The calling thread's chunk shows the progress.
      if (begin == 0)
        TProgress::Tick(i, end);
      TParsedTransaction *t = transactions.at(i);
      if (!t)
        continue;
      ApplyCompiledRenameRules(*t, rules);
      if (checkAll)
        t->SetSelected(true);
    }
  });
}

QStringList ActiveMappingRules(const QStringList &table) {
  QStringList rules;
  for (const QString &line : table)
    if (IsCompleteRule(line))
      rules.append(line);
  return rules;
}

void ApplyRenameRules(TParsedTransaction &t, const TRenameTables &activeRules) {
  ApplyCompiledRenameRules(t, TCompiledRenameTables(activeRules));
}

void MappingCleanup(QStringList &table) {
  table.removeIf([](const QString &line) {
    const qsizetype eq = MappingRuleSeparator(line);
    return eq <= 0 || eq + 1 >= line.size();
  });
}

namespace {

// a.compare(b, Qt::CaseInsensitive) without its per-character table look-up
// while both texts are plain ASCII, which payee names mostly are; from the
// first other character on, Qt compares the rest.
int CompareIgnoringCase(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = a[i].unicode();
    char16_t y = b[i].unicode();
    if (x >= 0x80 || y >= 0x80)
      return a.mid(i).compare(b.mid(i), Qt::CaseInsensitive);
    if (x == y)
      continue;
    if (x >= u'A' && x <= u'Z')
      x += u'a' - u'A';
    if (y >= u'A' && y <= u'Z')
      y += u'a' - u'A';
    if (x != y)
      return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// A text and its case-folded key.
struct TKeyedText {
  QString Text;
  QString Key;
};

// The texts of many transactions, distinct without regard to case, each in
// the first spelling seen. Only a spelling not seen before is case-folded.
class TDistinctTexts {
public:
  void Insert(const QString &text) {
    bool added = false;
    FSpellings.Add(text, &added);
    if (!added)
      return;
    QString key = CaseKey(text);
    if (FKeys.contains(key))
      return;
    FKeys.insert(key);
    FTexts.append(TKeyedText{text, std::move(key)});
  }

  // The texts ignoring case, then by their code units.
  QList<TKeyedText> Sorted() {
    QList<TKeyedText> list = std::move(FTexts);
    FTexts.clear();
    std::sort(list.begin(), list.end(), [](const TKeyedText &a, const TKeyedText &b) {
      const int c = CompareIgnoringCase(a.Text, b.Text);
      return c != 0 ? c < 0 : a.Text < b.Text;
    });
    return list;
  }

private:
  // Exact spellings seen so far.
  TTextIndex FSpellings;
  QSet<QString> FKeys;
  QList<TKeyedText> FTexts;
};

// Appends a row "name=" to each table for every name whose key the table
// lacks. The names are distinct by key already.
void AppendMissingKeys(const QList<QStringList *> &tables, const QList<TKeyedText> &names) {
  QList<QSet<QString>> keys;
  for (const QStringList *table : tables) {
    QSet<QString> &k = keys.emplace_back();
    k.reserve(table->size());
    for (const QString &line : *table)
      k.insert(CaseKey(MappingKey(line)));
  }
  for (const TKeyedText &name : names) {
    // One row text, shared by the tables.
    QString row;
    for (qsizetype i = 0; i < tables.size(); ++i) {
      if (keys.at(i).contains(name.Key))
        continue;
      if (row.isNull())
        row = MappingLine(name.Text, QString());
      tables.at(i)->append(row);
    }
  }
}

} // namespace

void FillPayeeCategoryMapping(const QList<TParsedTransaction *> &transactions,
                              const TPayeeMemoOptions &options, TRenameTables &tables) {
  MappingCleanup(tables.Category);
  MappingCleanup(tables.PayeeCategory);
  MappingCleanup(tables.Payee);
  TPayeeSettling settling(transactions, options);
  settling.Run();
  // The first spellings in the order of the transactions. A payee derived
  // from a memo met before is that memo's payee again: its spelling is known.
  TDistinctTexts payees;
  TDistinctTexts categories;
  std::vector<bool> memoSeen(static_cast<size_t>(settling.MemoCount()), false);
  for (qsizetype i = 0; i < transactions.size(); ++i) {
    const TParsedTransaction *t = transactions.at(i);
    if (!t)
      continue;
    const qint32 number = settling.MemoNumber(i);
    const bool known = number != kNotDerived && memoSeen[static_cast<size_t>(number)] &&
                       !settling.Derived(number).isEmpty();
    if (number != kNotDerived)
      memoSeen[static_cast<size_t>(number)] = true;
    if (!known && !t->Payee().isEmpty())
      payees.Insert(t->Payee());
    if (!t->RawJustCategory().isEmpty())
      categories.Insert(t->RawJustCategory());
  }
  AppendMissingKeys({&tables.PayeeCategory, &tables.Payee}, payees.Sorted());
  AppendMissingKeys({&tables.Category}, categories.Sorted());
}

// --- Account mapping -------------------------------------------------------

void TAccountMapping::Clear() {
  FGroups.clear();
  FIndexByAccount.clear();
  FInputOf.clear();
  FFileAccounts.clear();
  FUnnamedFiles = 0;
}

namespace {

const QLatin1String kIdByLabel("ID:");
const QLatin1String kTypeByLabel("TYPE:");
const QLatin1String kIdByFile("IDFILE:");
const QLatin1String kTypeByFile("TYPEFILE:");

// The key of a choice remembered for an account label or a file name. They
// come from the statement or the disk: "%" escapes "=" and itself, as
// settings stored by earlier versions have it.
QString ChoiceKey(QLatin1String prefix, const QString &label) {
  QString key = label;
  key.replace(QLatin1Char('%'), QLatin1String("%25"));
  key.replace(QLatin1Char('='), QLatin1String("%3D"));
  return prefix + key;
}

// True when the statement's cells name the account (number, name or type):
// its label is the statement's own.
bool NamedByStatement(const TParsedAccount *a) {
  return !a->AccountName().isEmpty() || !a->AccountID().isEmpty() || !a->AccountRawType().isEmpty();
}

} // namespace

int TAccountMapping::IndexOf(const TParsedAccount *a) const {
  return FIndexByAccount.value(a, -1);
}

void TAccountMapping::SeparateFiles(const QList<TParsedTransaction *> &transactions) {
  // The account of each file, by the unnamed account and the input.
  QHash<QPair<const TParsedAccount *, int>, TParsedAccount *> own;
  for (TParsedTransaction *t : transactions) {
    if (!t || !t->Account() || NamedByStatement(t->Account()))
      continue;
    const QString name = InputNames.value(t->Source());
    if (name.isEmpty())
      continue;
    TParsedAccount *a = t->Account();
    const auto key = qMakePair(static_cast<const TParsedAccount *>(a), t->Source());
    TParsedAccount *target = own.value(key, nullptr);
    if (!target) {
      target = TParsedAccount::FindOrCreateAccount(name, a->Currency());
      if (target->AccountName() != name)
        target->SetAccountName(name);
      if (target->Currency() != a->Currency())
        target->SetCurrency(a->Currency());
      // A brokerage file's account stays an investment account.
      if (target->AccountType() == atNone)
        target->SetAccountType(a->AccountType());
      own.insert(key, target);
      FFileAccounts.insert(target, name);
    }
    t->SwitchAccount(target);
  }
}

void TAccountMapping::UpdateAccountMapping(const QList<TParsedTransaction *> &transactions,
                                           const TCSVConfig &profile) {
  if (OneAccountPerFile)
    SeparateFiles(transactions);
  FInputOf = FFileAccounts;
  // Rows of one account in several currencies stay in one account per
  // currency, each labelled with its code.
  TParsedAccount::SeparateCurrencies();
  // Accounts are few and transactions many: decide once per account where its
  // transactions belong.
  QHash<QString, TParsedAccount *> firstByLabel;
  QHash<TParsedAccount *, TParsedAccount *> target;
  QList<TParsedAccount *> order;
  // The inputs of the rows of accounts the statement does not name.
  QHash<const TParsedAccount *, QSet<int>> unnamedInputs;
  const TParsedAccount *lastUnnamed = nullptr;
  int lastInput = -2;
  qsizetype done = 0;
  for (TParsedTransaction *t : transactions) {
    TProgress::Tick(done++, transactions.size());
    if (!t || !t->Account())
      continue;
    TParsedAccount *a = t->Account();
    auto it = target.constFind(a);
    if (it == target.cend()) {
      const QString key = CaseKey(a->AccountLabel());
      TParsedAccount *first = firstByLabel.value(key, nullptr);
      if (!first) {
        firstByLabel.insert(key, a);
        order.append(a);
        first = a;
      }
      it = target.insert(a, first);
      // Rows that state no currency join the account of the one currency
      // that rows of the same label state.
      if (first != a && first->Currency().isEmpty() && !a->Currency().isEmpty())
        first->SetCurrency(a->Currency());
    }
    if (it.value() != a)
      t->SwitchAccount(it.value());
    const TParsedAccount *account = it.value();
    if ((account != lastUnnamed || t->Source() != lastInput) && !NamedByStatement(account)) {
      unnamedInputs[account].insert(t->Source());
      lastUnnamed = account;
      lastInput = t->Source();
    }
  }
  QSet<int> files;
  for (auto u = unnamedInputs.cbegin(); u != unnamedInputs.cend(); ++u) {
    QSet<QString> names;
    bool other = false;
    for (const int input : u.value()) {
      const QString name = InputNames.value(input);
      if (name.isEmpty())
        other = true;
      else {
        names.insert(name);
        files.insert(input);
      }
    }
    if (names.size() == 1 && !other && !FInputOf.contains(u.key()))
      FInputOf.insert(u.key(), *names.cbegin());
  }
  FUnnamedFiles = static_cast<int>(files.size());
  for (TParsedAccount *a : order)
    AddAccountMapping(a, profile);
}

int TAccountMapping::AddAccountMapping(TParsedAccount *a, const TCSVConfig &profile) {
  if (!a)
    return -1;
  const int existing = IndexOf(a);
  if (existing >= 0)
    return existing;
  const int n = static_cast<int>(FGroups.size());
  TMappedAccount g;
  g.Account = a;
  g.Caption = a->AccountLabel();
  g.DefaultID = QString::number(1000001 + n);
  TOFXParser::FillAccountTypes(g.TypeItems);
  // A choice is remembered for the label the statement gives the account,
  // else for the one file its rows come from; an account of several files
  // or of pasted text has nothing to remember it by.
  if (const auto file = FInputOf.constFind(a); file != FInputOf.cend()) {
    g.RememberFor = file.value();
    g.RememberForFile = true;
  } else if (NamedByStatement(a)) {
    g.RememberFor = g.Caption;
  }
  const QLatin1String idPrefix = g.RememberForFile ? kIdByFile : kIdByLabel;
  const QLatin1String typePrefix = g.RememberForFile ? kTypeByFile : kTypeByLabel;

  auto findItem = [&g](const QString &s) {
    for (const QString &item : g.TypeItems) {
      if (item.compare(Trim(s), Qt::CaseInsensitive) == 0)
        return item;
    }
    return QString();
  };
  QString type = findItem(TOFXParser::OFXAccountType(a->AccountRawType()));
  // A brokerage statement whose rows state no account type is an investment
  // account (the import marks it so).
  if (a->AccountType() == atInvestment &&
      TParsedAccount::GetAccountType(a->AccountRawType()) == atNone)
    type = findItem(TOFXParser::OFXAccountTypeOfKind(atInvestment));
  if (type.isEmpty())
    type = g.TypeItems.value(0);
  if (!g.RememberFor.isEmpty()) {
    const QString remembered =
        findItem(FindMappingValue(MemorizedAccountMapping, ChoiceKey(typePrefix, g.RememberFor)));
    if (!remembered.isEmpty())
      type = remembered;
  }
  if (!profile.OutputAccountOFXType.isEmpty()) {
    const QString fromProfile = findItem(profile.OutputAccountOFXType);
    if (!fromProfile.isEmpty())
      type = fromProfile;
  }
  g.AccountType = type;
  a->SetTargetAccountRawType(type);

  QString id = a->AccountID();
  if (!id.isEmpty())
    g.IdOrigin = TAccountIdOrigin::Statement;
  // The currencies of one statement account share its number (the writer
  // adds each one's code).
  if (a->SeparateCurrency()) {
    const QString base = CaseKey(a->BaseLabel());
    for (const TMappedAccount &other : std::as_const(FGroups))
      if (other.Account && other.Account->SeparateCurrency() &&
          CaseKey(other.Account->BaseLabel()) == base) {
        g.DefaultID = other.DefaultID;
        if (id.isEmpty()) {
          id = other.AccountID;
          g.IdOrigin = other.IdOrigin;
        }
        break;
      }
  }
  if (!g.RememberFor.isEmpty()) {
    const QString remembered =
        Trim(FindMappingValue(MemorizedAccountMapping, ChoiceKey(idPrefix, g.RememberFor)));
    if (!remembered.isEmpty()) {
      id = remembered;
      g.IdOrigin = TAccountIdOrigin::Remembered;
    }
  }
  if (!profile.OutputAccountID.isEmpty()) {
    id = profile.OutputAccountID;
    g.IdOrigin = TAccountIdOrigin::Profile;
  }
  g.AccountID = id;
  a->SetTargetAccountID(id.isEmpty() ? g.DefaultID : id);

  FIndexByAccount.insert(a, n);
  FGroups.append(g);
  return n;
}

QString TAccountMapping::MappingAccountChange(int n, const QString &text) {
  if (n < 0 || n >= FGroups.size())
    return QString();
  const QString id = Trim(text);
  // The command line's --account-id takes the same numbers.
  if (!id.isEmpty() && TOFXParser::GivenAccountNumber(id).isEmpty())
    return FormatText(MainText(10761, QStringLiteral("\"%s\" is no account number: type 1 to 22 "
                                                     "letters or digits (spaces and hyphens "
                                                     "are left out).")),
                      id);
  TMappedAccount &g = FGroups[n];
  g.AccountID = id;
  g.IdOrigin = id.isEmpty() ? TAccountIdOrigin::None : TAccountIdOrigin::Typed;
  if (g.Account)
    g.Account->SetTargetAccountID(id.isEmpty() ? g.DefaultID : id);
  if (!g.RememberFor.isEmpty())
    SetMappingValue(MemorizedAccountMapping,
                    ChoiceKey(g.RememberForFile ? kIdByFile : kIdByLabel, g.RememberFor), id);
  return QString();
}

void TAccountMapping::MappingAccountTypeChange(int n, const QString &text) {
  if (n < 0 || n >= FGroups.size())
    return;
  TMappedAccount &g = FGroups[n];
  const QString entry = Trim(text);
  g.AccountType = entry;
  if (g.Account)
    g.Account->SetTargetAccountRawType(entry);
  if (!g.RememberFor.isEmpty())
    SetMappingValue(MemorizedAccountMapping,
                    ChoiceKey(g.RememberForFile ? kTypeByFile : kTypeByLabel, g.RememberFor),
                    entry);
}

QString TAccountMapping::OriginText(int n) const {
  if (n < 0 || n >= FGroups.size())
    return QString();
  const TMappedAccount &g = FGroups.at(n);
  switch (g.IdOrigin) {
  case TAccountIdOrigin::None:
    return QString();
  case TAccountIdOrigin::Statement:
    return MainText(10762, QStringLiteral("from the statement"));
  case TAccountIdOrigin::Profile:
    return MainText(10763, QStringLiteral("from the profile"));
  case TAccountIdOrigin::Remembered:
    return FormatText(g.RememberForFile
                          ? MainText(10764, QStringLiteral("remembered for the file %s"))
                          : MainText(10765, QStringLiteral("remembered for the account %s")),
                      g.RememberFor);
  case TAccountIdOrigin::Typed:
    return g.RememberFor.isEmpty()
               ? MainText(10767, QStringLiteral("typed, for this time only"))
               : FormatText(MainText(10766, QStringLiteral("typed, remembered for %s")),
                            g.RememberFor);
  }
  return QString();
}

QString TAccountMapping::HintText(int n) const {
  if (n < 0 || n >= FGroups.size())
    return QString();
  const TMappedAccount &g = FGroups.at(n);
  if (g.RememberFor.isEmpty())
    return FormatText(MainText(10769, QStringLiteral("Left empty, %s is written. A number typed "
                                                     "here is not remembered: the account's "
                                                     "rows come from no single file.")),
                      g.DefaultID);
  return FormatText(
      FormatText(MainText(10768, QStringLiteral("Type the account number (1 to 22 letters or "
                                                "digits); it is remembered for %s only. Left "
                                                "empty, %s is written.")),
                 g.RememberFor),
      g.DefaultID);
}

void TAccountMapping::MemorizeAccountMapping() {
  for (const TMappedAccount &g : FGroups) {
    if (!g.Account)
      continue;
    const QString id = g.Account->TargetAccountID();
    if (id.isEmpty() || id == g.Account->AccountID() || MemorizedAccounts.contains(id))
      continue;
    MemorizedAccounts.prepend(id);
  }
  while (MemorizedAccounts.size() > kMaxMemorizedAccounts)
    MemorizedAccounts.removeLast();
}
