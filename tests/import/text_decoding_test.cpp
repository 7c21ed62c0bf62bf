/*
 * Checks how raw bytes become lines of text: picking an encoding, converting, splitting at line
 * breaks, plus two helpers that look at a single line. The parameterised suites pair a struct of
 * input and expected output with one comparing test body, so a new behaviour usually needs only a
 * new row in a case list. The choice "[auto]" asks for detection from the bytes, while a named
 * encoding overrides it. Inputs of about a megabyte exercise the converter where one block ends
 * and the next begins, and the statement tables are read from data files at run time.
 */
#include "import/TextDecoding.h"

#include "TestUtil.h"

#include <QFile>

namespace {

struct DecodeCase {
  const char *name;
  QByteArray bytes;
  // A named encoding wins over detection: the bytes C3 A9 give "é" under "[auto]" but "Ã©" under
  // "Western (ANSI)".
  QString choice;
  // Lines without their break characters; a break at the end of the input adds no empty entry.
  QStringList expected;
};

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, LinesInChosenOrDetectedEncoding) {
  EXPECT_EQ(DecodeTextFileLines(GetParam().bytes, GetParam().choice), GetParam().expected);
}

const QString kAuto = QStringLiteral("[auto]");

// Copies the string's 16-bit units as they lie in memory, so the bytes are little-endian only on a
// little-endian host. size() counts units, not characters, hence two bytes for each. No byte-order
// mark is written; cases that need one put FF FE in front.
QByteArray Utf16Le(const QString &s) {
  return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

// Length matters to detection when there is no mark: 450 letters become 900 bytes through Utf16Le,
// and the cases expect those to be recognised as UTF-16. Shortening the line may change which rule
// reads it.
QString LongLine(QChar fill) {
  return QString(450, fill);
}

// Literals are split after some escapes because a hex escape swallows every hex digit that
// follows: "\x9F" directly before "e" would be one number. Bytes holding a zero need an explicit
// length, or the text would end there. In TruncatedUtf16 the five bytes are the mark, 61 00 for
// "a" and a lone 62, which becomes U+FFFD. The 402 ASCII letters pair up into 201 units of 0x6161.
// In InvalidUtf8ReadsAsAnsi, C3 lacks its continuation byte, so the text is read as Windows-1252
// instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeTest,
    ::testing::Values(
        DecodeCase{"AutoPlainAscii", "a,b\r\nc,d\r\n", kAuto, {"a,b", "c,d"}},
        DecodeCase{"AutoMixedLineBreaks", "a\rb\nc\r\nd", kAuto, {"a", "b", "c", "d"}},
        DecodeCase{"AutoUtf8Bom", "\xEF\xBB\xBFM\xC3\xBCller\n", kAuto, {QStringLiteral("Müller")}},
        DecodeCase{"AutoUtf16Bom",
                   QByteArray("\xFF\xFE", 2) + Utf16Le(QStringLiteral("Дата\r\nx")),
                   kAuto,
                   {QStringLiteral("Дата"), QStringLiteral("x")}},
        // Well-formed UTF-8 without a mark whose letters hold no "©" when read as 1252.
        DecodeCase{"AutoUtf8WithoutMark",
                   "Gr\xC3\xBC\xC3\x9F"
                   "e;1\n",
                   kAuto,
                   {QStringLiteral("Grüße;1")}},
        DecodeCase{"AutoUtf8CopyrightRule", "Caf\xC3\xA9\n", kAuto, {QStringLiteral("Café")}},
        DecodeCase{"AutoAnsi", "Caf\xE9 \x80 5\n", kAuto, {QStringLiteral("Café € 5")}},
        DecodeCase{"AutoAnsiLeadingCopyrightStays", "\xA9 x\n", kAuto, {QStringLiteral("© x")}},
        DecodeCase{"AutoLongAsciiSingleLineIsReadAsUtf16",
                   QByteArray(402, 'a'),
                   kAuto,
                   {QString(201, QChar(0x6161))}},
        DecodeCase{"AutoUtf16WithoutMark",
                   Utf16Le(LongLine(QLatin1Char('a')) + QStringLiteral("\nb")),
                   kAuto,
                   {LongLine(QLatin1Char('a')), QStringLiteral("b")}},
        DecodeCase{"ChosenUtf8",
                   "\xEF\xBB\xBFx\xC3\xA9\n",
                   QStringLiteral("UTF8"),
                   {QStringLiteral("xé")}},
        DecodeCase{"ChosenWestern",
                   "\xC3\xA9\n",
                   QStringLiteral("Western (ANSI)"),
                   {QStringLiteral("Ã©")}},
        DecodeCase{"ChosenUnicode",
                   Utf16Le(QStringLiteral("a\r\nb")),
                   QStringLiteral("Unicode"),
                   {"a", "b"}},
        DecodeCase{"ChosenHebrew",
                   "\xF9\xEC\xE5\xED\n",
                   QStringLiteral("Hebrew"),
                   {QStringLiteral("שלום")}},
        DecodeCase{"ChosenJapanese",
                   "\x93\xFA\x95\x74\n",
                   QStringLiteral("Japanese"),
                   {QStringLiteral("日付")}},
        DecodeCase{"ChosenPolish",
                   "\xB3\xF3"
                   "d\xBF\n",
                   QStringLiteral("Polish"),
                   {QStringLiteral("łódż")}},
        DecodeCase{"InvalidUtf8ReadsAsAnsi", "a\xC3(\n", kAuto, {QStringLiteral("aÃ(")}},
        DecodeCase{"TruncatedUtf16",
                   QByteArray("\xFF\xFE"
                              "a\0b",
                              5),
                   kAuto,
                   {QStringLiteral("a\uFFFD")}},
        DecodeCase{"Empty", QByteArray(), kAuto, {}}),
    CaseName());

// Statement files as banks export them: the same table in the encodings a
// file announces by its byte-order mark, in UTF-8 without one and in the
// Windows code page.
struct FileCase {
  const char *name;
  const char *file; // in tests/data/text/
  const char *choice;
};

class TextFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(TextFileTest, ReadsTheSameTable) {
  // The macro must expand to a string literal, since it is joined to "/text/" at compile time
  // inside QStringLiteral.
  QFile f(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/text/") + QLatin1String(GetParam().file));
  // Stops here when the file is absent; otherwise readAll() would give no bytes and the failure
  // would look like a decoding error.
  ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << GetParam().file;
  // The accented letters and the euro sign have different bytes in each encoding, so a wrong guess
  // shows. The quotes and the comma in "1,250.00" stay, because decoding splits lines and not
  // fields.
  const QStringList expected{QStringLiteral("Date,Description,Amount"),
                             QStringLiteral("01/05/2025,Café Müller,-4.50"),
                             QStringLiteral("02/05/2025,Crème brûlée 5 €,-6.00"),
                             QStringLiteral("03/05/2025,SALARY,\"1,250.00\"")};
  EXPECT_EQ(DecodeTextFileLines(f.readAll(), QLatin1String(GetParam().choice)), expected);
}

// Files that appear twice are read once by detection and once by name, and both ways must give the
// same table.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileTest,
    ::testing::Values(FileCase{"Utf8WithMark", "statement-utf8-bom.csv", "[auto]"},
                      FileCase{"Utf8WithMarkChosen", "statement-utf8-bom.csv", "UTF8"},
                      FileCase{"Utf8WithoutMark", "statement-utf8.csv", "[auto]"},
                      FileCase{"Utf16LeWithMark", "statement-utf16le-bom.csv", "[auto]"},
                      FileCase{"Utf16LeWithMarkChosen", "statement-utf16le-bom.csv", "Unicode"},
                      FileCase{"Utf16BeWithMark", "statement-utf16be-bom.csv", "[auto]"},
                      FileCase{"Windows1252", "statement-windows1252.csv", "[auto]"},
                      FileCase{"Windows1252Chosen", "statement-windows1252.csv", "Western (ANSI)"}),
    CaseName());

struct AlignCase {
  const char *name;
  QString line;
  QString expected;
};

class AlignTest : public ::testing::TestWithParam<AlignCase> {};

TEST_P(AlignTest, SpaceAlignedTextBecomesTabSeparated) {
  EXPECT_EQ(AlignSpacedLine(GetParam().line), GetParam().expected);
}

// The first space of a gap turns into the tab and the rest remain: five spaces before "Rent"
// become a tab and four spaces. A single space is kept, as in "Coffee Shop", unless a dollar sign
// follows, where it is replaced. Leading spaces are no gap, and a line that already has a tab is
// returned unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignTest,
    ::testing::Values(
        AlignCase{"TwoSpaces", QStringLiteral("Coffee Shop  12.50"),
                  QStringLiteral("Coffee Shop\t 12.50")},
        AlignCase{"DollarSign", QStringLiteral("Coffee $4.50"), QStringLiteral("Coffee\t$4.50")},
        AlignCase{"LongGap", QStringLiteral("01/02/2024     Rent      -900"),
                  QStringLiteral("01/02/2024\t    Rent\t     -900")},
        AlignCase{"LeadingSpacesStay", QStringLiteral("  x"), QStringLiteral("  x")},
        AlignCase{"TabLineUntouched", QStringLiteral("a\tb  c"), QStringLiteral("a\tb  c")}),
    CaseName());

TEST(WorkbookLineTest, BlankAndCommaOnlyLinesCarryNothing) {
  EXPECT_TRUE(IsEmptyWorkbookLine(QStringLiteral(",,,,,")));
  EXPECT_TRUE(IsEmptyWorkbookLine(QStringLiteral("  \t")));
  EXPECT_FALSE(IsEmptyWorkbookLine(QStringLiteral(",,x,")));
  // Length counts as well: five commas are an empty line, yet 93 are not.
  EXPECT_FALSE(IsEmptyWorkbookLine(QString(93, QLatin1Char(','))));
}

// The converter is fed a megabyte at a time: a sequence that the end of the
// first block cuts decodes as it does in one piece.
struct BlockCase {
  const char *name;
  const char *converter;
  // Must be a whole character in the converter's encoding, so that the prefix never ends inside
  // one.
  QByteArray unit; // the prefix is made of it
  QByteArray tail; // starts just before the end of the first block
};

class DecodeBlocksTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(DecodeBlocksTest, ASequenceCutByABlockEndDecodesAsInOnePiece) {
  // Has to match the block size the converter is fed with; with another value the cut would miss
  // the tail and the test would prove nothing.
  constexpr qsizetype kBlock = 1024 * 1024;
  const BlockCase &c = GetParam();
  // Rounds down to whole units and stays below the block end. A one-byte unit gives 1048575 bytes,
  // leaving one byte of the tail in the first block. The two-byte unit gives 524287 * 2 = 1048574,
  // so the cut falls exactly between the two surrogates.
  const QByteArray prefix = c.unit.repeated((kBlock - 1) / c.unit.size());
  // These two checks prove that the tail really straddles the block end.
  ASSERT_LT(prefix.size(), kBlock);
  ASSERT_GT(prefix.size() + c.tail.size(), kBlock);
  // The expected value decodes the parts separately: the prefix fits in one block and the tail is
  // far shorter, so neither is cut.
  EXPECT_EQ(DecodeCodepage(prefix + c.tail, c.converter),
            DecodeCodepage(prefix, c.converter) + DecodeCodepage(c.tail, c.converter));
}

// Utf8CutShort holds a three-byte sequence with its last byte missing, so the handling of bad
// input must survive the cut too.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeBlocksTest,
    ::testing::Values(BlockCase{"Utf8TwoBytes", "UTF-8", "a", "\xC3\xBC,x"},
                      BlockCase{"Utf8FourBytes", "UTF-8", "a", "\xF0\x9F\x98\x80z"},
                      BlockCase{"Utf8CutShort", "UTF-8", "a", "\xE2\x82x"},
                      BlockCase{"ShiftJis", "windows-932", "a",
                                "\x82\xA0\x82\xA0"
                                "b"},
                      BlockCase{"Gb18030FourBytes", "GB18030", "a",
                                "\x81\x30\x81\x30"
                                "c"},
                      BlockCase{"Utf16Surrogates", "UTF-16LE", QByteArray("a\0", 2),
                                QByteArray("\x3D\xD8\x00\xDE", 4)}),
    CaseName());

// Pure ASCII takes a quicker path than the converter; every byte below 0x80,
// control characters included, must read as the converter reads it inside
// text that does go through the converter (the trailing "\xC3\xBC" is "ü" in
// UTF-8 and two letters in Windows-1252).
TEST(DecodeAsciiTest, PlainAsciiReadsAsTheConverterReadsIt) {
  QByteArray ascii;
  // Starts at zero, so the text contains NUL characters and its length cannot be taken from a
  // terminator.
  for (int b = 0; b < 0x80; ++b)
    ascii.append(static_cast<char>(b));
  ascii = ascii.repeated(9000); // over a megabyte, so more than one block
  for (const char *converter : {"UTF-8", "windows-1252"}) {
    // The two bytes at the end keep the input from being pure ASCII; left() below removes what
    // they decode to, whether one letter or two.
    const QString viaConverter = DecodeCodepage(ascii + "\xC3\xBC", converter);
    const QString quick = DecodeCodepage(ascii, converter);
    // One character for each byte, 128 * 9000 = 1152000 in all.
    ASSERT_EQ(quick.size(), ascii.size()) << converter;
    EXPECT_EQ(quick, viaConverter.left(ascii.size())) << converter;
  }
}

// The encoding each reading reports, by the rule that read the bytes.
struct EncodingNameCase {
  const char *name;
  QByteArray bytes;
  QString choice;
  // Name expected in the output argument, which is a converter name and not the wording of the
  // choice: "Polish" reports "windows-1250".
  const char *encoding;
};

class EncodingNameTest : public ::testing::TestWithParam<EncodingNameCase> {};

TEST_P(EncodingNameTest, ReportsTheEncodingRead) {
  QString encoding;
  const QStringList lines = DecodeTextFileLines(GetParam().bytes, GetParam().choice, &encoding);
  EXPECT_EQ(encoding, QLatin1String(GetParam().encoding));
  // Reporting changes nothing in the reading.
  EXPECT_EQ(lines, DecodeTextFileLines(GetParam().bytes, GetParam().choice));
}

// Plain ASCII reports windows-1252 under detection but UTF-8 when that was chosen, although the
// text is the same. A choice that is not known falls back to windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodingNameTest,
    ::testing::Values(
        EncodingNameCase{"AutoAscii", "a,b\n", kAuto, "windows-1252"},
        EncodingNameCase{"AutoWestern", "Caf\xE9,1\n", kAuto, "windows-1252"},
        EncodingNameCase{"AutoUtf8Bom",
                         "\xEF\xBB\xBF"
                         "a\n",
                         kAuto, "UTF-8"},
        EncodingNameCase{"AutoUtf8WithoutMark",
                         "Gr\xC3\xBC\xC3\x9F"
                         "e\n",
                         kAuto, "UTF-8"},
        EncodingNameCase{"AutoUtf16Bom", QByteArray("\xFF\xFE", 2) + Utf16Le(QStringLiteral("a\n")),
                         kAuto, "UTF-16LE"},
        EncodingNameCase{"AutoUtf16BigEndianBom", QByteArray("\xFE\xFF\x00\x61", 4), kAuto,
                         "UTF-16BE"},
        EncodingNameCase{"AutoUtf16WithoutMark", Utf16Le(LongLine(QLatin1Char('a'))), kAuto,
                         "UTF-16LE"},
        EncodingNameCase{"ChosenUtf8", "a\n", QStringLiteral("UTF8"), "UTF-8"},
        EncodingNameCase{"ChosenWestern", "a\n", QStringLiteral("Western (ANSI)"), "windows-1252"},
        EncodingNameCase{"ChosenUnicode", Utf16Le(QStringLiteral("a\n")), QStringLiteral("Unicode"),
                         "UTF-16LE"},
        EncodingNameCase{"ChosenPolish", "a\n", QStringLiteral("Polish"), "windows-1250"},
        EncodingNameCase{"ChosenJapanese", "a\n", QStringLiteral("Japanese"), "windows-932"},
        EncodingNameCase{"ChosenBaltic", "a\n", QStringLiteral("Baltic"), "windows-1257"},
        EncodingNameCase{"UnknownChoice", "a\n", QStringLiteral("Klingon"), "windows-1252"}),
    CaseName());

} // namespace

// Line breaks: LF, CR and CR LF each end a line; read as LF-only, a CR before
// the LF is dropped and other CRs stay inside the line.
struct LineSplitCase {
  const char *name;
  QString text;
  bool lfOnly;
  QStringList lines;
};

class SplitTextLinesTest : public ::testing::TestWithParam<LineSplitCase> {};

TEST_P(SplitTextLinesTest, EachBreakEndsOneLine) {
  EXPECT_EQ(SplitTextLines(GetParam().text, GetParam().lfOnly), GetParam().lines);
}

// A CR followed by LF is one break, but LF followed by CR is two. So "a\r\r\nb" gives "a", an
// empty line and "b". With lfOnly, "\r\n\r\r\nx" gives an empty line, "\r" and "x", as just the CR
// next to the LF is dropped. Empty text gives no lines at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextLinesTest,
    ::testing::Values(
        LineSplitCase{"Empty", QString(), false, {}},
        LineSplitCase{"NoBreak", QStringLiteral("a"), false, {QStringLiteral("a")}},
        LineSplitCase{"TrailingBreak", QStringLiteral("a\n"), false, {QStringLiteral("a")}},
        LineSplitCase{
            "Mixed",
            QStringLiteral("a\r\nb\rc\nd"),
            false,
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        LineSplitCase{"CrBeforeCrLf",
                      QStringLiteral("a\r\r\nb"),
                      false,
                      {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        LineSplitCase{"LfCr",
                      QStringLiteral("a\n\rb"),
                      false,
                      {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        LineSplitCase{
            "EmptyLines", QStringLiteral("\r\n\r\n\n"), false, {QString(), QString(), QString()}},
        LineSplitCase{"LfOnlyKeepsLoneCr",
                      QStringLiteral("a\rb\r\nc\r"),
                      true,
                      {QStringLiteral("a\rb"), QStringLiteral("c\r")}},
        LineSplitCase{"LfOnlyEmptyCrLf",
                      QStringLiteral("\r\n\r\r\nx"),
                      true,
                      {QString(), QStringLiteral("\r"), QStringLiteral("x")}}),
    CaseName());
