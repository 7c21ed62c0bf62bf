#include "app/Preview.h"

#include "app/ConvertFlow.h"
#include "import/ColumnRoles.h"
#include "model/ParsedTransaction.h"
#include "qfx/OFXParser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

enum class TSet { Bank, CreditCard, Investment };

TSet SetOfType(const QString &type) {
  if (type == QLatin1String("CREDITCARD"))
    return TSet::CreditCard;
  if (type == QLatin1String("INVESTMENT"))
    return TSet::Investment;
  return TSet::Bank;
}

// The value of a leaf line "<TAG>value" when the line is that tag.
bool LeafValue(const QString &line, QLatin1String tag, QString &value) {
  if (!line.startsWith(tag))
    return false;
  value = line.mid(tag.size());
  return true;
}

} // namespace

// The accounts of the document's statements in document order: the writer
// puts the message sets in the order bank, credit card, investment, and in
// each starts a statement at every change of account between consecutive
// written transactions of the whole list.
TPreviewRecordReader::TPreviewRecordReader(const QList<TParsedTransaction *> &list) {
  for (const TSet set : {TSet::Bank, TSet::CreditCard, TSet::Investment}) {
    bool open = false;
    const TParsedAccount *previous = nullptr;
    for (const TParsedTransaction *t : list) {
      if (!TOFXParser::WritesRecord(t))
        continue;
      const TParsedAccount *a = t->Account();
      const QString type = WrittenAccountType(a);
      if (SetOfType(type) == set && (!open || previous != a)) {
        FAccounts.append(
            {a ? a->AccountLabel() : TParsedAccount::GetAccountLabel({}, {}, {}), type});
        open = true;
      }
      previous = a;
    }
  }
}

void TPreviewRecordReader::Add(const QString &line) {
  QString v;
  if (line == QLatin1String("<STMTRS>") || line == QLatin1String("<CCSTMTRS>") ||
      line == QLatin1String("<INVSTMTRS>")) {
    ++FStatement;
    FAccountID.clear();
    FAccountType = FAccounts.value(FStatement).Type;
  } else if (line == QLatin1String("<STMTTRN>")) {
    FRecord = TPreviewRecord();
    FRecord.Account = FAccounts.value(FStatement).Label;
    FRecord.AccountID = FAccountID;
    FRecord.AccountType = FAccountType;
    FInRecord = true;
  } else if (line == QLatin1String("</STMTTRN>")) {
    if (FInRecord)
      FRecords.append(FRecord);
    FInRecord = false;
  } else if (!FInRecord) {
    if (LeafValue(line, QLatin1String("<ACCTID>"), v))
      FAccountID = v;
    else if (LeafValue(line, QLatin1String("<ACCTTYPE>"), v))
      FAccountType = v;
  } else if (LeafValue(line, QLatin1String("<DTPOSTED>"), v)) {
    FRecord.Date = v.size() >= 8
                       ? v.left(4) + QLatin1Char('-') + v.mid(4, 2) + QLatin1Char('-') + v.mid(6, 2)
                       : v;
  } else if (LeafValue(line, QLatin1String("<TRNAMT>"), v)) {
    FRecord.Amount = v;
  } else if (LeafValue(line, QLatin1String("<FITID>"), v)) {
    FRecord.FITID = v;
  } else if (LeafValue(line, QLatin1String("<CHECKNUM>"), v)) {
    FRecord.CheckNumber = v;
  } else if (LeafValue(line, QLatin1String("<NAME>"), v)) {
    FRecord.Payee = v;
  } else if (LeafValue(line, QLatin1String("<MEMO>"), v)) {
    FRecord.Memo = v;
  }
}

QList<TPreviewColumn> PreviewColumns(const TParseReport &report) {
  QList<TPreviewColumn> columns;
  for (qsizetype i = 0; i < report.ColumnNames.size(); ++i)
    columns.append({static_cast<int>(i + 1), report.ColumnNames.at(i), {}});
  for (const TColumnRole role : AllColumnRoles()) {
    const QString &name = ColumnOf(report.Mapping, role);
    if (name.isEmpty())
      continue;
    auto it = std::find_if(columns.begin(), columns.end(),
                           [&name](const TPreviewColumn &c) { return c.Name == name; });
    if (it == columns.end()) {
      columns.append({0, name, {}});
      it = columns.end() - 1;
    }
    it->Roles.append(ColumnRoleProfileKey(role));
  }
  return columns;
}

QString SeparatorName(QChar separator) {
  switch (separator.unicode()) {
  case u',':
    return QStringLiteral("comma");
  case u';':
    return QStringLiteral("semicolon");
  case u'\t':
    return QStringLiteral("tab");
  case u' ':
    return QStringLiteral("space");
  default:
    return QString(separator);
  }
}

namespace {

QString ProfileText(const TParseReport &r) {
  if (!r.Profile.isEmpty())
    return r.Profile;
  if (!r.FallenBackFrom.isEmpty())
    return QStringLiteral("auto (%1 did not fit)").arg(r.FallenBackFrom);
  return QStringLiteral("auto");
}

QString EncodingText(const TParseReport &r) {
  return r.Encoding.isEmpty() ? QStringLiteral("workbook") : r.Encoding.toLower();
}

QString DateOrderText(const TParseReport &r) {
  return r.DateOrder + (r.DateOrderEvidence > 0 ? QStringLiteral(", proven by the dates")
                                                : QStringLiteral(", not proven"));
}

QStringList RecordCells(const TPreviewRecord &r) {
  return {r.Account, r.AccountID, r.AccountType, r.Date, r.Amount,
          r.Payee,   r.Memo,      r.CheckNumber, r.FITID};
}

const QStringList &RecordHeadings() {
  static const QStringList h = {
      QStringLiteral("account"), QStringLiteral("account_id"),   QStringLiteral("account_type"),
      QStringLiteral("date"),    QStringLiteral("amount"),       QStringLiteral("payee"),
      QStringLiteral("memo"),    QStringLiteral("check_number"), QStringLiteral("fitid")};
  return h;
}

// Rows of cells as a table with columns separated by two spaces, each
// line without trailing blanks.
QString AlignedTable(const QList<QStringList> &rows, const QString &indent) {
  QList<qsizetype> widths;
  for (const QStringList &row : rows)
    for (qsizetype i = 0; i < row.size(); ++i) {
      if (widths.size() <= i)
        widths.append(0);
      widths[i] = std::max(widths[i], row.at(i).size());
    }
  QString out;
  for (const QStringList &row : rows) {
    QString line = indent;
    for (qsizetype i = 0; i < row.size(); ++i) {
      line += row.at(i);
      if (i + 1 < row.size())
        line += QString(widths[i] - row.at(i).size() + 2, QLatin1Char(' '));
    }
    while (line.endsWith(QLatin1Char(' ')))
      line.chop(1);
    out += line + QLatin1Char('\n');
  }
  return out;
}

QString TextPreview(const QList<TParseReport> &sources, const QList<TPreviewRecord> &records) {
  QString out;
  for (const TParseReport &r : sources) {
    out += QStringLiteral("Input: %1\n").arg(r.Label);
    QList<QStringList> facts = {
        {QStringLiteral("Profile:"), ProfileText(r)},
        {QStringLiteral("Encoding:"), EncodingText(r)},
        {QStringLiteral("Separator:"), SeparatorName(r.Mapping.CFieldSeparator)},
        {QStringLiteral("Date order:"), DateOrderText(r)},
        {QStringLiteral("Header:"), r.Mapping.CHasHeader
                                        ? QStringLiteral("line %1").arg(r.Mapping.StartLine)
                                        : QStringLiteral("none")},
        {QStringLiteral("Transactions:"), QString::number(r.Transactions)}};
    out += AlignedTable(facts, QStringLiteral("  "));
    out += QStringLiteral("  Columns:\n");
    QList<QStringList> rows;
    for (const TPreviewColumn &c : PreviewColumns(r))
      rows.append({c.Index > 0 ? QString::number(c.Index) : QStringLiteral("-"), c.Name,
                   c.Roles.isEmpty() ? QStringLiteral("-") : c.Roles.join(QStringLiteral(", "))});
    out += AlignedTable(rows, QStringLiteral("    "));
    out += QLatin1Char('\n');
  }
  out += QStringLiteral("Transactions to write: %1\n").arg(records.size());
  QList<QStringList> rows = {
      {QStringLiteral("ACCOUNT"), QStringLiteral("ACCOUNT ID"), QStringLiteral("TYPE"),
       QStringLiteral("DATE"), QStringLiteral("AMOUNT"), QStringLiteral("PAYEE"),
       QStringLiteral("MEMO"), QStringLiteral("CHECK"), QStringLiteral("FITID")}};
  for (const TPreviewRecord &r : records) {
    QStringList cells = RecordCells(r);
    for (QString &c : cells)
      if (c.isEmpty())
        c = QStringLiteral("-");
    rows.append(cells);
  }
  out += AlignedTable(rows, QStringLiteral("  "));
  return out;
}

QString CsvField(const QString &s) {
  if (!s.contains(QLatin1Char(',')) && !s.contains(QLatin1Char('"')) &&
      !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')))
    return s;
  QString q = s;
  q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

QString CsvLine(const QStringList &cells) {
  QStringList out;
  for (const QString &c : cells)
    out.append(CsvField(c));
  return out.join(QLatin1Char(',')) + QLatin1Char('\n');
}

// The transactions, an empty line, then the mapping as input,item,value.
QString CsvPreview(const QList<TParseReport> &sources, const QList<TPreviewRecord> &records) {
  QString out = CsvLine(RecordHeadings());
  for (const TPreviewRecord &r : records)
    out += CsvLine(RecordCells(r));
  out += QLatin1Char('\n');
  out += CsvLine({QStringLiteral("input"), QStringLiteral("item"), QStringLiteral("value")});
  for (const TParseReport &r : sources) {
    out += CsvLine({r.Label, QStringLiteral("profile"), ProfileText(r)});
    out += CsvLine({r.Label, QStringLiteral("encoding"), EncodingText(r)});
    out +=
        CsvLine({r.Label, QStringLiteral("separator"), SeparatorName(r.Mapping.CFieldSeparator)});
    out += CsvLine({r.Label, QStringLiteral("date_order"), r.DateOrder});
    out += CsvLine({r.Label, QStringLiteral("date_order_proven"),
                    r.DateOrderEvidence > 0 ? QStringLiteral("yes") : QStringLiteral("no")});
    out += CsvLine({r.Label, QStringLiteral("transactions"), QString::number(r.Transactions)});
    for (const TPreviewColumn &c : PreviewColumns(r))
      out +=
          CsvLine({r.Label,
                   QStringLiteral("column %1 %2")
                       .arg(c.Index > 0 ? QString::number(c.Index) : QStringLiteral("-"), c.Name),
                   c.Roles.join(QLatin1Char(' '))});
  }
  return out;
}

QString JsonPreview(const QList<TParseReport> &sources, const QList<TPreviewRecord> &records) {
  QJsonArray inputs;
  for (const TParseReport &r : sources) {
    QJsonArray columns;
    for (const TPreviewColumn &c : PreviewColumns(r))
      columns.append(
          QJsonObject{{QStringLiteral("index"), c.Index > 0 ? QJsonValue(c.Index) : QJsonValue()},
                      {QStringLiteral("name"), c.Name},
                      {QStringLiteral("roles"), QJsonArray::fromStringList(c.Roles)}});
    inputs.append(QJsonObject{
        {QStringLiteral("label"), r.Label},
        {QStringLiteral("profile"), r.Profile.isEmpty() ? QJsonValue() : QJsonValue(r.Profile)},
        {QStringLiteral("profile_not_fitting"),
         r.FallenBackFrom.isEmpty() ? QJsonValue() : QJsonValue(r.FallenBackFrom)},
        {QStringLiteral("encoding"),
         r.Encoding.isEmpty() ? QJsonValue() : QJsonValue(r.Encoding.toLower())},
        {QStringLiteral("separator"), QString(r.Mapping.CFieldSeparator)},
        {QStringLiteral("header_line"),
         r.Mapping.CHasHeader ? QJsonValue(r.Mapping.StartLine) : QJsonValue()},
        {QStringLiteral("date_order"), r.DateOrder},
        {QStringLiteral("date_order_proven"), r.DateOrderEvidence > 0},
        {QStringLiteral("transactions"), r.Transactions},
        {QStringLiteral("columns"), columns}});
  }
  QJsonArray transactions;
  for (const TPreviewRecord &r : records) {
    QJsonObject o;
    const QStringList cells = RecordCells(r);
    for (qsizetype i = 0; i < cells.size(); ++i)
      o.insert(RecordHeadings().at(i), cells.at(i));
    transactions.append(o);
  }
  const QJsonObject root{{QStringLiteral("inputs"), inputs},
                         {QStringLiteral("transactions"), transactions}};
  return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

} // namespace

QString FormatPreview(const QList<TParseReport> &sources, const QList<TPreviewRecord> &records,
                      TPreviewFormat format) {
  switch (format) {
  case TPreviewFormat::Csv:
    return CsvPreview(sources, records);
  case TPreviewFormat::Json:
    return JsonPreview(sources, records);
  case TPreviewFormat::Text:
    break;
  }
  return TextPreview(sources, records);
}
