// Reading a statement source into prepared table lines: which loader a file
// goes to, and how a text file is decoded and prepared.
#include "import/SourceLoading.h"

#include "infra/Progress.h"

#include "TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The returned path lies inside dir, so dir must outlive the reading. The local QFile closes when
// the function returns, which flushes the bytes before a test opens the path again.
QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  // EXPECT rather than ASSERT, since a fatal assertion returns without a value and so does not
  // compile in a function that returns a QString.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  return path;
}

struct KindCase {
  const char *name;
  QString file;
  TSourceKind kind;
};

class SourceKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(SourceKindTest, ByExtension) {
  EXPECT_EQ(SourceKindOf(GetParam().file), GetParam().kind);
}

// The upper-case names show that letter case does not affect the choice, and README that a name
// without an extension is Unsupported rather than taken as text.
INSTANTIATE_TEST_SUITE_P(Cases, SourceKindTest,
                         ::testing::Values(KindCase{"Csv", "a/b.csv", TSourceKind::Text},
                                           KindCase{"UpperTxt", "B.TXT", TSourceKind::Text},
                                           KindCase{"Xls", "book.xls", TSourceKind::Excel},
                                           KindCase{"Xlsx", "book.XLSX", TSourceKind::Excel},
                                           KindCase{"Tab", "data.tab", TSourceKind::Unsupported},
                                           KindCase{"Htm", "page.htm", TSourceKind::Unsupported},
                                           KindCase{"None", "README", TSourceKind::Unsupported}),
                         CaseName());

struct TextSourceCase {
  const char *name;
  QString file;
  QByteArray bytes;
  QString encoding;
  QStringList expected;
};

class TextSourceTest : public ::testing::TestWithParam<TextSourceCase> {};

TEST_P(TextSourceTest, ReadDecodedAndPrepared) {
  QTemporaryDir dir;
  QStringList lines;
  ASSERT_TRUE(ReadTextSource(WriteFile(dir, GetParam().file, GetParam().bytes), GetParam().encoding,
                             lines));
  EXPECT_EQ(lines, GetParam().expected);
}

// The .txt case drops the blank first line and turns the first space before an amount into a tab,
// so two spaces become a tab and a space. A line that already holds a tab stays as it is, and so
// does the same text in a .csv. The bytes C3 BC read as ü under [auto] but as Ã¼ under Western
// (ANSI), so an explicit choice wins over detection.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextSourceTest,
    ::testing::Values(
        TextSourceCase{"TxtAligned",
                       "s.txt",
                       "\r\nCoffee Shop  12.50\nCoffee $4.50\nA\tB  C\n",
                       "[auto]",
                       {"Coffee Shop\t 12.50", "Coffee\t$4.50", "A\tB  C"}},
        TextSourceCase{
            "CsvNotAligned", "s.csv", "Coffee Shop  12.50\n", "[auto]", {"Coffee Shop  12.50"}},
        TextSourceCase{"Utf8WithoutMarkIsUtf8",
                       "u.csv",
                       "Date,Payee\n01/02/2025,M\xC3\xBCller\n",
                       "[auto]",
                       {"Date,Payee", QStringLiteral("01/02/2025,Müller")}},
        TextSourceCase{"WesternChoiceReads1252",
                       "w.csv",
                       "a,M\xC3\xBCller\n",
                       "Western (ANSI)",
                       {QStringLiteral("a,MÃ¼ller")}},
        TextSourceCase{
            "Windows1252Auto", "l.csv", "a,M\xFCller\n", "[auto]", {QStringLiteral("a,Müller")}},
        TextSourceCase{"JoinsBrokenRecords",
                       "j.csv",
                       "\n\nd,\"two\nlines\",1\n",
                       "[auto]",
                       {"d,\"two lines\",1"}}),
    CaseName());

// A plain TEST can share this name because the parameterised cases register under the prefix
// Cases/, so the two fixture classes do not meet in one suite.
TEST(TextSourceTest, AFileOfSeveralBlocksReadsWhole) {
  QTemporaryDir dir;
  QByteArray bytes = "Date,Payee,Amount\r\n";
  QStringList expected = {QStringLiteral("Date,Payee,Amount")};
  // Each row takes 27 bytes plus the digits of i, line end included. The changing length shifts
  // the two-byte ü and the CR LF pairs against block boundaries, so a character cut in two would
  // show up as a differing line.
  for (int i = 0; bytes.size() < 3 * 1024 * 1024 + 7; ++i) {
    const QByteArray line = "01/02/2025,M\xC3\xBCller " + QByteArray::number(i) + ",-1.00";
    bytes += line + "\r\n";
    expected.append(QString::fromUtf8(line));
  }
  QStringList lines;
  ASSERT_TRUE(ReadTextSource(WriteFile(dir, QStringLiteral("big.csv"), bytes),
                             QStringLiteral("[auto]"), lines));
  EXPECT_EQ(lines, expected);
}

TEST(TextSourceTest, CancelledReadingGivesNothing) {
  QTemporaryDir dir;
  const QString path = WriteFile(dir, QStringLiteral("a.csv"), "a,b\n");
  TProgress progress([](int) { return true; });
  // The cancel comes before reading starts, so even this four-byte file must be given up. The
  // progress object is not passed to ReadTextSource, which has to notice the cancellation by
  // itself.
  TProgress::CancelCurrent();
  QStringList lines;
  EXPECT_FALSE(ReadTextSource(path, QStringLiteral("[auto]"), lines));
}

// --- Inputs that are no statement -------------------------------------------

// Text in UTF-16: little-endian (with or without a byte-order mark) or
// big-endian with one.
QByteArray Utf16(const QString &text, bool bigEndian, bool mark) {
  QByteArray out;
  if (mark)
    out += bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
  for (const QChar c : text) {
    // The cast of the low half drops the upper bits: Д, U+0414, gives high 04 and low 14.
    // Characters beyond U+FFFF would come out as two units, as QString stores them.
    const char high = static_cast<char>(c.unicode() >> 8), low = static_cast<char>(c.unicode());
    // The explicit length of 1 is needed because a lone char has no terminator and is often NUL: D
    // becomes 44 00 in little-endian order.
    out += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1}
                     : QByteArray{&low, 1} + QByteArray{&high, 1};
  }
  return out;
}

QByteArray Statement(int rows) {
  QByteArray s = "Date,Payee,Amount\r\n";
  for (int i = 0; i < rows; ++i)
    s += "01/02/2025,Shop " + QByteArray::number(i) + ",-1.00\r\n";
  return s;
}

// The first bytes of a program: a header with NULs, then code.
QByteArray Program() {
  // The literal is split after \x7F because the E that follows is a hex digit and would be read
  // into the escape. The length counts 1 + 3 + 3 bytes.
  QByteArray b("\x7F"
               "ELF\x02\x01\x01",
               7);
  b += QByteArray(9, '\0');
  // 37 is odd, so the formula runs through all 256 byte values in each 256 steps, and the code
  // part holds NULs and control characters too.
  for (int i = 0; i < 4000; ++i)
    b += static_cast<char>((i * 37 + 11) % 256);
  return b;
}

struct StatementCheckCase {
  const char *name;
  QByteArray bytes;
  const char *refusal; // part of the reason; "" when the bytes may be a statement
};

class StatementCheckTest : public ::testing::TestWithParam<StatementCheckCase> {};

TEST_P(StatementCheckTest, RefusesWhatIsNoText) {
  const QString why = NotAStatementReason(GetParam().bytes);
  // An empty refusal expects an empty reason. QString compares null and empty as equal, so either
  // one passes.
  if (*GetParam().refusal)
    EXPECT_TRUE(why.contains(QLatin1String(GetParam().refusal))) << why.toStdString();
  else
    EXPECT_EQ(why, QString());
}

// n control characters (form feed) spread over 1000 bytes of text.
QByteArray WithControls(int n) {
  // Statement(40) has 1049 bytes, enough to cut exactly 1000, which makes one form feed 0.1
  // percent.
  QByteArray b = Statement(40).left(1000);
  // Positions run 10, 100, 190 and so on. With n at 11 the last is 910; a twelfth would land on
  // index 1000, past the end, so n must not exceed 11.
  for (int i = 0; i < n; ++i)
    b[10 + i * 90] = '\f';
  return b;
}

// Ten form feeds in 1000 bytes pass and eleven do not, while the CR and LF bytes do not count. The
// UTF-16 version has 2002 bytes, so its eleven are refused only if the share is taken of
// characters. The closing 1A passes although it is 1 of 70 bytes. A line of exactly 1 MiB passes
// without its line end being counted, and a lone CR ends a line, or the two 700 KiB halves would
// exceed the limit together.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatementCheckTest,
    ::testing::Values(
        StatementCheckCase{"Csv", Statement(3), ""}, StatementCheckCase{"Empty", "", ""},
        StatementCheckCase{"Program", Program(), "NUL bytes"},
        StatementCheckCase{"OneNulLate", Statement(3000) + QByteArray(1, '\0') + "x\n",
                           "NUL bytes"},
        StatementCheckCase{"OnePercentControls", WithControls(10), ""},
        StatementCheckCase{"MoreThanOnePercentControls", WithControls(11), "control characters"},
        StatementCheckCase{"DosEndOfFileMark", Statement(2) + "\x1A", ""},
        StatementCheckCase{"Utf16LittleEndianMark",
                           Utf16(QString::fromLatin1(Statement(5)), false, true), ""},
        StatementCheckCase{"Utf16BigEndianMark",
                           Utf16(QString::fromLatin1(Statement(5)), true, true), ""},
        StatementCheckCase{"Utf16WithoutMark",
                           Utf16(QString::fromLatin1(Statement(5)), false, false), ""},
        StatementCheckCase{"Utf16Cyrillic",
                           Utf16(QStringLiteral("Дата;Получатель;Сумма\r\n01.02.2025;Магазин;-1,00"
                                                "\r\n"),
                                 false, true),
                           ""},
        StatementCheckCase{
            "Utf16WithNulCharacter",
            Utf16(QString::fromLatin1(Statement(5)) + QChar(0) + QLatin1String("x"), false, true),
            "NUL characters"},
        StatementCheckCase{"Utf16Controls",
                           Utf16(QString::fromLatin1(WithControls(11)), false, true),
                           "control characters"},
        StatementCheckCase{"LineOverOneMiB", "a,b\n" + QByteArray(1024 * 1024 + 1, 'x') + "\n1,2\n",
                           "line 2 is longer than 1 MiB"},
        StatementCheckCase{"LineOfOneMiB", QByteArray(1024 * 1024, 'x') + "\r\n", ""},
        StatementCheckCase{"CarriageReturnLines",
                           QByteArray(700 * 1024, 'x') + "\r" + QByteArray(700 * 1024, 'y'), ""},
        StatementCheckCase{"LongCarriageReturnLine", "a\rb\r" + QByteArray(1024 * 1024 + 1, 'x'),
                           "line 3 is longer than 1 MiB"}),
    CaseName());

// Reading refuses such a file before decoding it, with the reason; a file
// that cannot be opened gives the system's reason.
TEST(StatementCheckTest, ReadingGivesTheReason) {
  QTemporaryDir dir;
  QStringList lines;
  QString error;
  EXPECT_FALSE(ReadTextSource(WriteFile(dir, QStringLiteral("x.csv"), Program()),
                              QStringLiteral("[auto]"), lines, nullptr, nullptr, &error));
  EXPECT_TRUE(error.contains(QLatin1String("NUL bytes"))) << error.toStdString();
  EXPECT_TRUE(lines.isEmpty());
  // The error string still holds the NUL reason from the call before, so the exact comparison
  // below also proves that it is replaced.
  EXPECT_FALSE(ReadTextSource(dir.filePath(QStringLiteral("none.csv")), QStringLiteral("[auto]"),
                              lines, nullptr, nullptr, &error));
  EXPECT_EQ(error, QStringLiteral("No such file or directory"));
  // UTF-16 text with a mark is read as before.
  ASSERT_TRUE(ReadTextSource(WriteFile(dir, QStringLiteral("u.csv"),
                                       Utf16(QString::fromLatin1(Statement(1)), false, true)),
                             QStringLiteral("[auto]"), lines, nullptr, nullptr, &error));
  EXPECT_EQ(lines, (QStringList{"Date,Payee,Amount", "01/02/2025,Shop 0,-1.00"}));
}

} // namespace
