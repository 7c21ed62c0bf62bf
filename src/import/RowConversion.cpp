// Row conversion: cells of one body row become one transaction.
#include "import/RowConversion.h"

#include "infra/StrUtils.h"
#include "infra/Types.h"
#include "model/ParsedTransaction.h"
#include "recognition/AmountHelper.h"
#include "recognition/Currencies.h"
#include "recognition/DateHelper.h"
#include "recognition/ParserCommons.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

using TColumn = TCSVRowLayout::TColumn;

// Position of the column named by a config field: -1 when the field is
// empty, -2 when no column has that name.
TColumn ResolveColumn(const QString &field, const QStringList &names) {
  TColumn c;
  if (field.isEmpty())
    return c;
  const int i = FindColumnIndex(field, names);
  c.Index = i >= 0 ? i : -2;
  return c;
}

// The trimmed cell of a resolved column; empty for an unset or missing one.
QString Cell(TColumn column, const QStringList &cells) {
  if (column.Index < 0 || column.Index >= cells.size())
    return QString();
  return Trim(cells.at(column.Index));
}

// The cell as an amount with letters dropped; false when it does not parse.
bool ParseAmount(const QString &cell, double &d) {
  double v = 0;
  if (!TAmountHelper::TryConvertAmount(cell, v, false))
    return false;
  d = v;
  return true;
}

// True when s reads as a decimal integer (optional sign, digits).
bool IsDecimalInteger(const QString &s, int *value = nullptr) {
  bool ok = false;
  const int v = s.toInt(&ok, 10);
  if (ok && value)
    *value = v;
  return ok;
}

} // namespace

int DebitCreditMark(const QString &cell) {
  static const QString kDebitWords = QStringLiteral(
      ",DIRECT DEBIT,DEBIT,DR,DB,D,0,AF,D\u017DBITO,D_BITO,DBITO,D\u00C9BITO,CHK,CHECK,POS,S,WN,");
  static const QString kCreditWords = QStringLiteral(
      ",CREDIT,CR,KREDIT,C,1,BIJ,CR\u017DDITO,CR_DITO,CRDITO,CR\u00C9DITO,DEP,K,H,MA,");
  // Marks of exports in scripts without letter case or beyond ASCII:
  // Russian and Ukrainian debit/credit, Chinese expense/income and
  // debit/credit, Japanese withdrawal/deposit.
  static const QString kDebitMarks =
      QStringLiteral(",\u0414\u0415\u0411\u0415\u0422,\u0420\u0410\u0421\u0425\u041E\u0414,"
                     "\u652F\u51FA,\u652F,\u501F,\u51FA\u91D1,");
  static const QString kCreditMarks =
      QStringLiteral(",\u041A\u0420\u0415\u0414\u0418\u0422,\u041F\u0420\u0418\u0425\u041E\u0414,"
                     "\u6536\u5165,\u6536,\u8D37,\u5165\u91D1,");
  const QString u = AsciiUpper(Trim(cell));
  const QString probe = QLatin1Char(',') + u + QLatin1Char(',');
  if (kDebitWords.contains(probe))
    return 1;
  if (kCreditWords.contains(probe))
    return 2;
  const QString full = QLatin1Char(',') + u.toUpper() + QLatin1Char(',');
  if (kDebitMarks.contains(full))
    return 1;
  if (kCreditMarks.contains(full))
    return 2;
  return 0;
}

bool IsNeutralMark(QStringView cell) {
  const QStringView t = cell.trimmed();
  if (t.isEmpty() || t.size() > 8)
    return false;
  return t == u"\u4E0D\u8BA1\u6536\u652F" || t == u"\u4E0D\u8A08\u6536\u652F" ||
         t.compare(u"neutral", Qt::CaseInsensitive) == 0;
}

int AmountCellMarker(QStringView cell) {
  const QStringView t = cell.trimmed();
  const qsizetype n = t.size();
  if (n < 3)
    return 0;
  const auto kind = [](QChar a, QChar b) {
    const char16_t x = a.unicode() | 0x20, y = b.unicode() | 0x20;
    if (x == u'd' && (y == u'r' || y == u'b'))
      return 1;
    if (x == u'c' && y == u'r')
      return 2;
    return 0;
  };
  const auto beside = [](QChar c) { return c.isDigit() || c == u' ' || c == u'.' || c == u'-'; };
  if (const int k = kind(t[n - 2], t[n - 1]); k != 0 && beside(t[n - 3]))
    return k;
  if (const int k = kind(t[0], t[1]); k != 0 && beside(t[2]))
    return k;
  return 0;
}

TAmountNotation AmountCellNotation(QStringView cell, double &digits) {
  digits = 0;
  qsizetype b = 0, e = cell.size();
  while (b < e && !cell[b].isDigit())
    ++b;
  while (e > b && !cell[e - 1].isDigit())
    --e;
  if (b == e)
    return TAmountNotation::Unknown;
  int dots = 0, commas = 0, digitCount = 0;
  qsizetype last = -1;
  for (qsizetype i = b; i < e; ++i) {
    const QChar c = cell[i];
    if (c >= u'0' && c <= u'9') {
      digits = digits * 10 + (c.unicode() - u'0');
      ++digitCount;
    } else if (c == u'.' || c == u',') {
      (c == u'.' ? dots : commas) += 1;
      last = i;
    } else if (c != u' ' && c != u'\'' && c != QChar(0x00A0)) {
      return TAmountNotation::Unknown;
    }
  }
  if (digitCount > 15 || last < 0)
    return TAmountNotation::Unknown;
  const qsizetype after = e - last - 1;
  if (dots > 0 && commas > 0)
    return cell[last] == u',' ? TAmountNotation::DecimalComma : TAmountNotation::DecimalPoint;
  if (commas == 1)
    return after <= 2 ? TAmountNotation::DecimalComma : TAmountNotation::Unknown;
  if (commas > 1)
    return after == 3 ? TAmountNotation::DecimalPoint : TAmountNotation::Unknown;
  if (dots > 1)
    return after == 3 ? TAmountNotation::DecimalComma : TAmountNotation::Unknown;
  const qsizetype before = last - b;
  return after == 3 && before <= 3 ? TAmountNotation::DotBeforeThree
                                   : TAmountNotation::DecimalPoint;
}

namespace {

// The transaction type an indicator cell sets: 1 for a debit, 2 for a
// credit, 0 for none.
int IndicatorType(const QString &cell) {
  const int mark = DebitCreditMark(cell);
  int code = 0;
  if (mark == 1)
    return 1;
  if (mark == 0 && IsDecimalInteger(AsciiUpper(cell), &code) && code >= 400)
    return 1; // bank transaction codes 400 and up are debits
  return mark == 2 ? 2 : 0;
}

// Reads a debit/credit indicator cell: indicator words and marks and bank
// transaction codes set the transaction type; the cell is kept as the
// transaction's type text. The type depends on the cell alone, and rows
// repeat the same few marks, so the types of the last few cells are kept.
void ApplyIndicator(const QString &cell, TParsedTransaction &t) {
  t.SetTransType(cell);
  constexpr int kKept = 8;
  thread_local struct {
    std::array<QString, kKept> Cells;
    std::array<int, kKept> Types{};
    int Count = 0;
    int Next = 0;
  } kept;
  int type = -1;
  for (int i = 0; i < kept.Count && type < 0; ++i)
    if (kept.Cells[i] == cell)
      type = kept.Types[i];
  if (type < 0) {
    type = IndicatorType(cell);
    kept.Cells[kept.Next] = cell;
    kept.Types[kept.Next] = type;
    kept.Next = (kept.Next + 1) % kKept;
    kept.Count = std::min(kept.Count + 1, kKept);
  }
  if (type != 0)
    t.SetTransactionType(type);
}

// The check number written in a text. Every check word the search looks for
// begins with "CHE", "CHQ" or "CHK", and the search only ever puts spaces in
// place of what it removes, so an ASCII text without one of these (in any
// letter case) holds no check number: the search is passed over and its
// empty answer given.
QString CheckNumberIn(const QString &text) {
  const QChar *p = text.constData();
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = p[i].unicode();
    if (u >= 128)
      return ExtractCheckNumber(text);
    if ((u | 0x20) == u'c' && i + 2 < n && (p[i + 1].unicode() | 0x20) == u'h') {
      const char16_t third = p[i + 2].unicode() | 0x20;
      if (third == u'e' || third == u'q' || third == u'k')
        return ExtractCheckNumber(text);
    }
  }
  return QString();
}

// Applies the sign rules of a one-column amount: a debit indicator makes it
// negative, and with forceCredit a credit indicator makes it positive.
void StoreSignedAmount(double d, bool forceCredit, TParsedTransaction &t) {
  if (t.TransactionType() == 1)
    d = -std::fabs(d);
  else if (forceCredit && t.TransactionType() == 2)
    d = std::fabs(d);
  if (d < 0)
    t.SetAmountOut(-d);
  else
    t.SetAmountIn(d);
}

// Investment details the file leaves implicit: the security named in the
// memo, the action from the type text or the sign, and unsigned figures.
void GuessInvestmentDetails(TParsedTransaction &t) {
  if (t.SecurityName().isEmpty() && !t.RawMemo().isEmpty()) {
    static const QString kMarkers[] = {QStringLiteral(" WASH SALE "), QStringLiteral(" SPONS ADR "),
                                       QStringLiteral(" CL A ")};
    QString text = FullUpper(t.RawMemo());
    for (const QString &marker : kMarkers) {
      const qsizetype at = text.indexOf(marker);
      if (at >= 0)
        text.replace(at, marker.size(), QLatin1Char('@'));
    }
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at >= 0)
      t.SetSecurityName(Trim(text.left(at)));
  }

  if (t.InvestmentAction().isEmpty()) {
    static const QString kActionWords = QStringLiteral("BUY,SELL,PURCHASE,SALE,");
    if (kActionWords.contains(AsciiUpper(t.TransType()) + QLatin1Char(',')))
      t.SetInvestmentAction(t.TransType());
  }

  const QString &action = t.InvestmentAction();
  if (action.compare(QLatin1String("SALE"), Qt::CaseInsensitive) == 0 ||
      action.compare(QLatin1String("SOLD"), Qt::CaseInsensitive) == 0)
    t.SetInvestmentAction(QStringLiteral("SELL"));
  else if (action.compare(QLatin1String("PURCHASE"), Qt::CaseInsensitive) == 0 ||
           action.compare(QLatin1String("BOUGHT"), Qt::CaseInsensitive) == 0)
    t.SetInvestmentAction(QStringLiteral("BUY"));

  if (!t.SecurityName().isEmpty() && t.InvestmentAction().isEmpty()) {
    if (t.Amount() > 0)
      t.SetInvestmentAction(QStringLiteral("BUY"));
    else if (t.Amount() < 0)
      t.SetInvestmentAction(QStringLiteral("SELL"));
  }

  t.SetQuantity(std::fabs(t.Quantity()));
  t.SetPrice(std::fabs(t.Price()));
}

// The account type of a text; rows of one account ask for the same texts
// over and over, so each call site keeps its last answer.
struct TAccountTypeMemo {
  QString Text;
  quint8 Type = 0;
  quint8 Get(const QString &text) {
    if (text != Text || text.isEmpty()) {
      Type = TParsedAccount::GetAccountType(text);
      Text = text;
    }
    return Type;
  }
};

// The layout of the last table converted through the name-based entry point.
struct TLayoutCache {
  std::unique_ptr<TCSVRowLayout> Layout;
};

const TCSVRowLayout &CachedLayout(const QStringList &names, const TCSVConfig &config) {
  thread_local TLayoutCache cache;
  if (!cache.Layout || cache.Layout->Names() != names || !(cache.Layout->Config() == config))
    cache.Layout = std::make_unique<TCSVRowLayout>(names, config);
  return *cache.Layout;
}

} // namespace

int FindColumnIndex(const QString &name, const QStringList &names) {
  if (name.isEmpty())
    return -1;
  const qsizetype n = names.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

bool TryGetFieldValue(const QString &name, const QStringList &names, const QStringList &cells,
                      QString &value) {
  const int i = FindColumnIndex(name, names);
  if (i < 0) {
    value.clear();
    return false;
  }
  value = i < cells.size() ? Trim(cells.at(i)) : QString();
  return true;
}

QString GetFieldValue(const QString &name, const QStringList &names, const QStringList &cells) {
  QString value;
  TryGetFieldValue(name, names, cells, value);
  return value;
}

TCSVRowLayout::TCSVRowLayout(const QStringList &names, const TCSVConfig &config)
    : FNames(names), FConfig(config) {
  const TCSVConfig &c = FConfig;
  Date = ResolveColumn(c.DateField, names);
  Memo = ResolveColumn(c.MemoField, names);
  Check = ResolveColumn(c.CheckField, names);
  Amount = ResolveColumn(c.AmountField, names);
  AmountIn = ResolveColumn(c.AmountInField, names);
  AmountOut = ResolveColumn(c.AmountOutField, names);
  Reference = ResolveColumn(c.ReferenceField, names);
  Reference2 = ResolveColumn(c.Reference2Field, names);
  Account = ResolveColumn(c.AccountField, names);
  AccountID = ResolveColumn(c.AccountIDField, names);
  AccountType = ResolveColumn(c.AccountTypeField, names);
  Address = ResolveColumn(c.AddressField, names);
  Category = ResolveColumn(c.CategoryField, names);
  Tag = ResolveColumn(c.TagField, names);
  Class = ResolveColumn(c.ClassField, names);
  IIFType = ResolveColumn(c.IIFTypeField, names);
  Cleared = ResolveColumn(c.ClearedField, names);
  Reimbursed = ResolveColumn(c.ReimbursedField, names);
  InvestmentAction = ResolveColumn(c.InvestmentActionField, names);
  SecurityName = ResolveColumn(c.SecurityNameField, names);
  Price = ResolveColumn(c.PriceField, names);
  Quantity = ResolveColumn(c.QuantityField, names);
  Commission = ResolveColumn(c.CommissionField, names);
  AmountTransferred = ResolveColumn(c.AmountTransferredField, names);
  Currency = ResolveColumn(c.CurrencyField, names);
  BankID = ResolveColumn(c.BankIDField, names);
  ColumnType = ResolveColumn(c.ColumnTypeField, names);
  Balance = ResolveColumn(c.BalanceField, names);
  Name = ResolveColumn(c.NameField, names);
  ParentClass = ResolveColumn(c.ParentClassField, names);
  InvItem = ResolveColumn(c.InvItemFIeld, names);
  Ticker = ResolveColumn(c.TickerField, names);

  if (!c.AmountField.isEmpty())
    AmountCase = TAmountCase::Signed;
  else if (c.AmountInField == c.AmountOutField)
    AmountCase = TAmountCase::OneColumn;
  else
    AmountCase = TAmountCase::SeparateColumns;
  // "Amount (EUR)", "Bedrag in euro's": the heading names the currency of
  // amounts that carry none.
  if (!Currency.IsSet()) {
    const auto headingOf = [&names](TColumn column) {
      return column.Index >= 0 && column.Index < names.size()
                 ? CurrencyInHeading(names.at(column.Index))
                 : QString();
    };
    HeadingCurrency = AmountCase == TAmountCase::Signed ? headingOf(Amount) : headingOf(AmountIn);
    if (HeadingCurrency.isEmpty() && AmountCase == TAmountCase::SeparateColumns)
      HeadingCurrency = headingOf(AmountOut);
  }

  // Description1, Description2, ... make one memo; generated names such as
  // Field1 never pull in their neighbours.
  const QString &memoName = c.MemoField;
  if (memoName.endsWith(QLatin1Char('1')) && !memoName.startsWith(QLatin1String("Field"))) {
    const QString base = memoName.left(memoName.size() - 1);
    // A name can appear at most once per column, so the chain is bounded by
    // the number of columns.
    for (qsizetype n = 2; n <= names.size() + 1; ++n) {
      const int i = FindColumnIndex(base + QString::number(n), names);
      if (i < 0)
        break;
      MemoContinuation.push_back(i);
    }
  }

  // The arrays should hold SplitCount entries; never read past a shorter one.
  const qsizetype splitCount = qMin<qsizetype>(qMax(c.SplitCount, 0), c.SplitFields.size());
  for (qsizetype i = 0; i < splitCount; ++i) {
    const QString &amountName = c.SplitFields.at(i);
    if (amountName.isEmpty())
      continue;
    TSplit s;
    s.AmountColumn = ResolveColumn(amountName, names);
    s.CategoryColumn = ResolveColumn(c.SplitCategoryFields.value(i), names);
    s.AmountName = Trim(amountName);
    Splits.push_back(s);
  }
}

bool ParseCSVRow(int rowIndex, const QStringList &names, const QStringList &cells,
                 TParsedTransaction &trans, const QString &label, const TCSVConfig &config) {
  Q_UNUSED(rowIndex);
  Q_UNUSED(label);
  return ParseCSVRow(CachedLayout(names, config), cells, trans);
}

namespace {

// The stages of a row's conversion, in the order they run: later stages
// read what earlier ones stored (a check number found in its own column
// wins over one written in the payee or memo, splits take the sign of the
// amount, investment guesses look at type, memo and amount).

// The date, or today when the table has no date column.
void ReadDate(const TCSVRowLayout &layout, const QStringList &cells, TParsedTransaction &t) {
  if (layout.Date.IsSet()) {
    t.SetRawDate(Cell(layout.Date, cells));
    TDateTime d = 0;
    if (TDateHelper::ConvertDate(t.RawDate(), d, layout.Config().CDateFormat, 0))
      t.SetDate(d);
  } else {
    t.SetDate(EncodeDate(QDate::currentDate()));
  }
}

void ReadIndicator(const TCSVRowLayout &layout, const QStringList &cells, TParsedTransaction &t) {
  if (!layout.ColumnType.IsSet())
    return;
  const QString cell = Cell(layout.ColumnType, cells);
  if (!cell.isEmpty())
    ApplyIndicator(cell, t);
}

// The check number of its own column: quotes dropped, the number taken out
// of a longer text when there is one, "0" meaning none.
void ReadCheckNumber(const TCSVRowLayout &layout, const QStringList &cells, TParsedTransaction &t) {
  if (!layout.Check.IsSet())
    return;
  QString cell = Cell(layout.Check, cells);
  if (cell.isEmpty() || cell == QLatin1String("0"))
    return;
  cell.remove(QLatin1Char('\''));
  cell.remove(QLatin1Char('"'));
  const QString number = CheckNumberIn(cell);
  t.SetCheckNum(number.isEmpty() ? cell : number);
}

void ReadReferences(const TCSVRowLayout &layout, const QStringList &cells, TParsedTransaction &t) {
  if (layout.Reference.IsSet()) {
    const QString cell = Cell(layout.Reference, cells);
    if (!cell.isEmpty())
      t.SetReference(cell);
  }
  if (layout.Reference2.IsSet()) {
    const QString cell = Cell(layout.Reference2, cells);
    if (!cell.isEmpty())
      t.SetReference2(cell);
  }
}

// The amount from separate money-in and money-out columns (their signs
// ignored), from one column for both, or from a signed amount column; the
// indicator read before decides the sign of a one-column amount.
void ReadAmount(const TCSVRowLayout &layout, const QStringList &cells, TParsedTransaction &t) {
  double d = 0;
  switch (layout.AmountCase) {
  case TCSVRowLayout::TAmountCase::SeparateColumns:
    if (layout.AmountIn.IsSet() && ParseAmount(Cell(layout.AmountIn, cells), d))
      t.SetAmountIn(std::fabs(d));
    if (layout.AmountOut.IsSet() && ParseAmount(Cell(layout.AmountOut, cells), d))
      t.SetAmountOut(std::fabs(d));
    break;
  case TCSVRowLayout::TAmountCase::OneColumn:
    if (layout.AmountIn.IsSet() && ParseAmount(Cell(layout.AmountIn, cells), d))
      StoreSignedAmount(d, false, t);
    break;
  case TCSVRowLayout::TAmountCase::Signed:
    if (ParseAmount(Cell(layout.Amount, cells), d))
      StoreSignedAmount(d, true, t);
    break;
  }
}

// The payee, and a check number written in it when none was found (or the
// one found reads "N/A").
void ReadPayee(const TCSVRowLayout &layout, const QStringList &cells, TParsedTransaction &t) {
  if (!layout.Name.IsSet())
    return;
  const QString cell = Cell(layout.Name, cells);
  if (!cell.isEmpty())
    t.SetRawName(cell);
  if (t.CheckNum().isEmpty() ||
      t.CheckNum().compare(QLatin1String("N/A"), Qt::CaseInsensitive) == 0)
    t.SetCheckNum(CheckNumberIn(cell));
}

// The memo with its continuation columns, and a check number written in it
// when none was found.
void ReadMemo(const TCSVRowLayout &layout, const QStringList &cells, TParsedTransaction &t) {
  if (!layout.Memo.IsSet())
    return;
  const QString cell = Cell(layout.Memo, cells);
  if (!cell.isEmpty()) {
    t.SetMemo(cell);
    t.SetRawMemo(cell);
  }
  if (!layout.MemoContinuation.empty()) {
    for (const int i : layout.MemoContinuation)
      t.SetRawMemo(t.RawMemo() + QLatin1Char(' ') + Cell(TColumn{i}, cells));
    t.SetMemo(t.RawMemo());
  }
  if (t.CheckNum().isEmpty())
    t.SetCheckNum(CheckNumberIn(cell));
}

// Texts stored as they stand, each only from a non-empty cell.
void ReadPlainTexts(const TCSVRowLayout &layout, const QStringList &cells, TParsedTransaction &t) {
  const auto setText = [&](TColumn column, void (TParsedTransaction::*setter)(const QString &)) {
    if (!column.IsSet())
      return;
    const QString cell = Cell(column, cells);
    if (!cell.isEmpty())
      (t.*setter)(cell);
  };
  setText(layout.Category, &TParsedTransaction::SetRawCategory);
  setText(layout.Tag, &TParsedTransaction::SetRawTag);
  setText(layout.ParentClass, &TParsedTransaction::SetParentClass);
  setText(layout.Class, &TParsedTransaction::SetRawClass);
  setText(layout.IIFType, &TParsedTransaction::SetIIFType);
  setText(layout.InvItem, &TParsedTransaction::SetInvItem);
  setText(layout.Address, &TParsedTransaction::SetAddress);
  setText(layout.Cleared, &TParsedTransaction::SetCleared);
  setText(layout.Reimbursed, &TParsedTransaction::SetReimbursed);
  setText(layout.InvestmentAction, &TParsedTransaction::SetInvestmentAction);
}

// The security by name or ticker, registered in the security registry.
void ReadSecurity(const TCSVRowLayout &layout, const QStringList &cells, TParsedTransaction &t) {
  if (layout.SecurityName.IsSet()) {
    const QString cell = Cell(layout.SecurityName, cells);
    if (!cell.isEmpty()) {
      t.SetSecurityName(cell);
      t.SetSecurityType(QStringLiteral("INTERNAL"));
      t.RegisterSecurityByName();
    }
  }
  if (layout.Ticker.IsSet()) {
    const QString cell = Cell(layout.Ticker, cells);
    if (!cell.isEmpty()) {
      t.SetTicker(cell);
      t.RegisterSecurityByName();
    }
  }
}

// Brokerage figures and the running balance; an empty or unreadable cell
// gives 0.
void ReadFigures(const TCSVRowLayout &layout, const QStringList &cells, TParsedTransaction &t) {
  if (layout.Price.IsSet())
    t.SetPrice(TAmountHelper::ConvertAmount(Cell(layout.Price, cells)));
  if (layout.Quantity.IsSet())
    t.SetQuantity(TAmountHelper::ConvertAmount(Cell(layout.Quantity, cells)));
  if (layout.Commission.IsSet())
    t.SetCommission(std::fabs(TAmountHelper::ConvertAmount(Cell(layout.Commission, cells))));
  if (layout.AmountTransferred.IsSet())
    t.SetAmountTransferred(TAmountHelper::ConvertAmount(Cell(layout.AmountTransferred, cells)));
  if (layout.Balance.IsSet()) {
    const QString cell = Cell(layout.Balance, cells);
    double d = 0;
    if (!cell.isEmpty() && ParseAmount(cell, d)) {
      t.SetBalance(d);
      t.SetBalanceGiven(true);
    } else {
      t.SetBalance(0);
    }
  }
}

// The currency a row states: its currency cell when the table has a currency
// column, else a sign or code written on its amount ("£12.50", "12,50 €").
QString RowCurrency(const TCSVRowLayout &layout, const QStringList &cells,
                    const TParsedTransaction &t) {
  const auto cellView = [&](TColumn column) {
    return column.Index >= 0 && column.Index < cells.size() ? QStringView(cells.at(column.Index))
                                                            : QStringView();
  };
  if (layout.Currency.IsSet())
    return CurrencyOfCell(cellView(layout.Currency));
  QString onAmount;
  switch (layout.AmountCase) {
  case TCSVRowLayout::TAmountCase::Signed:
    onAmount = CurrencyOnAmount(cellView(layout.Amount));
    break;
  case TCSVRowLayout::TAmountCase::OneColumn:
    onAmount = CurrencyOnAmount(cellView(layout.AmountIn));
    break;
  case TCSVRowLayout::TAmountCase::SeparateColumns:
    onAmount = CurrencyOnAmount(cellView(t.AmountOut() != 0 ? layout.AmountOut : layout.AmountIn));
    break;
  }
  return onAmount.isEmpty() ? layout.HeadingCurrency : onAmount;
}

// Attaches the transaction to the account its account cells name (bank id,
// name, number, type) in the currency the row states, or to the default
// account when they are all empty. Rows of one account in two currencies go
// to two accounts, never summed in one. The account type comes from the type
// cell, else from the name.
void AssignRowAccount(const TCSVRowLayout &layout, const QStringList &cells,
                      TParsedTransaction &t) {
  const QString bankID = Cell(layout.BankID, cells);
  const QString accountName = Cell(layout.Account, cells);
  const QString accountNumber = Cell(layout.AccountID, cells);
  const QString currency = RowCurrency(layout, cells, t);
  const QString rawType = Cell(layout.AccountType, cells);
  if (bankID.isEmpty() && accountName.isEmpty() && accountNumber.isEmpty() && rawType.isEmpty()) {
    TParsedAccount *account = TParsedAccount::FindOrCreateAccount(
        TParsedAccount::GetAccountLabel(QString(), QString(), QString()), currency);
    if (account->Currency() != currency)
      account->SetCurrency(currency);
    t.SwitchAccount(account);
    return;
  }
  TParsedAccount *account = TParsedAccount::FindOrCreateAccount(
      TParsedAccount::GetAccountLabel(accountName, accountNumber, rawType), currency);
  t.SwitchAccount(account);
  // Rows of one account repeat the same values: store only changes, so the
  // account's label is not rebuilt for every row.
  if (account->AccountName() != accountName)
    account->SetAccountName(accountName);
  if (account->AccountRawType() != rawType)
    account->SetAccountRawType(rawType);
  thread_local TAccountTypeMemo rawTypeMemo, nameMemo;
  quint8 type = rawType.isEmpty() ? quint8(0) : rawTypeMemo.Get(rawType);
  if (type == 0)
    type = nameMemo.Get(accountName);
  if (account->AccountType() != type)
    account->SetAccountType(type);
  if (account->BankID() != bankID)
    account->SetBankID(bankID);
  if (account->AccountID() != accountNumber)
    account->SetAccountID(accountNumber);
  if (account->Currency() != currency)
    account->SetCurrency(currency);
}

// The split columns. A single split line is folded back into the
// transaction (its category fills an empty one), so the lines are kept
// aside until their number is known; lines of amount 0 are dropped.
void ReadSplits(const TCSVRowLayout &layout, const QStringList &cells, TParsedTransaction &t) {
  if (layout.Config().SplitCount <= 0 || layout.Splits.empty())
    return;
  std::vector<std::unique_ptr<TParsedTransaction>> parts;
  for (const TCSVRowLayout::TSplit &split : layout.Splits) {
    auto part = std::make_unique<TParsedTransaction>();
    part->SetDate(t.Date());
    part->SetRawName(t.RawName());
    part->SetRawCategory(split.AmountName);
    double v = 0;
    if (ParseAmount(Cell(split.AmountColumn, cells), v)) {
      part->SetAmount(v);
      if (t.Amount() < 0)
        part->SetAmount(-v);
    }
    if (split.CategoryColumn.IsSet())
      part->SetRawCategory(Cell(split.CategoryColumn, cells));
    if (part->Amount() != 0)
      parts.push_back(std::move(part));
  }
  if (parts.size() == 1) {
    if (t.RawCategory().isEmpty())
      t.SetRawCategory(parts.front()->RawCategory());
  } else {
    for (auto &part : parts) {
      if (t.AddSplitTransaction(part.get()) >= 0)
        part.release();
    }
  }
}

// A usable row was touched and has a date, an amount or a quantity.
bool IsUsableRow(const TParsedTransaction &t) {
  return t.Touched() && (t.Date() != 0 || t.Amount() != 0 || t.Quantity() != 0);
}

} // namespace

int AmountMarker(const TCSVRowLayout &layout, const QStringList &cells) {
  TColumn column;
  if (layout.AmountCase == TCSVRowLayout::TAmountCase::Signed)
    column = layout.Amount;
  else if (layout.AmountCase == TCSVRowLayout::TAmountCase::OneColumn)
    column = layout.AmountIn;
  if (column.Index < 0 || column.Index >= cells.size())
    return 0;
  return AmountCellMarker(cells.at(column.Index));
}

std::pair<QStringView, QStringView> MoneyCells(const TCSVRowLayout &layout,
                                               const QStringList &cells) {
  const auto view = [&cells](TColumn column) {
    return column.Index >= 0 && column.Index < cells.size() ? QStringView(cells.at(column.Index))
                                                            : QStringView();
  };
  switch (layout.AmountCase) {
  case TCSVRowLayout::TAmountCase::SeparateColumns:
    return {view(layout.AmountIn), view(layout.AmountOut)};
  case TCSVRowLayout::TAmountCase::OneColumn:
    return {view(layout.AmountIn), QStringView()};
  case TCSVRowLayout::TAmountCase::Signed:
    return {view(layout.Amount), QStringView()};
  }
  return {};
}

bool HasUnreadableAmount(const TCSVRowLayout &layout, const QStringList &cells) {
  double d = 0;
  const auto unreadable = [&](TColumn column) {
    if (!column.IsSet())
      return false;
    const QString cell = Cell(column, cells);
    return !cell.isEmpty() && !ParseAmount(cell, d);
  };
  switch (layout.AmountCase) {
  case TCSVRowLayout::TAmountCase::SeparateColumns:
    return unreadable(layout.AmountIn) || unreadable(layout.AmountOut);
  case TCSVRowLayout::TAmountCase::OneColumn:
    return unreadable(layout.AmountIn);
  case TCSVRowLayout::TAmountCase::Signed:
    return unreadable(layout.Amount);
  }
  return false;
}

bool ParseCSVRow(const TCSVRowLayout &layout, const QStringList &cells, TParsedTransaction &t) {
  ReadDate(layout, cells, t);
  ReadIndicator(layout, cells, t);
  ReadCheckNumber(layout, cells, t);
  ReadReferences(layout, cells, t);
  ReadAmount(layout, cells, t);
  ReadPayee(layout, cells, t);
  ReadMemo(layout, cells, t);
  ReadPlainTexts(layout, cells, t);
  ReadSecurity(layout, cells, t);
  ReadFigures(layout, cells, t);
  AssignRowAccount(layout, cells, t);
  ReadSplits(layout, cells, t);
  if (t.Price() != 0 || t.Quantity() != 0)
    GuessInvestmentDetails(t);
  return IsUsableRow(t);
}
