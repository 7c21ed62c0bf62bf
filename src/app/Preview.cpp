/*
 * Rebuilds preview records from the lines the writer produces and prints them together with the
 * read reports. The reader follows the document line by line: statement lines set the current
 * account, an opening tag starts a record, and a closing tag counts it and hands it to the sink or
 * the list. BeginTransaction has to come before the lines of its transaction, because source, line
 * and account label are taken from it when the record starts. The printer streams CSV and JSON
 * records through a pending buffer, but keeps them for the text form. Finish comes after the last
 * record: it adds what depends on the whole run and flushes the rest.
 */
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

// The value of a leaf line "<TAG>value" when the line is that tag.
bool LeafValue(QStringView line, QLatin1StringView tag, QStringView &value) {
  // The value is a view into the line, so it is usable only while the line's text lives.
  if (!line.startsWith(tag))
    return false;
  value = line.mid(tag.size());
  return true;
}

// Appends the text of an element to `to` with the writer's character
// references read back.
void AppendUnescaped(QString &to, QStringView v) {
  // Text without "&" is appended in one piece; the loop below runs only for text that may hold
  // references.
  qsizetype at = v.indexOf(QLatin1Char('&'));
  if (at < 0) {
    to.append(v);
    return;
  }
  // One pass from left to right, so text produced here is not read again: "&amp;lt;" gives "&lt;"
  // and not "<".
  while (at >= 0) {
    to.append(v.left(at));
    v = v.mid(at);
    if (v.startsWith(QLatin1StringView("&amp;"))) {
      to.append(QLatin1Char('&'));
      v = v.mid(5);
    } else if (v.startsWith(QLatin1StringView("&lt;"))) {
      to.append(QLatin1Char('<'));
      v = v.mid(4);
    } else if (v.startsWith(QLatin1StringView("&gt;"))) {
      to.append(QLatin1Char('>'));
      v = v.mid(4);
    } else {
      // An "&" that starts none of the three references stays as it is. Stepping past it by one
      // character keeps the loop moving.
      to.append(QLatin1Char('&'));
      v = v.mid(1);
    }
    at = v.indexOf(QLatin1Char('&'));
  }
  to.append(v);
}

} // namespace

// One counter per report, starting at 0, so a transaction's source number indexes the reports and
// the counters alike.
TPreviewRecordReader::TPreviewRecordReader(const QList<TReadReport> &reports, TSink sink)
    : FReports(reports), FSink(std::move(sink)), FPerSource(reports.size(), 0) {}

void TPreviewRecordReader::BeginTransaction(const TParsedTransaction *t) {
  // Only the pointer is kept; StartRecord reads through it, so the transaction must live until its
  // records have started.
  FTransaction = t;
}

void TPreviewRecordReader::Add(const QString &line) {
  Line(line);
}

void TPreviewRecordReader::AddText(const QString &text) {
  // Lines end in CR LF; a lone CR or LF stays in its line as in the file.
  const QStringView all(text);
  qsizetype from = 0;
  // Text that ends in CR LF leaves from at the end, so no empty last line is passed on.
  while (from < all.size()) {
    qsizetype end = all.indexOf(QLatin1Char('\n'), from);
    // A line feed ends a line only with a CR before it in the same line; end == from also keeps
    // the look-back from going before the start. "a\nb\r\nc" gives the lines "a\nb" and "c".
    while (end >= 0 && (end == from || all.at(end - 1) != QLatin1Char('\r')))
      end = all.indexOf(QLatin1Char('\n'), end + 1);
    // The last piece may lack its CR LF and is still a line.
    if (end < 0) {
      Line(all.mid(from));
      return;
    }
    // end is the LF and end - 1 the CR, so the length leaves out both.
    Line(all.mid(from, end - 1 - from));
    from = end + 1;
  }
}

// Tags are compared from the first character, so a line has to arrive without indentation.
// FInRecord decides whether a tag belongs to a record or to the statement around it; tags that are
// not handled are passed over.
void TPreviewRecordReader::Line(QStringView line) {
  // Dispatched on the tag's first letter: every line of the document passes
  // here.
  if (line.size() < 3 || line.at(0) != QLatin1Char('<'))
    return;
  QStringView v;
  switch (line.at(1).unicode()) {
  case u'S':
  case u'C':
  case u'I':
    // A bank record, or a trade, income or transfer of an investment
    // statement (its INVTRAN opens it).
    if (line == QLatin1StringView("<STMTTRN>") || line == QLatin1StringView("<INVTRAN>")) {
      StartRecord();
      return;
    }
    // A new statement forgets the previous account, so that a statement without an ACCTTYPE does
    // not inherit the type of the one before it.
    if (line == QLatin1StringView("<STMTRS>") || line == QLatin1StringView("<CCSTMTRS>") ||
        line == QLatin1StringView("<INVSTMTRS>")) {
      FAccountID.clear();
      FAccountType.clear();
    } else if (FInRecord && LeafValue(line, QLatin1StringView("<CHECKNUM>"), v)) {
      AppendUnescaped(FRecord.CheckNumber, v);
    }
    return;
  case u'/':
    // An investment record ends with the aggregate around its INVTRAN and not with "</INVTRAN>",
    // because fields such as TOTAL follow that inner element.
    if (FInRecord &&
        (line == QLatin1StringView("</STMTTRN>") || line == QLatin1StringView("</INVBUY>") ||
         line == QLatin1StringView("</INVSELL>") || line == QLatin1StringView("</INCOME>") ||
         line == QLatin1StringView("</REINVEST>") || line == QLatin1StringView("</TRANSFER>"))) {
      // A record without a known source (-1) is left out of the counts but is still delivered
      // below.
      if (FRecord.Source >= 0 && FRecord.Source < FPerSource.size())
        ++FPerSource[FRecord.Source];
      // With a sink the reader keeps no list of its own; otherwise a copy is appended, since
      // FRecord is reused for the next record.
      if (FSink)
        FSink(FRecord);
      else
        FRecords.append(FRecord);
      FInRecord = false;
    }
    return;
  case u'A':
    // Inside a record an ACCTID can name the other side of a transfer; it must not replace the
    // statement's own account.
    if (FInRecord)
      return;
    // Copied out of the view, because the value is needed for records on later lines.
    if (LeafValue(line, QLatin1StringView("<ACCTID>"), v))
      FAccountID = v.toString();
    else if (LeafValue(line, QLatin1StringView("<ACCTTYPE>"), v))
      FAccountType = v.toString();
    return;
  case u'D':
    // A bank record carries DTPOSTED and an investment record DTTRADE; both fill the one date
    // field.
    if (FInRecord && (LeafValue(line, QLatin1StringView("<DTPOSTED>"), v) ||
                      LeafValue(line, QLatin1StringView("<DTTRADE>"), v))) {
      QString &date = FRecord.Date;
      // Only the first eight characters count: "20240315120000" is shown as "2024-03-15". Anything
      // shorter is shown as written.
      if (v.size() >= 8) {
        date.append(v.left(4)).append(QLatin1Char('-')).append(v.mid(4, 2));
        date.append(QLatin1Char('-')).append(v.mid(6, 2));
      } else {
        date.append(v);
      }
    }
    return;
  case u'T':
    // TRNAMT is the amount of a bank record, TOTAL that of an investment record. The text is taken
    // over unchanged, without passing through a number.
    if (FInRecord && (LeafValue(line, QLatin1StringView("<TRNAMT>"), v) ||
                      LeafValue(line, QLatin1StringView("<TOTAL>"), v)))
      FRecord.Amount.append(v);
    return;
  case u'F':
    if (FInRecord && LeafValue(line, QLatin1StringView("<FITID>"), v))
      AppendUnescaped(FRecord.FITID, v);
    return;
  case u'N':
    if (FInRecord && LeafValue(line, QLatin1StringView("<NAME>"), v))
      AppendUnescaped(FRecord.Payee, v);
    return;
  case u'M':
    if (FInRecord && LeafValue(line, QLatin1StringView("<MEMO>"), v))
      AppendUnescaped(FRecord.Memo, v);
    return;
  default:
    return;
  }
}

// A new record of the named transaction; the fields keep their storage.
void TPreviewRecordReader::StartRecord() {
  const TParsedTransaction *t = FTransaction;
  const TParsedAccount *a = t ? t->Account() : nullptr;
  // Label and type are worked out again only when the account changes, as neighbouring records
  // often share one. FAccountKnown is needed because a null account is a valid value: without it,
  // a first record with no account would look as if it were cached already.
  if (!FAccountKnown || a != FAccount) {
    FAccount = a;
    FAccountKnown = true;
    FAccountLabel = a ? a->AccountLabel() : TParsedAccount::GetAccountLabel({}, {}, {});
    FWrittenType = WrittenAccountType(a);
  }
  FRecord.Source = t ? t->Source() : -1;
  FRecord.SourceLine = t ? t->SourceLine() : 0;
  FRecord.Input = FRecord.Source >= 0 && FRecord.Source < FReports.size()
                      ? FReports.at(FRecord.Source).Label
                      : QString();
  FRecord.Account = FAccountLabel;
  FRecord.AccountID = FAccountID;
  // The type read from the document comes first; where the statement states none, the type worked
  // out from the account stands in.
  FRecord.AccountType = FAccountType.isEmpty() ? FWrittenType : FAccountType;
  // The text fields are filled by appending, so they must be empty here; resize(0) empties them
  // without giving up their storage.
  for (QString *text : {&FRecord.Date, &FRecord.Amount, &FRecord.Payee, &FRecord.Memo,
                        &FRecord.CheckNumber, &FRecord.FITID})
    text->resize(0);
  FInRecord = true;
}

QList<TPreviewColumn> PreviewColumns(const TParseReport &report) {
  QList<TPreviewColumn> columns;
  // Columns are numbered from 1, leaving 0 free for names that are not among the source's columns.
  for (qsizetype i = 0; i < report.ColumnNames.size(); ++i)
    columns.append({static_cast<int>(i + 1), report.ColumnNames.at(i), {}});
  for (const TColumnRole role : AllColumnRoles()) {
    const QString &name = ColumnOf(report.Mapping, role);
    if (name.isEmpty())
      continue;
    // The roles are attached by name. When two columns have the same name, the first one gets the
    // roles; a column used for several roles collects them in the order of AllColumnRoles.
    auto it = std::find_if(columns.begin(), columns.end(),
                           [&name](const TPreviewColumn &c) { return c.Name == name; });
    // A mapped name that the source lacks is still listed, with index 0, so that the mismatch
    // shows in the preview.
    if (it == columns.end()) {
      columns.append({0, name, {}});
      // The append may move the list's storage, so the iterator is taken anew.
      it = columns.end() - 1;
    }
    it->Roles.append(ColumnRoleProfileKey(role));
  }
  return columns;
}

// Gives words to separators that are hard to see or read in running text; another one, such as
// "|", is shown as itself.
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

QString ProfileText(const TReadReport &r) {
  // A profile that was used wins; next comes the name of one that was tried and did not fit; plain
  // "auto" remains when neither is set.
  if (!r.Profile.isEmpty())
    return r.Profile;
  if (!r.FallenBackFrom.isEmpty())
    return QStringLiteral("auto (%1 did not fit)").arg(r.FallenBackFrom);
  return QStringLiteral("auto");
}

QString EncodingText(const TReadReport &r) {
  // An empty encoding is how a report without text decoding is recognised, and is shown as a
  // workbook.
  if (r.Encoding.isEmpty())
    return QStringLiteral("workbook");
  QString text = r.Encoding.toLower();
  if (!r.EncodingHow.isEmpty())
    text += QStringLiteral(", ") + r.EncodingHow;
  return text;
}

QString DateOrderText(const TReadReport &r) {
  // The sign of the evidence is not shown: any value of 0 or less counts as not proven.
  return r.DateOrder + (r.DateOrderEvidence > 0 ? QStringLiteral(", proven by the dates")
                                                : QStringLiteral(", not proven"));
}

// The source line of the header; 0 without one.
int HeaderLineOf(const TReadReport &r) {
  // The line recorded while reading takes precedence; the mapping's start line serves only if the
  // mapping says there is a header.
  if (r.HeaderLine > 0)
    return r.HeaderLine;
  return r.Mapping.CHasHeader ? r.Mapping.StartLine : 0;
}

QString WithWhy(const QString &what, const QString &why) {
  return why.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, why);
}

QString LinesText(const QList<int> &lines) {
  if (lines.isEmpty())
    return QStringLiteral("-");
  return (lines.size() == 1 ? QStringLiteral("line ") : QStringLiteral("lines ")) +
         LineListText(lines);
}

// The doubts of each input: its own, and those of the write that name it
// (the first input of that label); the write's other doubts in `others`.
QList<QList<TDoubt>> DoubtsByInput(const QList<TReadReport> &reports,
                                   const QList<TDoubt> &writeDoubts, QList<TDoubt> &others) {
  // One list for each report, in the same order, so callers can index reports and doubts with the
  // same number.
  QList<QList<TDoubt>> byInput;
  for (const TReadReport &r : reports)
    byInput.append(r.Doubts);
  for (const TDoubt &d : writeDoubts) {
    // Doubts of the write know their input only by label, so two inputs with equal labels send
    // them to the first.
    const auto it = std::find_if(reports.begin(), reports.end(),
                                 [&d](const TReadReport &r) { return r.Label == d.Input; });
    if (it == reports.end())
      others.append(d);
    else
      byInput[it - reports.begin()].append(d);
  }
  return byInput;
}

// The record's text fields after its input and source line, in the order
// of the columns.
const QString TPreviewRecord::*const kRecordTexts[] = {
    &TPreviewRecord::Account, &TPreviewRecord::AccountID,   &TPreviewRecord::AccountType,
    &TPreviewRecord::Date,    &TPreviewRecord::Amount,      &TPreviewRecord::Payee,
    &TPreviewRecord::Memo,    &TPreviewRecord::CheckNumber, &TPreviewRecord::FITID};

// The fields as CSV headings and JSON keys: input, source_line, then the
// texts.
const char *const kRecordKeys[] = {"input",        "source_line",  "account", "account_id",
                                   "account_type", "date",         "amount",  "payee",
                                   "memo",         "check_number", "fitid"};

QString SourceLineText(const TPreviewRecord &r) {
  return r.SourceLine > 0 ? QString::number(r.SourceLine) : QString();
}

QStringList RecordCells(const TPreviewRecord &r) {
  // The order has to match the headings in TextPreview: input and line first, then the texts in
  // the order of kRecordTexts.
  QStringList cells = {r.Input, SourceLineText(r)};
  for (const QString TPreviewRecord::*text : kRecordTexts)
    cells.append(r.*text);
  return cells;
}

// Rows of cells as a table with columns separated by two spaces, each
// line without trailing blanks.
QString AlignedTable(const QList<QStringList> &rows, const QString &indent) {
  QList<qsizetype> widths;
  // First pass: the widest cell of each column. Rows may differ in length, so widths grows as
  // longer rows turn up.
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
      // Fills up to the column width plus two: in a column 5 wide, a cell of 3 characters is
      // followed by 5 - 3 + 2 = 4 spaces. The last cell gets no filling.
      if (i + 1 < row.size())
        line += QString(widths[i] - row.at(i).size() + 2, QLatin1Char(' '));
    }
    // Needed when the last cells are empty, since the filling of the cell before them would
    // otherwise stay at the end of the line.
    while (line.endsWith(QLatin1Char(' ')))
      line.chop(1);
    out += line + QLatin1Char('\n');
  }
  return out;
}

QString DoubtTable(const QList<TDoubt> &doubts, const QString &indent) {
  QList<QStringList> rows;
  for (const TDoubt &d : doubts)
    rows.append({DoubtKindName(d.Kind), LinesText(d.Lines), d.Text});
  return AlignedTable(rows, indent);
}

// Builds the whole text at once: a block for each input, the doubts that fit no input, then the
// table of records. Reports, doubts and perSource are read with the same index.
QString TextPreview(const QList<TReadReport> &reports, const QList<TPreviewRecord> &records,
                    const QList<int> &perSource, const QList<TDoubt> &writeDoubts) {
  QList<TDoubt> others;
  const QList<QList<TDoubt>> doubts = DoubtsByInput(reports, writeDoubts, others);
  QString out;
  for (qsizetype i = 0; i < reports.size(); ++i) {
    const TReadReport &r = reports.at(i);
    out += QStringLiteral("Input: %1\n").arg(r.Label);
    const int header = HeaderLineOf(r);
    QList<QStringList> facts = {
        {QStringLiteral("Profile:"), ProfileText(r)},
        {QStringLiteral("Encoding:"), EncodingText(r)},
        {QStringLiteral("Separator:"), SeparatorName(r.Mapping.CFieldSeparator)},
        {QStringLiteral("Date order:"), DateOrderText(r)},
        {QStringLiteral("Header:"),
         header > 0 ? QStringLiteral("line %1").arg(header) : QStringLiteral("none")}};
    // The reason for the signs is a sentence of its own, under them.
    if (!r.SignConvention.isEmpty())
      facts.append({QStringLiteral("Signs:"), r.SignConvention});
    // The empty first cell puts the reason in the value column, right under the convention it
    // explains.
    if (!r.SignConvention.isEmpty() && !r.SignWhy.isEmpty())
      facts.append({QString(), r.SignWhy});
    if (!r.Currency.isEmpty())
      facts.append({QStringLiteral("Currency:"), WithWhy(r.Currency, r.CurrencySource)});
    // The row count is shown only when the reader supplied one; the transactions are listed even
    // when there are none.
    if (r.RowsRead > 0)
      facts.append({QStringLiteral("Rows read:"), QString::number(r.RowsRead)});
    facts.append({QStringLiteral("Transactions:"), QString::number(r.Transactions)});
    // value(i) gives 0 when the list is shorter than the reports. A count of 1 reads "1 record",
    // while 0 and 2 take the "s".
    facts.append({QStringLiteral("Written:"), QStringLiteral("%1 record%2")
                                                  .arg(perSource.value(i))
                                                  .arg(perSource.value(i) == 1 ? "" : "s")});
    out += AlignedTable(facts, QStringLiteral("  "));
    out += QStringLiteral("  Columns:\n");
    QList<QStringList> rows;
    for (const TPreviewColumn &c : PreviewColumns(r))
      rows.append({c.Index > 0 ? QString::number(c.Index) : QStringLiteral("-"), c.Name,
                   c.Roles.isEmpty() ? QStringLiteral("-") : c.Roles.join(QStringLiteral(", "))});
    out += AlignedTable(rows, QStringLiteral("    "));
    if (!r.LeftOut.isEmpty()) {
      out += QStringLiteral("  Rows left out:\n");
      QList<QStringList> left;
      for (const TLeftOutRow &row : r.LeftOut)
        left.append({QStringLiteral("line %1").arg(row.Line), LeftOutReasonText(row.Reason)});
      out += AlignedTable(left, QStringLiteral("    "));
    }
    if (!r.Notes.isEmpty()) {
      out += QStringLiteral("  Notes:\n");
      for (const QString &note : r.Notes)
        out += QStringLiteral("    ") + note + QLatin1Char('\n');
    }
    // Doubts of reading and of writing appear in one table, because DoubtsByInput has joined them.
    if (!doubts.at(i).isEmpty())
      out += QStringLiteral("  Doubts:\n") + DoubtTable(doubts.at(i), QStringLiteral("    "));
    out += QLatin1Char('\n');
  }
  if (!others.isEmpty())
    out += QStringLiteral("Doubts about the output:\n") + DoubtTable(others, QStringLiteral("  ")) +
           QLatin1Char('\n');
  out += QStringLiteral("Transactions to write: %1\n").arg(records.size());
  // The input of each record is named when there are several.
  const bool inputs = reports.size() > 1;
  QList<QStringList> rows = {
      {QStringLiteral("INPUT"), QStringLiteral("LINE"), QStringLiteral("ACCOUNT"),
       QStringLiteral("ACCOUNT ID"), QStringLiteral("TYPE"), QStringLiteral("DATE"),
       QStringLiteral("AMOUNT"), QStringLiteral("PAYEE"), QStringLiteral("MEMO"),
       QStringLiteral("CHECK"), QStringLiteral("FITID")}};
  for (const TPreviewRecord &r : records) {
    QStringList cells = RecordCells(r);
    // Empty cells become "-" so that a missing value is visible and the columns stay readable.
    for (QString &c : cells)
      if (c.isEmpty())
        c = QStringLiteral("-");
    rows.append(cells);
  }
  // Removed from the heading row as well as from the records, which keeps the headings over their
  // columns.
  if (!inputs)
    for (QStringList &row : rows)
      row.removeFirst();
  out += AlignedTable(rows, QStringLiteral("  "));
  return out;
}

// The decimal digits of a non-negative number.
void AppendNumber(QString &out, int n) {
  // Filled from the back, as the digits come out last first: 305 yields 5, 0 and 3. Twelve places
  // are enough for the ten digits of a 32-bit int.
  char16_t digits[12];
  qsizetype at = std::size(digits);
  // The test comes at the end so that 0 still gives one digit.
  do {
    digits[--at] = static_cast<char16_t>(u'0' + n % 10);
    n /= 10;
  } while (n > 0 && at > 0);
  out.append(QStringView(digits + at, std::ssize(digits) - at));
}

// RFC 4180: fields with a comma, quote or line break are quoted, quotes
// doubled; lines end in CR LF.
void AppendCsvField(QString &out, QStringView s) {
  // Looks for a character that forces quotes first, so that ordinary fields are appended whole.
  bool quote = false;
  for (const QChar c : s)
    if (c == QLatin1Char(',') || c == QLatin1Char('"') || c == QLatin1Char('\n') ||
        c == QLatin1Char('\r')) {
      quote = true;
      break;
    }
  if (!quote) {
    out += s;
    return;
  }
  out += QLatin1Char('"');
  for (const QChar c : s) {
    // A quote is written twice: a"b becomes "a""b" with the outer quotes.
    if (c == QLatin1Char('"'))
      out += QLatin1Char('"');
    out += c;
  }
  out += QLatin1Char('"');
}

void AppendCsvLine(QString &out, const QStringList &cells) {
  // Commas go between cells only; an empty cell still keeps its place.
  for (qsizetype i = 0; i < cells.size(); ++i) {
    if (i > 0)
      out += QLatin1Char(',');
    AppendCsvField(out, cells.at(i));
  }
  out += QLatin1StringView("\r\n");
}

QString CsvHeadings() {
  QStringList h;
  for (const char *k : kRecordKeys)
    h.append(QLatin1String(k));
  QString out;
  AppendCsvLine(out, h);
  return out;
}

// A JSON string: quotes, backslashes and control characters escaped, the
// rest as it is (the output is UTF-8).
void AppendJsonString(QString &out, QStringView s) {
  static const char hex[] = "0123456789abcdef";
  out += QLatin1Char('"');
  // Start of the stretch not yet copied. Plain characters are only passed over and then appended
  // together when an escape or the end is reached.
  qsizetype from = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t u = s.at(i).unicode();
    if (u >= 0x20 && u != u'"' && u != u'\\')
      continue;
    out += s.mid(from, i - from);
    from = i + 1;
    switch (u) {
    case u'"':
      out += QLatin1StringView("\\\"");
      break;
    case u'\\':
      out += QLatin1StringView("\\\\");
      break;
    case u'\n':
      out += QLatin1StringView("\\n");
      break;
    case u'\r':
      out += QLatin1StringView("\\r");
      break;
    case u'\t':
      out += QLatin1StringView("\\t");
      break;
    default:
      out += QLatin1StringView("\\u00");
      out += QLatin1Char(hex[u >> 4]);
      out += QLatin1Char(hex[u & 15]);
    }
  }
  // The stretch after the last escape, or the whole text if nothing needed one.
  out += s.mid(from);
  out += QLatin1Char('"');
}

QJsonValue StringOrNull(const QString &s) {
  // A default QJsonValue is null, so a fact that is absent differs from a text in the output.
  return s.isEmpty() ? QJsonValue() : QJsonValue(s);
}

QJsonArray DoubtsJson(const QList<TDoubt> &doubts, bool withInput) {
  QJsonArray out;
  for (const TDoubt &d : doubts) {
    QJsonArray lines;
    for (const int line : d.Lines)
      lines.append(line);
    QJsonObject o{{QStringLiteral("kind"), DoubtKindName(d.Kind)},
                  {QStringLiteral("lines"), lines},
                  {QStringLiteral("text"), d.Text}};
    // The input is named only for doubts listed outside the inputs; inside an input's object it
    // would repeat the label.
    if (withInput)
      o.insert(QStringLiteral("input"), d.Input);
    out.append(o);
  }
  return out;
}

QJsonArray InputsJson(const QList<TReadReport> &reports, const QList<int> &perSource,
                      const QList<QList<TDoubt>> &doubts) {
  QJsonArray inputs;
  // The same index picks the report, its record count and its doubts, so the three lists must be
  // in the same order.
  for (qsizetype i = 0; i < reports.size(); ++i) {
    const TReadReport &r = reports.at(i);
    QJsonArray columns;
    for (const TPreviewColumn &c : PreviewColumns(r))
      columns.append(
          QJsonObject{{QStringLiteral("index"), c.Index > 0 ? QJsonValue(c.Index) : QJsonValue()},
                      {QStringLiteral("name"), c.Name},
                      {QStringLiteral("roles"), QJsonArray::fromStringList(c.Roles)}});
    QJsonArray leftOut;
    for (const TLeftOutRow &row : r.LeftOut)
      leftOut.append(QJsonObject{{QStringLiteral("line"), row.Line},
                                 {QStringLiteral("reason"), LeftOutReasonName(row.Reason)},
                                 {QStringLiteral("text"), LeftOutReasonText(row.Reason)}});
    const int header = HeaderLineOf(r);
    // QJsonObject keeps its members sorted by key, so the order written here does not show in the
    // output. Numbers that use 0 for "none", such as the header line and a column's index, are
    // turned into null.
    inputs.append(
        QJsonObject{{QStringLiteral("label"), r.Label},
                    {QStringLiteral("profile"), StringOrNull(r.Profile)},
                    {QStringLiteral("profile_not_fitting"), StringOrNull(r.FallenBackFrom)},
                    {QStringLiteral("encoding"), StringOrNull(r.Encoding.toLower())},
                    {QStringLiteral("encoding_how"), StringOrNull(r.EncodingHow)},
                    {QStringLiteral("separator"), SeparatorName(r.Mapping.CFieldSeparator)},
                    {QStringLiteral("header_line"), header > 0 ? QJsonValue(header) : QJsonValue()},
                    {QStringLiteral("date_order"), r.DateOrder},
                    {QStringLiteral("date_order_proven"), r.DateOrderEvidence > 0},
                    {QStringLiteral("sign_convention"), StringOrNull(r.SignConvention)},
                    {QStringLiteral("sign_why"), StringOrNull(r.SignWhy)},
                    {QStringLiteral("currency"), StringOrNull(r.Currency)},
                    {QStringLiteral("currency_source"), StringOrNull(r.CurrencySource)},
                    {QStringLiteral("rows_read"), r.RowsRead},
                    {QStringLiteral("transactions"), r.Transactions},
                    {QStringLiteral("records_written"), perSource.value(i)},
                    {QStringLiteral("columns"), columns},
                    {QStringLiteral("left_out"), leftOut},
                    {QStringLiteral("notes"), QJsonArray::fromStringList(r.Notes)},
                    {QStringLiteral("doubts"), DoubtsJson(doubts.at(i), false)}});
  }
  return inputs;
}

// A JSON value indented as a member of the top-level object.
QString NestedJson(const QJsonArray &array) {
  // trimmed removes the line feed that toJson puts at the end, so that the caller can set a comma
  // or brace right after the array.
  QString text = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)).trimmed();
  // Line feeds inside strings are already escaped as \n by toJson, so only the layout is indented
  // and no value changes.
  text.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
  return text;
}

// The read reports as one CSV table of input, item, position, name and
// value: the facts of each input (item "fact", name and value as the JSON
// preview's keys and values), its columns (position: the column's number),
// the rows left out and the doubts (position: the source lines).
QString ReportCsv(const QList<TReadReport> &reports, const QList<int> &perSource,
                  const QList<TDoubt> &writeDoubts) {
  QList<TDoubt> others;
  const QList<QList<TDoubt>> doubts = DoubtsByInput(reports, writeDoubts, others);
  QString out;
  AppendCsvLine(out, {QStringLiteral("input"), QStringLiteral("item"), QStringLiteral("position"),
                      QStringLiteral("name"), QStringLiteral("value")});
  const auto doubtLines = [&out](const QString &input, const QList<TDoubt> &list) {
    for (const TDoubt &d : list) {
      QStringList lines;
      for (const int line : d.Lines)
        lines.append(QString::number(line));
      AppendCsvLine(out, {input, QStringLiteral("doubt"), lines.join(QLatin1Char(' ')),
                          DoubtKindName(d.Kind), d.Text});
    }
  };
  const QString fact = QStringLiteral("fact");
  for (qsizetype i = 0; i < reports.size(); ++i) {
    const TReadReport &r = reports.at(i);
    const int header = HeaderLineOf(r);
    // The names repeat the keys of InputsJson and must be changed together with them. A fact that
    // is null in JSON is an empty value here.
    const std::pair<const char *, QString> facts[] = {
        {"profile", r.Profile},
        {"profile_not_fitting", r.FallenBackFrom},
        {"encoding", r.Encoding.toLower()},
        {"encoding_how", r.EncodingHow},
        {"separator", SeparatorName(r.Mapping.CFieldSeparator)},
        {"header_line", header > 0 ? QString::number(header) : QString()},
        {"date_order", r.DateOrder},
        {"date_order_proven",
         r.DateOrderEvidence > 0 ? QStringLiteral("true") : QStringLiteral("false")},
        {"sign_convention", r.SignConvention},
        {"sign_why", r.SignWhy},
        {"currency", r.Currency},
        {"currency_source", r.CurrencySource},
        {"rows_read", QString::number(r.RowsRead)},
        {"transactions", QString::number(r.Transactions)},
        {"records_written", QString::number(perSource.value(i))}};
    for (const auto &[name, value] : facts)
      AppendCsvLine(out, {r.Label, fact, QString(), QLatin1String(name), value});
    // A mapped name that is missing from the source (index 0) has an empty position.
    for (const TPreviewColumn &c : PreviewColumns(r))
      AppendCsvLine(out, {r.Label, QStringLiteral("column"),
                          c.Index > 0 ? QString::number(c.Index) : QString(), c.Name,
                          c.Roles.join(QLatin1Char(' '))});
    for (const TLeftOutRow &row : r.LeftOut)
      AppendCsvLine(out, {r.Label, QStringLiteral("left_out"), QString::number(row.Line),
                          LeftOutReasonName(row.Reason), LeftOutReasonText(row.Reason)});
    doubtLines(r.Label, doubts.at(i));
  }
  // These doubts match no report, so the row carries the label stored in the doubt itself.
  for (const TDoubt &d : others)
    doubtLines(d.Input, {d});
  return out;
}

// Shared by Record and Finish, so the document opens alike with and without records.
const QLatin1StringView kJsonOpening("{\n    \"format_version\": ");

} // namespace

TPreviewPrinter::TPreviewPrinter(TPreviewFormat format, TWrite write)
    : FFormat(format), FWrite(std::move(write)) {}

// Gathers text and passes it on in larger pieces. The limit counts UTF-16 units, not bytes, and is
// checked after the append, so a piece can be longer than the limit.
void TPreviewPrinter::Put(QStringView text) {
  FPending += text;
  if (FPending.size() >= 32 * 1024)
    Flush();
}

void TPreviewPrinter::Flush() {
  // The conversion to UTF-8 happens here in one go for all that is pending. Without a write
  // function the text is dropped.
  if (!FPending.isEmpty() && FWrite)
    FWrite(FPending.toUtf8());
  // Empties the buffer but keeps its storage for the next records.
  FPending.resize(0);
}

void TPreviewPrinter::Record(const TPreviewRecord &record) {
  switch (FFormat) {
  case TPreviewFormat::Text:
    // The text form prints the reports first and needs the widest cell of each column, so its
    // records have to wait for Finish.
    FKept.append(record);
    break;
  // The report table shows only how many records there were for each input, and those counts reach
  // Finish as an argument.
  case TPreviewFormat::Report:
    break;
  case TPreviewFormat::Csv: {
    if (FCount == 0)
      Put(CsvHeadings());
    // Appended straight to the pending text to avoid a temporary string for each record; the empty
    // Put afterwards checks the limit, so a flush falls between whole records.
    QString &out = FPending;
    AppendCsvField(out, record.Input);
    out += QLatin1Char(',');
    if (record.SourceLine > 0)
      AppendNumber(out, record.SourceLine);
    for (const QString TPreviewRecord::*text : kRecordTexts) {
      out += QLatin1Char(',');
      AppendCsvField(out, record.*text);
    }
    out += QLatin1StringView("\r\n");
    Put({});
    break;
  }
  case TPreviewFormat::Json: {
    QString &out = FPending;
    // The first record opens the document and the array; each later one writes the comma that
    // separates it from the one before. That way no comma follows the last record.
    if (FCount == 0)
      out += kJsonOpening + QString::number(kPreviewFormatVersion) +
             QLatin1StringView(",\n    \"transactions\": [\n");
    else
      out += QLatin1StringView(",\n");
    out += QLatin1StringView("        {\"input\": ");
    // A record that belongs to no source gets null, while an input with an empty label would give
    // an empty string.
    if (record.Source >= 0)
      AppendJsonString(out, record.Input);
    else
      out += QLatin1StringView("null");
    out += QLatin1StringView(", \"source_line\": ");
    if (record.SourceLine > 0)
      AppendNumber(out, record.SourceLine);
    else
      out += QLatin1StringView("null");
    // ", \"account\": " and so on, made once.
    static const QStringList keys = [] {
      QStringList k;
      // The first two keys, input and source_line, are written by hand above, so text i belongs to
      // key i + 2: text 0, the account, takes kRecordKeys[2].
      for (std::size_t i = 0; i < std::size(kRecordTexts); ++i)
        k.append(QStringLiteral(", \"%1\": ").arg(QLatin1String(kRecordKeys[i + 2])));
      return k;
    }();
    for (std::size_t i = 0; i < std::size(kRecordTexts); ++i) {
      out += keys.at(static_cast<qsizetype>(i));
      AppendJsonString(out, record.*kRecordTexts[i]);
    }
    out += QLatin1Char('}');
    Put({});
    break;
  }
  }
  // Raised after the record is written, since the cases above take a count of 0 as the sign to
  // write the opening.
  ++FCount;
}

// Completes the output in the chosen format. It is meant to run once, after all records: JSON is
// closed here, and calling Record afterwards would add text behind the closing brace.
void TPreviewPrinter::Finish(const QList<TReadReport> &reports, const QList<int> &recordsPerSource,
                             const QList<TDoubt> &writeDoubts) {
  switch (FFormat) {
  case TPreviewFormat::Text:
    Put(TextPreview(reports, FKept, recordsPerSource, writeDoubts));
    break;
  case TPreviewFormat::Report:
    Put(ReportCsv(reports, recordsPerSource, writeDoubts));
    break;
  case TPreviewFormat::Csv:
    // A run without records still gives a table with its heading line.
    if (FCount == 0)
      Put(CsvHeadings());
    break;
  case TPreviewFormat::Json: {
    QList<TDoubt> others;
    const QList<QList<TDoubt>> doubts = DoubtsByInput(reports, writeDoubts, others);
    // Record has not opened the document in this case, so opening and empty array are written
    // together; otherwise only the array has to be closed.
    if (FCount == 0)
      Put(kJsonOpening + QString::number(kPreviewFormatVersion) +
          QLatin1StringView(",\n    \"transactions\": [\n    ],\n"));
    else
      Put(QStringLiteral("\n    ],\n"));
    // The inputs follow the transactions because their record counts are complete only once the
    // records have been streamed.
    Put(QStringLiteral("    \"inputs\": ") +
        NestedJson(InputsJson(reports, recordsPerSource, doubts)) +
        QStringLiteral(",\n    \"output_doubts\": ") + NestedJson(DoubtsJson(others, true)) +
        QStringLiteral("\n}\n"));
    break;
  }
  }
  // Passes on the remainder that stayed below the limit of Put; without this, short output would
  // not be written at all.
  Flush();
}
