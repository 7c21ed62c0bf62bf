// Reading a statement source into prepared table lines: which loader a file
// goes to, and how a text file is decoded and prepared.
#include "import/SourceLoading.h"

#include "infra/Progress.h"

#include "TestUtil.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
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

TEST(TextSourceTest, AFileOfSeveralBlocksReadsWhole) {
  QTemporaryDir dir;
  QByteArray bytes = "Date,Payee,Amount\r\n";
  QStringList expected = {QStringLiteral("Date,Payee,Amount")};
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
  TProgress::CancelCurrent();
  QStringList lines;
  EXPECT_FALSE(ReadTextSource(path, QStringLiteral("[auto]"), lines));
}

} // namespace
