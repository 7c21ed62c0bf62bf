/*
 * Shows a list of transactions owned elsewhere as a sortable table with check marks. FOrder maps
 * each shown row to an index in that list; At follows it for painting and checking, and BuildOrder
 * is what fills it, from typed or text keys. CellText turns a transaction into display text and
 * also supplies the keys for text sorts. After the list changes, Refresh or the pair BeginReplace
 * and EndReplace must run, since the order and the set of filled columns are both derived from the
 * list.
 */
#include "gui/TransactionModel.h"

#include "app/ParsedTransactionView.h"
#include "infra/Progress.h"
#include "infra/Regional.h"
#include "infra/Types.h"
#include "model/InvestmentActions.h"
#include "model/ParsedTransaction.h"

#include <algorithm>
#include <bit>
#include <cmath>

// Works on the text of the absolute value, so rounding is done before the sign and the grouping
// are decided. For 1234.5 with 2 decimals the text is "1234.50" and intLen is 4; a separator goes
// in before i = 1, where 4 - 1 is divisible by 3, giving "1,234.50" with a comma and a point as
// the regional separators.
QString FormatGroupedAmount(double value, int decimals) {
  const QString plain = QString::number(std::fabs(value), 'f', decimals);
  const qsizetype dot = plain.indexOf(QLatin1Char('.'));
  const qsizetype intLen = dot < 0 ? plain.size() : dot;
  const TRegionalSettings &r = Regional();
  QString out;
  out.reserve(plain.size() + plain.size() / 3 + 2);
  // "-0.00" never shows: the sign only goes with a digit other than zero.
  bool negative = false;
  // Looks at the rounded digits, not the value: -0.004 with 2 decimals becomes "0.00" and stays
  // unsigned, while -0.006 becomes "0.01" and gets its minus.
  if (value < 0)
    for (QChar c : plain)
      if (c >= u'1' && c <= u'9') {
        negative = true;
        break;
      }
  if (negative)
    out.append(QLatin1Char('-'));
  for (qsizetype i = 0; i < intLen; ++i) {
    if (i > 0 && (intLen - i) % 3 == 0)
      out.append(r.ThousandSeparator);
    out.append(plain.at(i));
  }
  if (dot >= 0) {
    out.append(r.DecimalSeparator);
    out.append(QStringView(plain).mid(dot + 1));
  }
  return out;
}

// Reads the format as runs of one letter, ignoring case, and replaces the runs of D, M and Y with
// numbers. Quoted text is copied without its quotes and other characters are copied as they stand.
// A date of 0 means no date and gives an empty text.
QString FormatViewDate(double date, const QString &format) {
  if (date == 0)
    return QString();
  const QDate d = DecodeDate(date);
  QString out;
  out.reserve(12);
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format.at(i);
    if (c == u'"') {
      const qsizetype end = format.indexOf(QLatin1Char('"'), i + 1);
      // A quote that is never closed ends the output here; what was built before it is still
      // returned.
      if (end < 0)
        break;
      out.append(QStringView(format).mid(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    const QChar lower = c.toLower();
    qsizetype run = 1;
    while (i + run < format.size() && format.at(i + run).toLower() == lower)
      ++run;
    int v = 0;
    if (lower == u'd')
      v = d.day();
    else if (lower == u'm')
      v = d.month();
    else if (lower == u'y')
      v = run <= 2 ? d.year() % 100 : d.year();
    else {
      out.append(QStringView(format).mid(i, run));
      i += run;
      continue;
    }
    // The run length is the minimum width: day 5 is "5" for D and "05" for DD. Longer day and
    // month runs are held at two digits, so DDD gives "05" as well. Years pad to the full run, so
    // 2005 under YY is 5 after the modulo and then "05".
    out.append(QString::number(v).rightJustified(run > 2 && lower != u'y' ? 2 : run, u'0'));
    i += run;
  }
  return out;
}

// Only a reference to the list is kept, so the list must outlive the model. FFilled needs its full
// size before UpdateFilledColumns, because ColumnFilled indexes it directly.
TTransactionModel::TTransactionModel(const QList<TParsedTransaction *> &transactions,
                                     QObject *parent)
    : QAbstractTableModel(parent), FTransactions(transactions) {
  for (int i = 0; i < kColumnCount; ++i)
    FCaptions.append(QString());
  FFilled.assign(kColumnCount, false);
  BuildOrder();
  UpdateFilledColumns();
}

namespace {

// The position in this array is the column number, so the order must match TColumn exactly:
// "payee" is entry 5, as is colName. Changing a name breaks the lookup of names that were stored
// earlier.
const char *const kColumnIds[TTransactionModel::kColumnCount] = {
    "row",       "date",    "amount",   "deposit",  "withdrawal", "payee",   "memo",
    "checknum",  "refnum",  "currency", "bankid",   "trntype",    "account", "accounttype",
    "accountid", "balance", "action",   "security", "quantity",   "price"};

// The decimals a unit count or price needs, at least the given ones and at
// most six: 45 shares show as "45", a price of 73.7789 with all four.
int NeededDecimals(double value, int least) {
  const double v = std::fabs(value);
  int d = least;
  double scale = std::pow(10.0, d);
  // The tolerance grows with the scale, so it amounts to about 0.000001 in the value itself and
  // absorbs binary rounding noise. For 73.7789 starting at 2 decimals, 7377.89 and 73778.9 are not
  // whole but 737789 is, so the result is 4.
  while (d < 6 && std::fabs(v * scale - std::nearbyint(v * scale)) > 1e-6 * scale) {
    ++d;
    scale *= 10.0;
  }
  return d;
}

// The security of a row: its name, with the ticker in brackets when the
// row has both and they differ; else whichever it has.
QString SecurityText(const TParsedTransaction &t) {
  const QString &name = t.SecurityName();
  const QString &ticker = t.Ticker();
  // With neither a name nor a ticker this returns the empty name. A name that differs from the
  // ticker only in case is shown once, without brackets.
  if (ticker.isEmpty() || name.compare(ticker, Qt::CaseInsensitive) == 0)
    return name;
  if (name.isEmpty())
    return ticker;
  return name + QStringLiteral(" (") + ticker + QLatin1Char(')');
}

// True when the transaction has something in the column.
bool HasContent(const TParsedTransaction &t, int column) {
  // A transaction may have no account, so each account column tests the pointer before using it.
  const TParsedAccount *a = t.Account();
  switch (column) {
  case TTransactionModel::colRow:
  case TTransactionModel::colDate:
  case TTransactionModel::colAmount:
    return true;
  case TTransactionModel::colDeposit:
    return t.AmountIn() != 0;
  case TTransactionModel::colWithdrawal:
    return t.AmountOut() != 0;
  case TTransactionModel::colName:
    return !t.MappedPayee().isEmpty();
  case TTransactionModel::colMemo:
    return !t.Memo().isEmpty();
  case TTransactionModel::colCheckNum:
    return !t.CheckNum().isEmpty();
  case TTransactionModel::colReference:
    return !t.Reference().isEmpty();
  case TTransactionModel::colCurrency:
    return !t.Currency().isEmpty();
  case TTransactionModel::colBankID:
    return a && !a->BankID().isEmpty();
  case TTransactionModel::colTransType:
    return !t.TransType().isEmpty();
  case TTransactionModel::colAccount:
    return a && !a->AccountLabel().isEmpty();
  case TTransactionModel::colAccountType:
    return a && !a->AccountRawType().isEmpty();
  case TTransactionModel::colAccountID:
    return a && !a->AccountID().isEmpty();
  case TTransactionModel::colBalance:
    // A balance of zero counts as content when the statement gave it; otherwise only a nonzero one
    // does.
    return t.BalanceGiven() || t.Balance() != 0;
  case TTransactionModel::colAction:
    return !t.InvestmentAction().isEmpty();
  case TTransactionModel::colSecurity:
    return !t.SecurityName().isEmpty() || !t.Ticker().isEmpty();
  case TTransactionModel::colQuantity:
    return t.Quantity() != 0;
  case TTransactionModel::colPrice:
    return t.Price() != 0;
  default:
    return false;
  }
}

} // namespace

QString TTransactionModel::ColumnId(int column) {
  return column >= 0 && column < kColumnCount ? QString::fromLatin1(kColumnIds[column]) : QString();
}

int TTransactionModel::ColumnById(const QString &id) {
  for (int c = 0; c < kColumnCount; ++c)
    if (id == QLatin1String(kColumnIds[c]))
      return c;
  return -1;
}

bool TTransactionModel::ColumnFilled(int column) const {
  return column >= 0 && column < kColumnCount && FFilled[static_cast<std::size_t>(column)];
}

void TTransactionModel::UpdateFilledColumns() {
  // Collected aside so that it can be compared with FFilled below; ColumnFilled keeps answering
  // from the old set during the scan.
  std::vector<bool> filled(kColumnCount, false);
  // Columns still to be found; each stops being looked at once found.
  std::vector<int> open;
  open.reserve(kColumnCount);
  for (int c = 0; c < kColumnCount; ++c)
    open.push_back(c);
  const qint64 n = FTransactions.size();
  for (qint64 i = 0; i < n && !open.empty(); ++i) {
    // A column empty for a million rows is looked at a million times: the
    // progress dialog of the job paints meanwhile.
    TProgress::Tick(i, n);
    const TParsedTransaction *t = FTransactions.at(i);
    for (std::size_t k = 0; k < open.size();) {
      if (HasContent(*t, open[k])) {
        filled[static_cast<std::size_t>(open[k])] = true;
        // The last open column moves into slot k, so k is not advanced and the moved column is
        // tested against the same transaction next. The order of the open columns does not matter.
        open[k] = open.back();
        open.pop_back();
      } else {
        ++k;
      }
    }
  }
  // The row number, date and amount are always shown; an empty list shows
  // the payee and memo too, the columns every statement fills.
  for (int c : {colRow, colDate, colAmount})
    filled[static_cast<std::size_t>(c)] = true;
  if (FTransactions.isEmpty())
    for (int c : {colName, colMemo})
      filled[static_cast<std::size_t>(c)] = true;
  // Listeners are told only of a real change, so calling this after every edit does not make them
  // rearrange their columns for nothing.
  if (filled == FFilled)
    return;
  FFilled = std::move(filled);
  emit FilledColumnsChanged();
}

int TTransactionModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : static_cast<int>(FOrder.size());
}

int TTransactionModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

bool TTransactionModel::IsNumericColumn(int column) {
  switch (column) {
  case colRow:
  case colAmount:
  case colDeposit:
  case colWithdrawal:
  case colBalance:
  case colQuantity:
  case colPrice:
    return true;
  default:
    return false;
  }
}

// Both bounds are checked because FOrder can be out of step with the list until it is rebuilt. If
// the list has shrunk meanwhile, a row that points past its end gives nullptr instead of reading
// outside it.
TParsedTransaction *TTransactionModel::At(int row) const {
  if (row < 0 || row >= static_cast<int>(FOrder.size()))
    return nullptr;
  const int i = FOrder[static_cast<std::size_t>(row)];
  return i < FTransactions.size() ? FTransactions.at(i) : nullptr;
}

// A linear search through FOrder, so each call costs time in proportion to the list; for many
// lookups an inverse table like the one in sort is cheaper.
int TTransactionModel::RowOf(int i) const {
  const auto it = std::find(FOrder.begin(), FOrder.end(), i);
  return it == FOrder.end() ? -1 : static_cast<int>(it - FOrder.begin());
}

// The text also serves as the sort key of the text columns, so a change in wording here can change
// their order. Zero deposits, withdrawals, quantities and prices come out empty, whereas a zero
// amount or balance is written out.
QString TTransactionModel::CellText(const TParsedTransaction &t, int column) const {
  const TParsedAccount *a = t.Account();
  switch (column) {
  case colRow:
    return QString::number(t.Row());
  case colDate:
    return FormatViewDate(t.Date(), TParsedTransactionView::ViewDateFormat());
  case colAmount:
    return FormatGroupedAmount(t.Amount(), FDecimals);
  case colDeposit:
    return t.AmountIn() == 0 ? QString() : FormatGroupedAmount(t.AmountIn(), FDecimals);
  case colWithdrawal:
    return t.AmountOut() == 0 ? QString() : FormatGroupedAmount(t.AmountOut(), FDecimals);
  case colName:
    return t.MappedPayee();
  case colMemo:
    return t.Memo();
  case colCheckNum:
    return t.CheckNum();
  case colReference:
    return t.Reference();
  case colCurrency:
    return t.Currency();
  case colBankID:
    return a ? a->BankID() : QString();
  case colTransType:
    return t.TransType();
  case colAccount:
    return a ? a->AccountLabel() : QString();
  case colAccountType:
    return a ? a->AccountRawType() : QString();
  case colAccountID:
    return a ? a->AccountID() : QString();
  case colBalance:
    return FormatGroupedAmount(t.Balance(), FDecimals);
  case colAction:
    return t.InvestmentAction();
  case colSecurity:
    return SecurityText(t);
  case colQuantity: {
    // The sign the statement writes: a sale's units are negative.
    const double q = WrittenUnits(t);
    // Units start from no decimals, so 45 stays "45" and 1.5 becomes "1.5"; prices below start
    // from the decimals of the amount columns.
    return q == 0 ? QString() : FormatGroupedAmount(q, NeededDecimals(q, 0));
  }
  case colPrice: {
    const double p = t.Price();
    return p == 0 ? QString() : FormatGroupedAmount(p, NeededDecimals(p, FDecimals));
  }
  default:
    return QString();
  }
}

QVariant TTransactionModel::data(const QModelIndex &index, int role) const {
  // At returns nullptr for a row without a transaction, so this one test covers both invalid
  // indexes and outdated rows.
  const TParsedTransaction *t = index.isValid() ? At(index.row()) : nullptr;
  if (!t || index.column() < 0 || index.column() >= kColumnCount)
    return QVariant();
  switch (role) {
  case Qt::DisplayRole:
    return CellText(*t, index.column());
  case Qt::CheckStateRole:
    if (index.column() == colRow)
      return t->Selected() ? Qt::Checked : Qt::Unchecked;
    return QVariant();
  case Qt::TextAlignmentRole:
    return IsNumericColumn(index.column()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                           : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  default:
    return QVariant();
  }
}

// Accepts nothing but a check state in the row-number column. The view is told of every accepted
// call, but CheckMarkSet goes out only when the mark really differs from before, so setting the
// same mark again leaves its listeners alone.
bool TTransactionModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  TParsedTransaction *t = index.isValid() ? At(index.row()) : nullptr;
  if (!t || role != Qt::CheckStateRole || index.column() != colRow)
    return false;
  const bool was = t->Selected();
  t->SetSelected(value.toInt() == Qt::Checked);
  emit dataChanged(index, index, {Qt::CheckStateRole});
  if (was != t->Selected())
    emit CheckMarkSet(t, was);
  return true;
}

Qt::ItemFlags TTransactionModel::flags(const QModelIndex &index) const {
  if (!index.isValid())
    return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  if (index.column() == colRow)
    f |= Qt::ItemIsUserCheckable;
  return f;
}

QVariant TTransactionModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount)
    return QVariant();
  if (role == Qt::DisplayRole)
    return FCaptions.value(section);
  if (role == Qt::TextAlignmentRole)
    return IsNumericColumn(section) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                    : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  return QVariant();
}

// A shorter list leaves the remaining captions as they were, and surplus entries are ignored, so
// FCaptions keeps exactly kColumnCount entries.
void TTransactionModel::SetCaptions(const QStringList &captions) {
  for (int i = 0; i < kColumnCount && i < captions.size(); ++i)
    FCaptions[i] = captions.at(i);
  emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
}

void TTransactionModel::SetAmountDecimals(int decimals) {
  if (decimals == FDecimals)
    return;
  FDecimals = decimals;
  CellsChanged();
}

void TTransactionModel::CellsChanged() {
  // With no rows the last index would be at row -1 and invalid, so nothing is sent.
  if (!FOrder.empty())
    emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1));
}

void TTransactionModel::Refresh() {
  beginResetModel();
  BuildOrder();
  endResetModel();
  // Comes after the reset has ended, so that whoever handles FilledColumnsChanged meets a model
  // that is ready to be queried.
  UpdateFilledColumns();
}

// Leaves the reset open, so each call needs a matching EndReplace. Emptying FOrder makes At return
// nullptr for every row, which keeps the model from touching transactions while the list is being
// replaced.
void TTransactionModel::BeginReplace() {
  beginResetModel();
  FOrder.clear();
}

void TTransactionModel::EndReplace() {
  BuildOrder();
  endResetModel();
  UpdateFilledColumns();
}

// Also stores the column and direction, which Refresh and EndReplace use again. A column outside
// the range, such as -1, brings back the list's own order. FOrder must match the list on entry,
// because the old rows are translated through it.
void TTransactionModel::sort(int column, Qt::SortOrder order) {
  FSortColumn = column;
  FSortOrder = order;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Read only after the signal above, since views answer it by saving their selection as
  // persistent indexes.
  const QModelIndexList before = persistentIndexList();
  std::vector<int> held;
  held.reserve(static_cast<std::size_t>(before.size()));
  // Row numbers lose their meaning once the order is rebuilt, so each index is remembered by its
  // position in the list. If row 2 shows transaction 7 and the sort moves 7 to row 0, the index
  // ends up at row 0 in the same column.
  for (const QModelIndex &i : before)
    held.push_back(FOrder[static_cast<std::size_t>(i.row())]);
  BuildOrder();
  if (!before.isEmpty()) {
    // Persistent indexes (the selection) follow their transactions.
    std::vector<int> rowOf(static_cast<std::size_t>(FTransactions.size()), -1);
    // Inverts FOrder once, so each saved index is then placed by a direct lookup instead of a
    // search.
    for (std::size_t r = 0; r < FOrder.size(); ++r)
      rowOf[static_cast<std::size_t>(FOrder[r])] = static_cast<int>(r);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k) {
      const int row = rowOf[static_cast<std::size_t>(held[static_cast<std::size_t>(k)])];
      after.append(row >= 0 ? index(row, before.at(k).column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
  }
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TTransactionModel::BuildOrder() {
  // The order is built aside and put in place at the end: progress ticks
  // let the window paint meanwhile, and it sees the old order until then.
  const std::size_t n = static_cast<std::size_t>(FTransactions.size());
  std::vector<int> order(n);
  for (std::size_t i = 0; i < n; ++i)
    order[i] = static_cast<int>(i);
  // Without a valid sort column, or with fewer than two transactions, the order stays 0, 1, 2 and
  // so on, and no keys are built.
  const bool sorted = FSortColumn >= 0 && FSortColumn < kColumnCount && n >= 2;
  const bool descending = FSortOrder == Qt::DescendingOrder;
  // Progress of a sort counts comparisons against the n log n a merge sort
  // makes.
  qint64 compared = 0;
  // The bit width stands in for the logarithm: 1000 transactions have a width of 10, so the
  // estimate is 10000 comparisons. It only scales the progress shown and does not limit the sort.
  const qint64 comparisons = static_cast<qint64>(n) * static_cast<qint64>(std::bit_width(n));
  // Ties keep the list order (the row number within the workflow's list).
  // A sort runs to its end even when the work is cancelled.
  if (sorted && (IsNumericColumn(FSortColumn) || FSortColumn == colDate)) {
    // Keys are indexed by list position, not by row, and are read once up front, so that a
    // comparison costs two array reads. Sorting numbers and dates as text would put 10 before 9.
    std::vector<double> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
      TProgress::Tick(static_cast<qint64>(i), static_cast<qint64>(n));
      const TParsedTransaction &t = *FTransactions.at(static_cast<qsizetype>(i));
      switch (FSortColumn) {
      case colRow:
        keys[i] = t.Row();
        break;
      case colDate:
        keys[i] = t.Date();
        break;
      case colAmount:
        keys[i] = t.Amount();
        break;
      case colDeposit:
        keys[i] = t.AmountIn();
        break;
      case colWithdrawal:
        keys[i] = t.AmountOut();
        break;
      case colQuantity:
        keys[i] = WrittenUnits(t);
        break;
      case colPrice:
        keys[i] = t.Price();
        break;
      // Of the columns let in by the condition above, only the balance is left for this case.
      default:
        keys[i] = t.Balance();
        break;
      }
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      TProgress::Tick(compared++, comparisons);
      const double ka = keys[static_cast<std::size_t>(a)];
      const double kb = keys[static_cast<std::size_t>(b)];
      // Descending swaps the operands rather than reversing the finished order, which would turn
      // ties around too. Keys 5, 9, 5 sort descending to the indexes 1, 0, 2, with the two fives
      // still in list order.
      return descending ? kb < ka : ka < kb;
    });
  } else if (sorted) {
    std::vector<QString> keys(n);
    for (std::size_t i = 0; i < n; ++i) {
      TProgress::Tick(static_cast<qint64>(i), static_cast<qint64>(n));
      // Folding the case once per key makes the order ignore case without repeating the work in
      // each comparison. The comparison itself goes by character codes, not by the rules of a
      // language, and empty cells come first when ascending.
      keys[i] = CellText(*FTransactions.at(static_cast<qsizetype>(i)), FSortColumn).toCaseFolded();
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      TProgress::Tick(compared++, comparisons);
      const QString &ka = keys[static_cast<std::size_t>(a)];
      const QString &kb = keys[static_cast<std::size_t>(b)];
      return descending ? kb < ka : ka < kb;
    });
    // A million keys take a while to free as well.
    for (QString &key : keys) {
      // The count stays where the sort left it; these ticks only give the window a chance to
      // paint.
      TProgress::Tick(compared, comparisons);
      key = QString();
    }
  }
  FOrder = std::move(order);
}
