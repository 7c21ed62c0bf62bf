// No transaction is ever lost: generated statements of every supported table
// layout go through the whole conversion (loading, detection, the row walk,
// writing the QFX file). Every body row is either written or skipped by a
// named rule, and what is written adds up to what was read.
//
// Named rules: the header line, a blank line, a closing "TOTAL:" line (never
// reach conversion); a balance line without date and amount (converted, then
// dropped); a zero amount (kept in the list, not written).
#include "app/Workflow.h"
#include "app/WorkflowOptions.h"

#include "model/ParsedTransaction.h"
#include "qfx/OFXParser.h"

#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

// One generated statement and what a faithful conversion makes of it.
struct TStatement {
  QByteArray Text;
  std::vector<qint64> Written; // cents of every row that must reach the QFX file
  int ZeroRows = 0;            // converted, kept in the list, not written
  int BalanceRows = 0;         // converted, then dropped
  int IgnoredRows = 0;         // header, blank and total lines: never converted
};

// How one row of a layout is written.
struct TRowText {
  int Day;
  int Month;
  qint64 Cents; // signed: money in is positive
  int Index;
};

using TRowWriter = std::function<QByteArray(const TRowText &)>;

QByteArray Money(qint64 cents, char decimal = '.') {
  const qint64 a = std::llabs(cents);
  return QByteArray::number(a / 100) + decimal + QByteArray::number(a % 100).rightJustified(2, '0');
}

QByteArray Signed(qint64 cents, char decimal = '.') {
  return (cents < 0 ? "-" : "") + Money(cents, decimal);
}

QByteArray Two(int v) {
  return QByteArray::number(v).rightJustified(2, '0');
}

const char *const kMerchants[] = {"STARBUCKS STORE 1234",     "WHOLE FOODS MARKET #10233",
                                  "SHELL OIL 5743",           "AMAZON MKTPLACE PMTS",
                                  "CITY OF AUSTIN UTILITIES", "NETFLIX.COM",
                                  "HOME DEPOT #6543",         "ACME CORP PAYROLL"};

// A statement of `rows` data rows in one layout: the header, the rows with a
// blank line, a zero-amount row and a balance line among them, and whatever
// the layout adds around them. Amounts are distinct, so each written
// amount identifies its row.
TStatement Generate(const QByteArray &preamble, const QByteArray &header, const TRowWriter &row,
                    const QByteArray &balanceLine, const QByteArray &zeroLine,
                    const QByteArray &totalLine, int rows = 60) {
  TStatement s;
  s.Text = preamble + header + "\r\n";
  s.IgnoredRows = 1;
  for (int i = 0; i < rows; ++i) {
    const qint64 cents = (100 * (i + 1) + (i * 37) % 100 + 1) * (i % 5 == 0 ? 1 : -1);
    s.Text += row({1 + i % 28, 1 + (i / 28) % 12, cents, i}) + "\r\n";
    s.Written.push_back(cents);
    if (i == 7) {
      s.Text += "\r\n";
      ++s.IgnoredRows;
    }
    if (i == 19 && !balanceLine.isEmpty()) {
      s.Text += balanceLine + "\r\n";
      ++s.BalanceRows;
    }
    if (i == 31 && !zeroLine.isEmpty()) {
      s.Text += zeroLine + "\r\n";
      ++s.ZeroRows;
    }
  }
  if (!totalLine.isEmpty()) {
    s.Text += totalLine + "\r\n";
    ++s.IgnoredRows;
  }
  return s;
}

// The comma-separated statement as an XLSX workbook: one sheet row per line,
// numbers as number cells, everything else as inline strings.
QByteArray AsWorkbook(const QString &dirPath, const QByteArray &csv) {
  QByteArray sheet =
      R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
  const QList<QByteArray> lines = csv.split('\n');
  for (int r = 0; r < lines.size(); ++r) {
    const QByteArray line = lines[r].trimmed();
    if (line.isEmpty() && r == lines.size() - 1)
      break;
    sheet += "<row r=\"" + QByteArray::number(r + 1) + "\">";
    const QList<QByteArray> cells = line.isEmpty() ? QList<QByteArray>() : line.split(',');
    for (int c = 0; c < cells.size(); ++c) {
      if (cells[c].isEmpty())
        continue;
      const QByteArray ref = QByteArray(1, char('A' + c)) + QByteArray::number(r + 1);
      bool number = false;
      cells[c].toDouble(&number);
      sheet += number ? "<c r=\"" + ref + "\"><v>" + cells[c] + "</v></c>"
                      : "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + cells[c] + "</t></is></c>";
    }
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  const std::pair<const char *, QByteArray> parts[] = {
      {"xl/workbook.xml",
       R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="S" r:id="rId1"/></sheets></workbook>)"},
      {"xl/_rels/workbook.xml.rels",
       R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>)"},
      {"xl/worksheets/sheet1.xml", sheet}};
  const QByteArray path = QFile::encodeName(dirPath + QStringLiteral("/build.zip"));
  int err = 0;
  zip_t *z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  for (const auto &[name, content] : parts)
    zip_file_add(z, name, zip_source_buffer(z, content.constData(), content.size(), 0),
                 ZIP_FL_OVERWRITE);
  zip_close(z);
  QFile f(QString::fromLocal8Bit(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct LayoutCase {
  const char *name;
  const char *fileName;
  std::function<TStatement()> make;
};

void PrintTo(const LayoutCase &c, std::ostream *os) {
  *os << c.name;
}

std::vector<LayoutCase> Layouts() {
  return {
      {"SignedAmountMonthFirst", "signed.csv",
       [] {
         return Generate(
             "", "Date,Description,Amount",
             [](const TRowText &r) {
               return Two(r.Month) + '/' + Two(r.Day) + "/2025," + kMerchants[r.Index % 8] + ',' +
                      Signed(r.Cents);
             },
             ",OPENING BALANCE,", "03/15/2025,FEE REVERSAL,0.00", "");
       }},
      {"DebitCreditColumnsDayFirst", "debitcredit.csv",
       [] {
         return Generate(
             "", "Date,Payee,Debit,Credit,Reference",
             [](const TRowText &r) {
               const QByteArray m = Money(r.Cents);
               return Two(r.Day) + '/' + Two(r.Month) + "/2025," + kMerchants[r.Index % 8] + ',' +
                      (r.Cents < 0 ? m + "," : "," + m) + ",REF" + QByteArray::number(r.Index);
             },
             ",CLOSING BALANCE,,,", "15/03/2025,ADJUSTMENT,0.00,,REF999", "");
       }},
      {"SemicolonDecimalCommaIndicator", "indicator.csv",
       [] {
         return Generate(
             "", "Date;Description;Amount;DRCR",
             [](const TRowText &r) {
               return Two(r.Day) + '.' + Two(r.Month) + ".2025;" + kMerchants[r.Index % 8] + ';' +
                      Money(r.Cents, ',') + ';' + (r.Cents < 0 ? "DR" : "CR");
             },
             ";Saldo anterior;;", "15.03.2025;Gebuehr storniert;0,00;DR", "");
       }},
      {"PreambleQuotedMemosAndTotal", "preamble.csv",
       [] {
         return Generate(
             "Account statement\r\nAccount number: 12345678\r\nPeriod: 2025-01-01 to "
             "2025-12-31\r\n\r\n",
             "Date,Description,Memo,Amount",
             [](const TRowText &r) {
               const QByteArray memo =
                   r.Index % 10 == 0
                       ? "\"Invoice " + QByteArray::number(r.Index) + ", paid\r\nthank you\""
                       : "\"Ref " + QByteArray::number(r.Index) + ", card\"";
               return Two(r.Month) + '/' + Two(r.Day) + "/2025," + kMerchants[r.Index % 8] + ',' +
                      memo + ',' + Signed(r.Cents);
             },
             ",OPENING BALANCE,,", "03/15/2025,NO CHARGE,\"zero\",0.00", "TOTAL:,,,1.00");
       }},
      {"MemoOnlyCardPurchases", "memo.csv",
       [] {
         return Generate(
             "", "Posting Date,Details,Amount",
             [](const TRowText &r) {
               return Two(r.Month) + '/' + Two(r.Day) + "/2025,POS PURCHASE " + Two(r.Month) + '/' +
                      Two(r.Day) + ' ' + kMerchants[r.Index % 8] + " AUSTIN TX," + Signed(r.Cents);
             },
             ",NEW BALANCE,", "03/15/2025,POS PURCHASE REVERSED,0.00", "");
       }},
      {"TabSeparatedParentheses", "tabs.txt",
       [] {
         return Generate(
             "", "Date\tDescription\tAmount",
             [](const TRowText &r) {
               const QByteArray m = Money(r.Cents);
               return Two(r.Month) + '/' + Two(r.Day) + "/2025\t" + kMerchants[r.Index % 8] + '\t' +
                      (r.Cents < 0 ? "(" + m + ")" : m);
             },
             "\tBALANCE FORWARD\t", "03/15/2025\tWAIVED\t0.00", "");
       }},
      // Debits marked by a "DR" suffix or a trailing minus, credits plain. (A
      // "CR" suffix makes an amount negative, like "DR", so it cannot mark
      // money in within a file that also marks debits.)
      {"DebitSuffixAndTrailingMinus", "suffix.csv",
       [] {
         return Generate(
             "", "Date,Description,Amount",
             [](const TRowText &r) {
               const QByteArray m = Money(r.Cents);
               return Two(r.Month) + '/' + Two(r.Day) + "/2025," + kMerchants[r.Index % 8] + ',' +
                      (r.Cents >= 0  ? m
                       : r.Index % 2 ? m + " DR"
                                     : m + "-");
             },
             ",OPENING BALANCE,", "03/15/2025,NOTHING,0.00 DR", "");
       }},
      {"IsoDatesWithBalanceColumn", "iso.csv",
       [] {
         return Generate(
             "", "Date,Description,Amount,Balance",
             [](const TRowText &r) {
               return "2025-" + Two(r.Month) + '-' + Two(r.Day) + ',' + kMerchants[r.Index % 8] +
                      ',' + Signed(r.Cents) + ",1000.00";
             },
             ",CLOSING BALANCE,,1000.00", "2025-03-15,ZERO,0.00,1000.00", "");
       }},
      {"WorkbookSignedAmount", "statement.xlsx",
       [] {
         return Generate(
             "", "Date,Description,Amount",
             [](const TRowText &r) {
               return Two(r.Month) + '/' + Two(r.Day) + "/2025," + kMerchants[r.Index % 8] + ',' +
                      Signed(r.Cents);
             },
             ",OPENING BALANCE,", "03/15/2025,FEE REVERSAL,0", "");
       }},
  };
}

// The amounts of the STMTTRN records of a written QFX file, in cents.
std::vector<qint64> WrittenAmounts(const QString &path) {
  QFile f(path);
  std::vector<qint64> cents;
  if (!f.open(QIODevice::ReadOnly))
    return cents;
  static const QRegularExpression trnamt(QStringLiteral("<TRNAMT>([^\\r\\n<]*)"));
  const QString text = QString::fromUtf8(f.readAll());
  for (auto it = trnamt.globalMatch(text); it.hasNext();)
    cents.push_back(qRound64(it.next().captured(1).trimmed().toDouble() * 100));
  return cents;
}

class ConservationTest : public ::testing::TestWithParam<LayoutCase> {
protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QTemporaryDir dir;
};

TEST_P(ConservationTest, EveryRowIsWrittenOrSkippedByARule) {
  const TStatement s = GetParam().make();
  const QString input = dir.filePath(QString::fromLatin1(GetParam().fileName));
  {
    const QByteArray bytes =
        input.endsWith(QLatin1String(".xlsx")) ? AsWorkbook(dir.path(), s.Text) : s.Text;
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  const QString output = dir.filePath(QStringLiteral("out.qfx"));
  QStringList messages;
  int convertedRows = 0;
  {
    TConversionWorkflow w;
    w.ProfilesFolder = dir.filePath(QStringLiteral("CSV Mappings")) + QLatin1Char('/');
    QDir().mkpath(w.ProfilesFolder);
    w.ApplyOptions(DefaultWorkflowOptions(QStringLiteral("us")));
    w.OnMessage = [&messages](TMessageKind, const QString &m) { messages.append(m); };
    w.OnTableRow = [&convertedRows](int, const QStringList &) { ++convertedRows; };
    ASSERT_TRUE(w.LoadSourceFile(input)) << messages.join(QLatin1Char('\n')).toStdString();

    // Rows handed to conversion: data, zero-amount and balance rows; the
    // header, blank and total lines never are.
    const int dataRows = static_cast<int>(s.Written.size());
    EXPECT_EQ(convertedRows, dataRows + s.ZeroRows + s.BalanceRows);
    // Balance rows are dropped; zero-amount rows stay in the list.
    EXPECT_EQ(w.transactions.size(), dataRows + s.ZeroRows);
    ASSERT_TRUE(w.ConvertToFile(output)) << messages.join(QLatin1Char('\n')).toStdString();
  }

  std::vector<qint64> written = WrittenAmounts(output);
  std::vector<qint64> expected = s.Written;
  qint64 writtenSum = 0, expectedSum = 0;
  for (qint64 c : written)
    writtenSum += c;
  for (qint64 c : expected)
    expectedSum += c;
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_EQ(writtenSum, expectedSum);
  // Amounts are distinct per row, so equal sorted lists mean every row was
  // written once with its own signed amount.
  std::sort(written.begin(), written.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(written, expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ConservationTest, ::testing::ValuesIn(Layouts()), CaseName());

// Every layout loaded into one conversion, forwards and backwards: each file's
// sign and date fix-ups stay with its own rows, so the document holds exactly
// the rows of every file.
TEST(ConservationMultiInputTest, AllLayoutsTogetherInEitherOrder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::vector<LayoutCase> layouts = Layouts();
  std::vector<qint64> expected;
  QStringList inputs;
  for (const LayoutCase &c : layouts) {
    const TStatement s = c.make();
    const QString input = dir.filePath(QString::fromLatin1(c.fileName));
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(input.endsWith(QLatin1String(".xlsx")) ? AsWorkbook(dir.path(), s.Text) : s.Text);
    inputs << input;
    expected.insert(expected.end(), s.Written.begin(), s.Written.end());
  }
  std::sort(expected.begin(), expected.end());
  for (const bool backwards : {false, true}) {
    SCOPED_TRACE(backwards ? "backwards" : "forwards");
    if (backwards)
      std::reverse(inputs.begin(), inputs.end());
    const QString output = dir.filePath(QStringLiteral("all.qfx"));
    {
      TConversionWorkflow w;
      w.ProfilesFolder = dir.filePath(QStringLiteral("CSV Mappings")) + QLatin1Char('/');
      QDir().mkpath(w.ProfilesFolder);
      w.ApplyOptions(DefaultWorkflowOptions(QStringLiteral("us")));
      for (const QString &input : inputs)
        ASSERT_TRUE(w.LoadSourceFile(input)) << input.toStdString();
      ASSERT_TRUE(w.ConvertToFile(output));
    }
    std::vector<qint64> written = WrittenAmounts(output);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);
  }
}

} // namespace
