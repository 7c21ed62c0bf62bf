/*
 * Checks how a tab-separated directory of financial institutions is found, read, listed and
 * filtered. Bytes are decoded to text, split into lines and parsed into entries, first step by
 * step and then through TFiDirectory, which keeps the result for one file name. The filter works
 * on the parsed entries and gives row numbers. Finding the file is separate: an environment
 * becomes an ordered list of places, and the first usable file in that order is returned with its
 * origin. The search tests build their folders in a temporary directory.
 */
#include "qfx/FiDirectory.h"

#include "TestUtil.h"

#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The order of the names matters, as the lists are compared as whole strings. BANKING in a line
// stands for the first three names, CREDIT for CREDITCARD, and INVEST or INVESTMENT for the last.
const QString kAll = QStringLiteral("CHECKING,SAVINGS,CREDITLINE,CREDITCARD,INVESTMENT");
const QString kBanking = QStringLiteral("CHECKING,SAVINGS,CREDITLINE");

// The path is joined at compile time, so LEDGRIX_TEST_DATA_DIR has to be a string literal.
QString Fixture() {
  return QStringLiteral(LEDGRIX_TEST_DATA_DIR "/fidir/fidir-sample.txt");
}

// Creates missing parent folders and replaces a file that is already there. A failed ASSERT leaves
// this helper but not the calling test, and it requires the void return type.
void WriteFile(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

// A directory file with two header lines and the given institution lines.
QByteArray DirectoryBytes(const QStringList &institutions) {
  // Parsing drops the first two lines, so without these headers the first two institutions would
  // be lost. The text is written as Latin-1, which limits the institution lines to characters of
  // that set.
  QStringList lines{QStringLiteral("header one"), QStringLiteral("header two")};
  lines += institutions;
  return lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
}

// --- One line ----------------------------------------------------------------

struct LineCase {
  const char *name;
  QString line;
  QString id, description, supports;
  bool listed;
};

class FiDirLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(FiDirLineTest, ReadsIdDescriptionAndSupports) {
  const LineCase &c = GetParam();
  const TFiDirEntry e = ParseFiDirLine(c.line);
  EXPECT_EQ(e.ID, c.id);
  EXPECT_EQ(e.Description, c.description);
  EXPECT_EQ(e.Supports, c.supports);
  // Whether an entry is listed is decided apart from parsing it. An identifier is enough by
  // itself; without one, the entry needs both a description and a non-empty list of supported
  // accounts.
  EXPECT_EQ(FiDirEntryListed(e), c.listed);
}

// After the identifier, plain numbers are passed over and the next field is the description, even
// an empty one: in "12345, 0, 7, Some Bank" the 0 and 7 are skipped. If there are just numbers,
// the last one serves. The field right after the description is not tried as the status. From the
// status on, the first field with &WEB-CONNECT decides the services, so in
// ServicesAfterOtherFields CREDIT counts and the later BANKING does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, FiDirLineTest,
    ::testing::Values(
        LineCase{"NumbersBeforeDescriptionPassedOver",
                 "12345\t0\t7\tSome Bank\tx\tACTIVE\t&WEB-CONNECT BANKING CREDIT", "12345",
                 "Some Bank", "CHECKING,SAVINGS,CREDITLINE,CREDITCARD", true},
        LineCase{"NoWebConnect", "20001\t3\tPrairie CU\tUS\tACTIVE\t&EXPRESS BANKING", "20001",
                 "Prairie CU", "", true},
        LineCase{"InactiveCountsAsStatus", "20002\tOld Harbour\tUS\tINACTIVE\t&WEB-CONNECT BANKING",
                 "20002", "Old Harbour", kBanking, true},
        LineCase{"AllThreeServicesLowerCase",
                 "20004\tBanque\tCA\tActive\t&Web-Connect Banking Credit Invest", "20004", "Banque",
                 kAll, true},
        LineCase{"InvestmentOnly", "7\tBroker\tUS\tACTIVE\t&WEB-CONNECT INVESTMENT", "7", "Broker",
                 "INVESTMENT", true},
        LineCase{"QuotedFieldWithDoubledQuote",
                 "20003\t\"Smith \"\"&\"\" Sons\"\tUS\tACTIVE\t&WEB-CONNECT CREDIT", "20003",
                 "Smith \"&\" Sons", "CREDITCARD", true},
        LineCase{"QuotedFieldHoldingTab", "9\t\"Tab\tBank\"\tUS\tACTIVE\t&WEB-CONNECT BANKING", "9",
                 "Tab\tBank", kBanking, true},
        LineCase{"QuotedIdentifier", "\"42\"\tBank\tUS\tACTIVE\t&WEB-CONNECT BANKING", "42", "Bank",
                 kBanking, true},
        LineCase{"TextAfterClosingQuoteKept", "9\t\"Big\" Bank\tUS\tACTIVE\t&WEB-CONNECT BANKING",
                 "9", "Big Bank", kBanking, true},
        LineCase{"UnclosedQuoteRunsToLineEnd", "9\t\"Open\tUS\tACTIVE\t&WEB-CONNECT BANKING", "9",
                 "Open\tUS\tACTIVE\t&WEB-CONNECT BANKING", "", true},
        LineCase{"StatusRightAfterDescriptionPassedOver", "9\tBank\tACTIVE\t&WEB-CONNECT BANKING",
                 "9", "Bank", "", true},
        LineCase{"StatusAndServicesInOneField", "9\tBank\tUS\tACTIVE &WEB-CONNECT BANKING", "9",
                 "Bank", kBanking, true},
        LineCase{"ServicesAfterOtherFields",
                 "9\tBank\tUS\tACTIVE\t&DIRECT-CONNECT\t&WEB-CONNECT CREDIT\t&WEB-CONNECT BANKING",
                 "9", "Bank", "CREDITCARD", true},
        LineCase{"ServicesBeforeStatusNotRead",
                 "9\tBank\tUS\t&WEB-CONNECT BANKING\tACTIVE\t&EXPRESS", "9", "Bank", "", true},
        LineCase{"EmptyFieldIsTheDescription", "9\t0\t\tUS\tACTIVE\t&WEB-CONNECT BANKING", "9", "",
                 kBanking, true},
        LineCase{"AllNumbersTakesTheLast", "20005\t4\t17", "20005", "17", "", true},
        LineCase{"IdentifierOnly", "20005", "20005", "", "", true},
        LineCase{"SignedNumberIsText", "9\t-1\tBank\tUS\tACTIVE\t&WEB-CONNECT BANKING", "9", "-1",
                 kBanking, true},
        LineCase{"EmptyIdentifierListedWithDescriptionAndSupports",
                 "\t5\tNameless\tUS\tACTIVE\t&WEB-CONNECT BANKING", "", "Nameless", kBanking, true},
        LineCase{"EmptyIdentifierWithoutSupportsSkipped", "\tNameless\tUS\tACTIVE\t&EXPRESS", "",
                 "Nameless", "", false},
        LineCase{"EmptyIdentifierWithoutDescriptionSkipped", "\t\t\t", "", "", "", false},
        LineCase{"EmptyLineSkipped", "", "", "", "", false},
        LineCase{"UpperCasingIsAsciiOnly", "9\tBank\tUS\t\u00E1ctive\t&WEB-CONNECT BANKING", "9",
                 "Bank", "", true}),
    CaseName());

// A tab at the end opens one more empty field, and an empty line still has one field, so the
// identifier can be read from any line. Commas, semicolons and spaces do not separate.
TEST(FiDirLineTest, SplitsFieldsAtEveryTab) {
  EXPECT_EQ(SplitFiDirFields(u"a\t\tb\t"), (QStringList{"a", "", "b", ""}));
  EXPECT_EQ(SplitFiDirFields(u""), QStringList{QString()});
  EXPECT_EQ(SplitFiDirFields(u"a b,c;d"), QStringList{"a b,c;d"});
}

// The notice is made for display; the entry's own Supports stays empty, and the listing rule
// depends on that.
TEST(FiDirLineTest, SupportsColumnShowsNotAllowedWhenEmpty) {
  EXPECT_EQ(FiDirSupportsColumn(QString()), QStringLiteral("NOT ALLOWED, MIGHT NOT IMPORT"));
  EXPECT_EQ(FiDirSupportsColumn(kBanking), kBanking);
}

TEST(FiDirLineTest, DefaultIdentifiersSupportEveryAccountType) {
  EXPECT_EQ(UsINTUBID().id, QStringLiteral("3000"));
  EXPECT_EQ(UsINTUBID().supports, kAll);
  EXPECT_EQ(CanadaINTUBID().id, QStringLiteral("2"));
  EXPECT_EQ(CanadaINTUBID().supports, kAll);
}

// --- Reading the file -----------------------------------------------------------

TEST(FiDirFileTest, FixtureListsItsInstitutions) {
  TFiDirectory dir;
  ASSERT_TRUE(dir.Load(Fixture()));
  ASSERT_TRUE(dir.Readable());
  // Counts the lines of the file, not the entries: 14 lines less two headers, one line without
  // identifier and description and one empty line leave the 10 entries below.
  EXPECT_EQ(dir.LineCount(), 14);
  QStringList ids, supports;
  for (const TFiDirEntry &e : dir.Entries()) {
    ids << e.ID;
    supports << FiDirSupportsColumn(e.Supports);
  }
  // The header lines, the line without identifier and description and the
  // empty line are not listed; the line with an unclosed quote is.
  EXPECT_EQ(ids, (QStringList{"12345", "20001", "20002", "20003", "20004", "20005", "", "20006",
                              "20007", "20008"}));
  EXPECT_EQ(supports.at(0), QStringLiteral("CHECKING,SAVINGS,CREDITLINE,CREDITCARD"));
  EXPECT_EQ(supports.at(1), FiDirNotAllowedText());
  EXPECT_EQ(dir.Entries().at(3).Description, QStringLiteral("Smith \"&\" Sons Brokerage"));
  // Windows-1252 without a byte-order mark.
  EXPECT_EQ(dir.Entries().at(4).Description, QStringLiteral("Banque Cr\u00E9dit Populaire"));
  EXPECT_EQ(dir.Entries().at(4).Supports, kAll);
  // U+2019 is byte 0x92 in Windows-1252 but a control character in Latin-1, so this description
  // tells the two decodings apart.
  EXPECT_EQ(dir.Entries().at(7).Description, QStringLiteral("Peach\u2019s Card Services"));
  EXPECT_EQ(dir.Entries().at(9).Supports, kBanking);
}

TEST(FiDirFileTest, LoadsOncePerFileName) {
  QTemporaryDir tmp;
  const QString path = tmp.filePath("fidir.txt");
  WriteFile(path, DirectoryBytes({"1\tFirst\tUS\tACTIVE\t&WEB-CONNECT BANKING"}));
  TFiDirectory dir;
  EXPECT_TRUE(dir.Load(path));
  // The same name now has other content, which the next Load must not pick up.
  WriteFile(path, DirectoryBytes({"2\tSecond\tUS\tACTIVE\t&WEB-CONNECT BANKING"}));
  // False means that the name is the one already loaded and nothing was read; the entries of the
  // first reading stay.
  EXPECT_FALSE(dir.Load(path));
  ASSERT_EQ(dir.Entries().size(), 1);
  EXPECT_EQ(dir.Entries().at(0).ID, QStringLiteral("1"));
  EXPECT_TRUE(dir.Load(Fixture()));
  // Just the latest name is remembered. Loading the fixture in between makes this path new again,
  // so its changed content is read at last.
  EXPECT_TRUE(dir.Load(path));
  EXPECT_EQ(dir.Entries().at(0).ID, QStringLiteral("2"));
}

struct EncodingCase {
  const char *name;
  QByteArray bytes;
  QString description;
};

class FiDirEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(FiDirEncodingTest, DecodesByByteOrderMarkElseWindows1252) {
  const EncodingCase &c = GetParam();
  const QStringList lines = SplitFiDirLines(DecodeFiDirText(c.bytes));
  // Two headers and one institution. The line break at the end of the bytes must not add a fourth
  // line.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines.at(0), QStringLiteral("h1"));
  EXPECT_EQ(ParseFiDirLine(lines.at(2)).Description, c.description);
}

// Puts the byte-order mark first and then each 16-bit unit in the chosen byte order.
QByteArray Utf16(const QString &text, bool littleEndian) {
  QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
  for (const QChar c : text) {
    const char lo = static_cast<char>(c.unicode() & 0xFF);
    const char hi = static_cast<char>(c.unicode() >> 8);
    // The length 1 is given explicitly because one of the bytes is often zero: "h" is 0x0068,
    // written as 68 00 in little-endian order. Read as a C string, that zero byte would vanish.
    out += littleEndian ? QByteArray{&lo, 1} + QByteArray{&hi, 1}
                        : QByteArray{&hi, 1} + QByteArray{&lo, 1};
  }
  return out;
}

// The euro sign separates the encodings well: it is byte 0x80 in Windows-1252, three bytes in
// UTF-8 and one unit in UTF-16.
const QString kEuroText = QStringLiteral("h1\r\nh2\r\n1\tCaf\u00E9 \u20AC Bank\r\n");

// Without a mark the bytes are read as Windows-1252 even where they form valid UTF-8: C3 A9
// becomes two characters, not one accented letter. Byte 0x81, which that code page leaves
// undefined, comes through as U+0081. The curly quotes 0x93 and 0x94 do not act as field quotes
// and stay in the description. The cases also vary the line breaks between CR LF, LF and CR.
INSTANTIATE_TEST_SUITE_P(
    Cases, FiDirEncodingTest,
    ::testing::Values(EncodingCase{"Windows1252",
                                   QByteArray("h1\r\nh2\r\n1\tCaf\xE9 \x80 Bank\r\n"),
                                   QStringLiteral("Caf\u00E9 \u20AC Bank")},
                      EncodingCase{"Windows1252QuotesAndUndefinedBytes",
                                   QByteArray("h1\nh2\n1\t\x93Quoted\x94 \x81\n"),
                                   QStringLiteral("\u201CQuoted\u201D \u0081")},
                      EncodingCase{"Utf8WithMark", QByteArray("\xEF\xBB\xBF") + kEuroText.toUtf8(),
                                   QStringLiteral("Caf\u00E9 \u20AC Bank")},
                      EncodingCase{"Utf8WithoutMarkReadAs1252",
                                   QByteArray("h1\rh2\r1\tCaf\xC3\xA9\r"),
                                   QStringLiteral("Caf\u00C3\u00A9")},
                      EncodingCase{"Utf16LittleEndian", Utf16(kEuroText, true),
                                   QStringLiteral("Caf\u00E9 \u20AC Bank")},
                      EncodingCase{"Utf16BigEndian", Utf16(kEuroText, false),
                                   QStringLiteral("Caf\u00E9 \u20AC Bank")}),
    CaseName());

// CR LF counts as one break. An empty line in the middle is kept, while a break at the end adds no
// line and an empty text has none.
TEST(FiDirFileTest, LineBreaks) {
  EXPECT_EQ(SplitFiDirLines("a\r\nb\rc\nd"), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitFiDirLines("a\n\nb\r\n"), (QStringList{"a", "", "b"}));
  EXPECT_EQ(SplitFiDirLines(QString()), QStringList());
}

TEST(FiDirFileTest, FileOverTheLimitRefusedLikeAnUnreadableOne) {
  QTemporaryDir tmp;
  const QString path = tmp.filePath("fidir.txt");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Sparse: no 64 MB are written.
    ASSERT_TRUE(f.resize(kMaxFiDirFileSize + 1));
  }
  // The list starts with an old line to show that a refused read clears it instead of leaving
  // earlier content for the caller.
  QStringList lines{QStringLiteral("stale")};
  EXPECT_FALSE(FiDirFileUsable(path));
  EXPECT_FALSE(ReadFiDirFile(path, lines));
  EXPECT_TRUE(lines.isEmpty());
  TFiDirectory dir;
  // Load reports that a new name was taken up, not that reading worked; Readable() has to be asked
  // for that.
  EXPECT_TRUE(dir.Load(path));
  EXPECT_FALSE(dir.Readable());
  EXPECT_TRUE(dir.Entries().isEmpty());

  // The limit itself is still allowed: one byte less than before makes the file usable.
  ASSERT_TRUE(QFile(path).resize(kMaxFiDirFileSize));
  EXPECT_TRUE(FiDirFileUsable(path));
}

// A missing file, a folder and an empty path are refused in the same way, by the return value.
TEST(FiDirFileTest, MissingFileOrFolderGivesNoRows) {
  QTemporaryDir tmp;
  QStringList lines;
  EXPECT_FALSE(ReadFiDirFile(tmp.filePath("missing.txt"), lines));
  EXPECT_FALSE(ReadFiDirFile(tmp.path(), lines));
  EXPECT_FALSE(ReadFiDirFile(QString(), lines));
}

// --- The filter -----------------------------------------------------------------

struct FilterCase {
  const char *name;
  QString filter;
  // Positions in the list of entries, counted from 0 after the header lines, in ascending order.
  QList<int> rows;
};

class FiDirFilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FiDirFilterTest, KeepsRowsWhoseIdOrDescriptionContainsTheText) {
  // Row 2 names no service after &WEB-CONNECT and is listed for its identifier alone, so it keeps
  // its place in the numbering.
  const QList<TFiDirEntry> entries = ParseFiDirLines({
      "h1", "h2",
      "12345\tSome Bank\tUS\tACTIVE\t&WEB-CONNECT BANKING",   // 0
      "20001\tPrairie 123\tUS\tACTIVE\t&EXPRESS",             // 1
      "20002\tCaisse \u00E9pargne\tCA\tACTIVE\t&WEB-CONNECT", // 2
      "abc9\tTrust\tUS\tACTIVE\t&WEB-CONNECT CREDIT",         // 3
  });
  // Compared as vectors: Qt 6.4 compares two empty int lists with memcmp on
  // null pointers, which the undefined-behaviour sanitizer reports.
  const QList<int> rows = FilterFiDirEntries(entries, GetParam().filter);
  EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()),
            std::vector<int>(GetParam().rows.begin(), GetParam().rows.end()));
}

// Case is ignored for ASCII letters alone: with the small accented letter "PARGNE" finds row 2,
// with the capital one it finds nothing. "123" matches the identifier of row 0 and the description
// of row 1. CHECKING finds nothing although row 0 supports it, and the space at the end of "some "
// is not trimmed.
INSTANTIATE_TEST_SUITE_P(Cases, FiDirFilterTest,
                         ::testing::Values(FilterCase{"EmptyKeepsAll", "", {0, 1, 2, 3}},
                                           FilterCase{"DescriptionIgnoringCase", "bank", {0}},
                                           FilterCase{"IdentifierPart", "123", {0, 1}},
                                           FilterCase{"IdentifierLetters", "ABC", {3}},
                                           FilterCase{
                                               "NonAsciiComparedExactly", "\u00C9PARGNE", {}},
                                           FilterCase{"NonAsciiExact", "\u00E9PARGNE", {2}},
                                           FilterCase{"SupportsNotSearched", "CHECKING", {}},
                                           FilterCase{"SpaceIsPartOfTheText", "some ", {0}},
                                           FilterCase{"NoMatch", "zzz", {}}),
                         CaseName());

// --- Finding the file --------------------------------------------------------------

class FiDirSearchTest : public ::testing::Test {
protected:
  // Points all places of the search into the temporary folder, so files of the user's real home
  // cannot affect the results. WinePrefix and RememberedPath stay unset until a test needs them.
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    home = tmp.filePath("home");
    QDir().mkpath(home);
    env.Home = home;
    env.CommonAppDataFolder = tmp.filePath("xdg");
    env.ProgramFolder = tmp.filePath("prefix/bin");
    QDir().mkpath(env.ProgramFolder);
  }
  QString Place(const QString &relative) {
    const QString path = tmp.filePath(relative);
    WriteFile(path, DirectoryBytes({"1\tBank\tUS\tACTIVE\t&WEB-CONNECT BANKING"}));
    return path;
  }
  // Builds the places anew on each call, so a test can add files or change env between two
  // searches.
  TFiDirLocation Find() { return FindFiDirFile(FiDirSearchPlaces(env)); }

  QTemporaryDir tmp;
  QString home;
  TFiDirEnvironment env;
};

TEST_F(FiDirSearchTest, PlacesInSearchOrder) {
  QDir().mkpath(home + "/.wine");
  QDir().mkpath(home + "/.wine-b");
  QDir().mkpath(home + "/.wine-a");
  QDir().mkpath(home + "/wine-not-hidden");
  const TFiDirSearchPlaces places = FiDirSearchPlaces(env);
  // The main prefix comes first, then the other hidden .wine folders by name, although .wine-b was
  // created before .wine-a, and the common folder last. The folder without the leading dot is not
  // taken.
  EXPECT_EQ(places.AppDataFolders,
            (QStringList{home + "/.wine/drive_c/ProgramData", home + "/.wine-a/drive_c/ProgramData",
                         home + "/.wine-b/drive_c/ProgramData", tmp.filePath("xdg")}));
  EXPECT_EQ(places.ShippedFiles, (QStringList{tmp.filePath("prefix/share/ledgrix/fidir-qfx.txt"),
                                              tmp.filePath("prefix/bin/fidir-qfx.txt")}));

  env.WinePrefix = tmp.filePath("elsewhere");
  EXPECT_EQ(FiDirSearchPlaces(env).AppDataFolders,
            (QStringList{tmp.filePath("elsewhere/drive_c/ProgramData"),
                         home + "/.wine/drive_c/ProgramData", home + "/.wine-a/drive_c/ProgramData",
                         home + "/.wine-b/drive_c/ProgramData", tmp.filePath("xdg")}));
  // A prefix named twice is searched once.
  env.WinePrefix = home + "/.wine-b/";
  // The trailing slash must not make the prefix look like another one. It keeps the front place
  // that WinePrefix gives it and is left out among the folders found in the home.
  EXPECT_EQ(FiDirSearchPlaces(env).AppDataFolders,
            (QStringList{home + "/.wine-b/drive_c/ProgramData", home + "/.wine/drive_c/ProgramData",
                         home + "/.wine-a/drive_c/ProgramData", tmp.filePath("xdg")}));
}

TEST_F(FiDirSearchTest, StartPatterns) {
  // Quicken folders are looked for directly and below Intuit, QuickBooks folders just below
  // Intuit. The star lets names with a year match, such as "QuickBooks 2024".
  EXPECT_EQ(FiDirStartPatterns("/pd"),
            (QStringList{"/pd/Quicken*", "/pd/Intuit/Quicken*", "/pd/Intuit/QuickBook*"}));
}

// Files are added from the lowest rank to the highest and the earlier ones stay, so each step
// shows the new file winning over all those before it.
TEST_F(FiDirSearchTest, FirstPlaceWins) {
  const QString shippedBeside = Place("prefix/bin/fidir-qfx.txt");
  EXPECT_EQ(Find().Path, shippedBeside);
  EXPECT_EQ(Find().Origin, TFiDirOrigin::Shipped);
  const QString shippedData = Place("prefix/share/ledgrix/fidir-qfx.txt");
  EXPECT_EQ(Find().Path, shippedData);
  const QString xdg = Place("xdg/Intuit/QuickBooks 2024/Components/fidir.txt");
  EXPECT_EQ(Find().Path, xdg);
  EXPECT_EQ(Find().Origin, TFiDirOrigin::Installation);
  const QString otherPrefix = Place("home/.wine-old/drive_c/ProgramData/Quicken/Inet/fidir.txt");
  EXPECT_EQ(Find().Path, otherPrefix);
  // The file name is in capitals and lies several folders below Quicken: the search ignores the
  // case of the name and goes down into subfolders.
  const QString mainPrefix =
      Place("home/.wine/drive_c/ProgramData/Intuit/Quicken/Inet/Common/Localweb/FIDIR.TXT");
  EXPECT_EQ(Find().Path, mainPrefix);
  // A remembered file may have a name and folder of its own; it is not bound to the search
  // patterns.
  env.RememberedPath = Place("copies/my-fidir.txt");
  EXPECT_EQ(Find().Path, env.RememberedPath);
  EXPECT_EQ(Find().Origin, TFiDirOrigin::Remembered);
  // A remembered file that is gone is passed over.
  QFile::remove(env.RememberedPath);
  EXPECT_EQ(Find().Path, mainPrefix);
}

// Each file lies close to a searched place but outside it: in a folder that matches no start
// pattern, directly in ProgramData, and beside the bin and share folders instead of in them.
TEST_F(FiDirSearchTest, NothingFound) {
  Place("home/.wine/drive_c/ProgramData/Other/fidir.txt");
  Place("home/.wine/drive_c/ProgramData/fidir.txt");
  Place("prefix/fidir-qfx.txt");
  const TFiDirLocation found = Find();
  EXPECT_TRUE(found.Path.isEmpty());
  EXPECT_EQ(found.Origin, TFiDirOrigin::None);
}

TEST_F(FiDirSearchTest, WinePrefixThatIsALinkIsFollowed) {
  const QString real = Place("otherdisk/wine/drive_c/ProgramData/Quicken/fidir.txt");
  ASSERT_TRUE(QFile::link(tmp.filePath("otherdisk/wine"), home + "/.wine"));
  // The path is given through the link, as the prefix was named, and not as the target folder
  // returned by Place.
  EXPECT_EQ(Find().Path, home + "/.wine/drive_c/ProgramData/Quicken/fidir.txt");
  EXPECT_TRUE(QFileInfo(Find().Path).isFile());
  (void)real;
}

TEST_F(FiDirSearchTest, LinkToTheRootInAPrefixIsNotFollowed) {
  // dosdevices-like link inside the searched tree, and a shipped file.
  QDir().mkpath(home + "/.wine/drive_c/ProgramData/Quicken");
  ASSERT_TRUE(QFile::link("/", home + "/.wine/drive_c/ProgramData/Quicken/z:"));
  ASSERT_TRUE(QFile::link(tmp.path(), home + "/.wine/drive_c/ProgramData/Quicken/up"));
  Place("elsewhere/fidir.txt");
  const QString shipped = Place("prefix/bin/fidir-qfx.txt");
  // Followed, the link "up" would lead through the temporary folder to elsewhere/fidir.txt, and an
  // installation file ranks before a shipped one. Getting the shipped file shows that links below
  // the start folder are left alone, unlike a prefix that is itself a link.
  EXPECT_EQ(Find().Path, shipped);
}

TEST_F(FiDirSearchTest, OversizedInstallationFileFallsBackToShippedFile) {
  const QString big = tmp.filePath("home/.wine/drive_c/ProgramData/Quicken/fidir.txt");
  WriteFile(big, QByteArray());
  ASSERT_TRUE(QFile(big).resize(kMaxFiDirFileSize + 1));
  const QString shipped = Place("prefix/share/ledgrix/fidir-qfx.txt");
  // The size is checked during the search, so a file over the limit does not end it and the next
  // place gets its turn.
  EXPECT_EQ(Find().Path, shipped);
}

TEST_F(FiDirSearchTest, CurrentEnvironmentReadsWinePrefix) {
  qputenv("WINEPREFIX", "/somewhere/prefix");
  const TFiDirEnvironment current = CurrentFiDirEnvironment(QStringLiteral("/x/fidir.txt"));
  // The variable belongs to the whole process, so it is removed as soon as it has been read. The
  // last check of this test relies on that, as it expects an empty prefix.
  qunsetenv("WINEPREFIX");
  EXPECT_EQ(current.WinePrefix, QStringLiteral("/somewhere/prefix"));
  EXPECT_EQ(current.RememberedPath, QStringLiteral("/x/fidir.txt"));
  EXPECT_EQ(current.Home, QDir::homePath());
  EXPECT_TRUE(CurrentFiDirEnvironment(QString()).WinePrefix.isEmpty());
}

} // namespace
