/*
 * Pins down the return values of the folder, version text and recent value helpers. Most groups
 * are tables: a case struct holds a label, the input and the expected result, and one
 * parameterised body runs once for each row. Tests that create files first switch to a temporary
 * home, then build both inputs and expected paths from it, so the order of those two steps
 * matters. The data directory test instead edits the process environment and puts it back
 * afterwards.
 */
#include "infra/Utils.h"

#include "InfraTestEnv.h"
#include "TestUtil.h"

#include <QFileInfo>

namespace {

// SetUp runs before each test body, so bodies in this fixture and in those derived from it can use
// Path and FHome straight away.
class UtilsTest : public ::testing::Test, public TTempHomeTest {
protected:
  void SetUp() override { UseTemporaryHome(); }
};

} // namespace

struct DelimiterCase {
  const char *name;
  QString path;
  QString expected;
};

class TrailingDelimiterTest : public ::testing::TestWithParam<DelimiterCase> {};

TEST_P(TrailingDelimiterTest, AddsOneSeparator) {
  EXPECT_EQ(IncludeTrailingPathDelimiter(GetParam().path), GetParam().expected);
}

// An empty path stays empty; adding a separator would turn it into "/", the root folder. A
// trailing backslash already counts as a separator, so "C:\a\" gets no slash after it.
INSTANTIATE_TEST_SUITE_P(Cases, TrailingDelimiterTest,
                         ::testing::Values(DelimiterCase{"Empty", "", ""},
                                           DelimiterCase{"Plain", "/tmp/a", "/tmp/a/"},
                                           DelimiterCase{"Already", "/tmp/a/", "/tmp/a/"},
                                           DelimiterCase{"Backslash", "C:\\a\\", "C:\\a\\"}),
                         CaseName());

// An installed program finds its data in "<prefix>/share/ledgrix/" from
// "<prefix>/bin/"; run from anywhere else it has none.
struct DataFolderCase {
  const char *name;
  const char *programFolder; // under the temporary folder; "" for none
  const char *created;       // folder created under the temporary folder; "" for none
  const char *expected;      // under the temporary folder; "" for none
};

// There is no SetUp here, so the test body has to call UseTemporaryHome itself before its first
// use of Path.
class InstalledDataFolderTest : public ::testing::TestWithParam<DataFolderCase>,
                                public TTempHomeTest {};

TEST_P(InstalledDataFolderTest, FindsShareBesideBin) {
  UseTemporaryHome();
  const DataFolderCase &c = GetParam();
  // Both program folders exist in every case, so a result can differ only through the data folder
  // or the folder passed in.
  QDir().mkpath(Path(QStringLiteral("usr/bin")));
  QDir().mkpath(Path(QStringLiteral("build")));
  if (*c.created)
    QDir().mkpath(Path(QString::fromUtf8(c.created)));
  // Puts a regular file exactly where the data folder would be for "file/bin/". A check that the
  // path merely exists would accept it; RegularFileIsNoFolder expects an empty result.
  QDir().mkpath(Path(QStringLiteral("file/bin")));
  QDir().mkpath(Path(QStringLiteral("file/share")));
  WriteFile(Path(QStringLiteral("file/share/ledgrix")), "not a folder");
  // An empty table entry becomes an empty QString without passing through Path, so NoProgramFolder
  // really hands over no folder, even though usr/share/ledgrix exists in that case.
  const QString program = *c.programFolder ? Path(QString::fromUtf8(c.programFolder)) : QString();
  const QString expected = *c.expected ? Path(QString::fromUtf8(c.expected)) : QString();
  EXPECT_EQ(InstalledDataFolder(program), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstalledDataFolderTest,
    ::testing::Values(
        DataFolderCase{"Installed", "usr/bin/", "usr/share/ledgrix", "usr/share/ledgrix/"},
        DataFolderCase{"NoTrailingSeparator", "usr/bin", "usr/share/ledgrix", "usr/share/ledgrix/"},
        DataFolderCase{"BuildFolderHasNone", "build/", "", ""},
        DataFolderCase{"OtherProgramsDataIsNotOurs", "usr/bin/", "usr/share/other", ""},
        DataFolderCase{"RegularFileIsNoFolder", "file/bin/", "", ""},
        DataFolderCase{"NoProgramFolder", "", "usr/share/ledgrix", ""}),
    CaseName());

TEST_F(UtilsTest, SharedDataSubfolderIsCreatedWithParents) {
  const QString base = Path(QStringLiteral("shared/data"));
  const QString folder = GetSharedDataSubfolder(QStringLiteral("CSV Mappings"), base);
  EXPECT_EQ(folder, base + QStringLiteral("/CSV Mappings/"));
  // Neither "shared" nor "data" was made beforehand, so the call has to create the whole chain.
  // The second call passes the base with a trailing slash and must give the same text, without a
  // doubled separator.
  EXPECT_TRUE(QFileInfo(folder).isDir());
  // Asking again is harmless.
  EXPECT_EQ(GetSharedDataSubfolder(QStringLiteral("CSV Mappings"), base + QLatin1Char('/')),
            folder);
}

TEST_F(UtilsTest, SharedDataSubfolderDefaultsToDocuments) {
  const QString folder = GetSharedDataSubfolder(QStringLiteral("Profiles"));
  EXPECT_EQ(folder, FHome + QStringLiteral("/Documents/Profiles/"));
  EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(UtilsTest, EmptyFolderNameRaises) {
  try {
    GetSharedDataSubfolder(QString(), Path(QStringLiteral("x")));
    // FAIL leaves the test by returning, not by throwing, so the handler below sees only what the
    // call itself raised.
    FAIL() << "no exception";
  } catch (const EFolderError &e) {
    EXPECT_STREQ(e.what(), "Unable to create directory");
  }
}

TEST_F(UtilsTest, DownloadsFallsBackToDocuments) {
  EXPECT_EQ(GetDocumentsFolder(), FHome + QStringLiteral("/Documents/"));
  EXPECT_EQ(GetDownloadsFolder(), FHome + QStringLiteral("/Documents/"));
  // Creating the folder between two calls shows that the answer must follow the disk: a result
  // remembered from the first call would still name Documents.
  QDir().mkpath(FHome + QStringLiteral("/Downloads"));
  EXPECT_EQ(GetDownloadsFolder(), FHome + QStringLiteral("/Downloads/"));
}

struct DataDirsCase {
  const char *name;
  const char *value; // nullptr: unset
  QString expected;
};

class CommonAppDataTest : public ::testing::TestWithParam<DataDirsCase> {};

TEST_P(CommonAppDataTest, UsesFirstDataDir) {
  const QByteArray saved = qgetenv("XDG_DATA_DIRS");
  // Whether the variable existed is kept apart from its value, so the end of the test can unset it
  // again instead of leaving it defined but empty.
  const bool had = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
  if (GetParam().value)
    qputenv("XDG_DATA_DIRS", GetParam().value);
  else
    qunsetenv("XDG_DATA_DIRS");
  // EXPECT rather than ASSERT matters here: a mismatch lets the body go on and restore the
  // environment for later tests.
  EXPECT_EQ(GetCommonAppDataFolder(), GetParam().expected);
  if (had)
    qputenv("XDG_DATA_DIRS", saved);
  else
    qunsetenv("XDG_DATA_DIRS");
}

// ":rel:/srv/data/" splits into an empty entry, the relative "rel" and "/srv/data/". The first
// absolute entry wins, and its own trailing slash is not doubled.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommonAppDataTest,
    ::testing::Values(DataDirsCase{"Unset", nullptr, "/usr/local/share/"},
                      DataDirsCase{"First", "/opt/share:/usr/share", "/opt/share/"},
                      DataDirsCase{"SkipsEmptyAndRelative", ":rel:/srv/data/", "/srv/data/"}),
    CaseName());

TEST(TempFolderTest, EndsWithSeparator) {
  EXPECT_TRUE(GetTempFolder().endsWith(QLatin1Char('/')));
  EXPECT_TRUE(QFileInfo(GetTempFolder()).isDir());
}

struct OriginCase {
  const char *name;
  const char *origin; // nullptr: no file
  QString expected;
};

// UtilsTest already brings in ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class VersionTextTest : public UtilsTest, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(VersionTextTest, AppendsFirstLineOfOrigin) {
  const QString folder = Path(QStringLiteral("program"));
  QDir().mkpath(folder);
  if (GetParam().origin)
    WriteFile(folder + QStringLiteral("/origin.txt"), GetParam().origin);
  EXPECT_EQ(VersionTextWithOrigin(QStringLiteral("1.2.3"), folder), GetParam().expected);
}

// Only the first line counts: "  store  \r\nignored" is trimmed to "store" and joined with a dash,
// while a blank first line does not fall through to "second". A byte order mark is dropped, and
// text after fifty characters is cut, which removes TAIL.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionTextTest,
    ::testing::Values(OriginCase{"NoFile", nullptr, "1.2.3"}, OriginCase{"EmptyFile", "", "1.2.3"},
                      OriginCase{"BlankLine", "   \nsecond", "1.2.3"},
                      OriginCase{"Trimmed", "  store  \r\nignored", "1.2.3-store"},
                      OriginCase{"Bom", "\xEF\xBB\xBFpartner", "1.2.3-partner"},
                      OriginCase{"FirstFiftyCharacters",
                                 "12345678901234567890123456789012345678901234567890TAIL",
                                 "1.2.3-12345678901234567890123456789012345678901234567890"},
                      OriginCase{"Utf8", "Łódź", "1.2.3-Łódź"}),
    CaseName());

TEST(VersionTextBuildTest, StartsWithProjectVersion) {
  EXPECT_TRUE(GetVersionText().startsWith(QStringLiteral(LEDGRIX_VERSION)));
}

struct RecentCase {
  const char *name;
  QStringList items;
  QString text;
  QStringList expected;
};

class RecentValuesTest : public ::testing::TestWithParam<RecentCase> {};

TEST_P(RecentValuesTest, KeepsTenNewestWithoutDuplicates) {
  // AddRecentValue edits the list in place and the parameter is const, so the test works on a
  // copy.
  QStringList items = GetParam().items;
  AddRecentValue(items, GetParam().text);
  EXPECT_EQ(items, GetParam().expected);
}

// A duplicate is neither added nor moved: "3000" stays second. The cut to ten applies even then,
// so twelve entries plus the known "1" still lose "11" and "12".
INSTANTIATE_TEST_SUITE_P(
    Cases, RecentValuesTest,
    ::testing::Values(RecentCase{"IntoEmpty", {}, " 3000 ", {"3000"}},
                      RecentCase{"NewestFirst", {"2", "3000"}, "10898", {"10898", "2", "3000"}},
                      RecentCase{"DuplicateNotAdded", {"2", "3000"}, "3000", {"2", "3000"}},
                      RecentCase{"DuplicateIgnoresCase", {"abc"}, "ABC", {"abc"}},
                      RecentCase{"EmptyTextNotAdded", {"2"}, "   ", {"2"}},
                      RecentCase{"TenthIsLast",
                                 {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
                                 "11",
                                 {"11", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
                      RecentCase{"OverlongListCut",
                                 {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"},
                                 "1",
                                 {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}),
    CaseName());
