/*
 * Exercises the ini-file store TStorage against real files in a temporary home. A test assigns a
 * file, writes or reads values, and compares either the typed result or the raw lines on disk.
 * Tests of hand-edited input write the file first and assign it afterwards. The location tests go
 * through OpenStorage and CloseStorage instead, which govern the application's store and the
 * shared one.
 */
#include "infra/SettingsHelper.h"

#include "InfraTestEnv.h"
#include "TestUtil.h"

#include <QFileInfo>

namespace {

// The parameterised fixtures below derive from this one, so their cases also start with a
// temporary home.
class StorageTest : public ::testing::Test, public TTempHomeTest {
protected:
  void SetUp() override { UseTemporaryHome(); }
  QString IniName() const { return Path(QStringLiteral("test.ini")); }
  // Reads the file directly instead of through TStorage, so a check sees what has reached the disk
  // and not what the store holds in memory.
  QString FileText() const { return QString::fromUtf8(ReadFile(IniName())); }
};

// Sections of a file as "[name]" followed by its lines, for layout checks.
QStringList FileLines(const QString &text) {
  // Blank lines are dropped, so a layout check does not depend on empty lines between sections. A
  // carriage return is not removed and would stay at the end of its line.
  QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  return lines;
}

} // namespace

// A list is stored as a count under its key in [main], with its items in a section named after
// both, numbered from 0. A comma in an item needs no special care, because each item has a line to
// itself.
TEST_F(StorageTest, ListLayoutAndRemoval) {
  TStorage s;
  s.AssignFile(IniName());
  s.WriteStringList(QStringLiteral("recent"),
                    {QStringLiteral("a"), QStringLiteral("b,c"), QStringLiteral("d")});
  EXPECT_EQ(FileLines(FileText()),
            QStringList({"[main]", "recent=3", "[main_recent]", "0=a", "1=b,c", "2=d"}));

  QStringList read;
  s.ReadStringList(QStringLiteral("recent"), read);
  EXPECT_EQ(read, QStringList({"a", "b,c", "d"}));

  // Writing an empty list removes the count and the whole item section. Only the [main] header
  // stays.
  s.WriteStringList(QStringLiteral("recent"), {});
  EXPECT_FALSE(FileText().contains(QStringLiteral("recent")));
  EXPECT_EQ(FileLines(FileText()), QStringList({"[main]"}));
}

TEST_F(StorageTest, ShorterListReplacesLongerOne) {
  TStorage s;
  s.AssignFile(IniName());
  s.WriteStringList(QStringLiteral("l"), {"1", "2", "3"});
  s.WriteStringList(QStringLiteral("l"), {"x"});
  EXPECT_EQ(FileLines(FileText()), QStringList({"[main]", "l=1", "[main_l]", "0=x"}));
}

struct ListReadCase {
  const char *name;
  QByteArray file;
  QStringList expected;
};

class StorageListReadTest : public StorageTest,
                            public ::testing::WithParamInterface<ListReadCase> {};

TEST_P(StorageListReadTest, ReadsStoredItems) {
  WriteFile(IniName(), GetParam().file);
  TStorage s;
  s.AssignFile(IniName());
  // Starts with an unrelated item to show that reading replaces the list and does not append to
  // it.
  QStringList read{QStringLiteral("old")};
  s.ReadStringList(QStringLiteral("recent"), read);
  EXPECT_EQ(read, GetParam().expected);
}

// The count is an upper limit and the stored items decide the rest. A count of 2000000000 with two
// items gives just those two, so reading must not depend on trying each number up to the count.
// Items come back in the order of their numbers, not of their lines: 1=b before 0=a gives a, b. A
// key 00 is not item 0, so that case yields only y.
INSTANTIATE_TEST_SUITE_P(
    Cases, StorageListReadTest,
    ::testing::Values(
        ListReadCase{
            "EmptyItemSkipped", "[main]\nrecent=3\n[main_recent]\n0=a\n1=\n2=c\n", {"a", "c"}},
        ListReadCase{
            "MissingItemSkipped", "[main]\nrecent=3\n[main_recent]\n0=a\n2=c\n", {"a", "c"}},
        ListReadCase{
            "ItemsBeyondCountIgnored", "[main]\nrecent=1\n[main_recent]\n0=a\n1=b\n", {"a"}},
        ListReadCase{"MissingKeyEmptiesList", "[main]\nother=1\n", {}},
        ListReadCase{"NegativeCount", "[main]\nrecent=-2\n[main_recent]\n0=a\n", {}},
        ListReadCase{"HugeCountReadsStoredItems",
                     "[main]\nrecent=2000000000\n[main_recent]\n1=b\n0=a\n",
                     {"a", "b"}},
        ListReadCase{"HandEditedOrderAndCase",
                     "[MAIN]\r\nRecent = 2\r\n[Main_Recent]\r\n1 = second\r\n0 = first\r\n",
                     {"first", "second"}},
        ListReadCase{
            "NonCanonicalKeyIgnored", "[main]\nrecent=2\n[main_recent]\n00=x\n1=y\n", {"y"}}),
    CaseName());

struct NoFileCase {
  const char *name;
  int kind; // 0 string, 1 integer, 2 boolean, 3 list
};

class StorageNoFileTest : public StorageTest, public ::testing::WithParamInterface<NoFileCase> {};

// A store without an assigned file accepts every call: writes vanish and reads return the caller's
// default. The defaults differ from the values written, so a write that was remembered in memory
// would be noticed.
TEST_P(StorageNoFileTest, ReadsGiveDefaultsAndWritesDoNothing) {
  TStorage s;
  const QString key = QStringLiteral("k");
  switch (GetParam().kind) {
  case 0:
    s.WriteString(key, QStringLiteral("v"));
    EXPECT_EQ(s.ReadString(key, QStringLiteral("def")), QStringLiteral("def"));
    break;
  case 1:
    s.WriteInteger(key, 5);
    EXPECT_EQ(s.ReadInteger(key, 42), 42);
    break;
  case 2:
    s.WriteBoolean(key, false);
    EXPECT_TRUE(s.ReadBoolean(key, true));
    break;
  default: {
    s.WriteStringList(key, {QStringLiteral("x")});
    s.DeleteValue(key);
    // Without a file the list keeps its contents. This differs from an open file that lacks the
    // key, where the list is emptied (see MissingKeyEmptiesList).
    QStringList list{QStringLiteral("kept")};
    s.ReadStringList(key, list);
    EXPECT_EQ(list, QStringList{QStringLiteral("kept")});
  }
  }
  EXPECT_FALSE(s.IsOpen());
  EXPECT_FALSE(s.Flush());
}

INSTANTIATE_TEST_SUITE_P(Cases, StorageNoFileTest,
                         ::testing::Values(NoFileCase{"String", 0}, NoFileCase{"Integer", 1},
                                           NoFileCase{"Boolean", 2}, NoFileCase{"List", 3}),
                         CaseName());

struct RoundTripCase {
  const char *name;
  QString value;
  QString expected;
};

class StorageRoundTripTest : public StorageTest,
                             public ::testing::WithParamInterface<RoundTripCase> {};

// The first store is destroyed at the end of the inner block. The second one can therefore get the
// values only from the file.
TEST_P(StorageRoundTripTest, ValueReadsBackFromDisk) {
  {
    TStorage s;
    s.AssignFile(IniName());
    s.WriteString(QStringLiteral("value"), GetParam().value);
    s.WriteStringList(QStringLiteral("list"), {GetParam().value, QStringLiteral("z")});
  }
  TStorage again;
  again.AssignFile(IniName());
  EXPECT_EQ(again.ReadString(QStringLiteral("value"), QStringLiteral("missing")),
            GetParam().expected);
  QStringList list;
  again.ReadStringList(QStringLiteral("list"), list);
  // An empty item is skipped on reading, as in EmptyItemSkipped, so the list shrinks to its second
  // entry. The single value, in contrast, reads back as an empty string and not as the default
  // "missing".
  if (GetParam().expected.isEmpty())
    EXPECT_EQ(list, QStringList{QStringLiteral("z")});
  else
    EXPECT_EQ(list, QStringList({GetParam().expected, QStringLiteral("z")}));
}

// Quotes and outer spaces must survive although the reader strips a pair of quotes from
// hand-edited values (see QuotedValue). Line breaks cannot be kept in a one-line entry, and each
// \r and each \n turns into one space: "line1\r\nline2\n[main]" gets two spaces after line1 and
// one after line2. That also stops the text [main] from starting a section.
INSTANTIATE_TEST_SUITE_P(
    Cases, StorageRoundTripTest,
    ::testing::Values(RoundTripCase{"Commas", "\"Coffee\",\"Tea\",Milk", "\"Coffee\",\"Tea\",Milk"},
                      RoundTripCase{"Equals", "a=b=c", "a=b=c"}, RoundTripCase{"Empty", "", ""},
                      RoundTripCase{"LeadingAndTrailingSpaces", "  padded ", "  padded "},
                      RoundTripCase{"Quoted", "\"quoted\"", "\"quoted\""},
                      RoundTripCase{"Brackets", "[not a section]", "[not a section]"},
                      RoundTripCase{"Semicolon", ";not a comment", ";not a comment"},
                      RoundTripCase{"Unicode", "Zürich café – Київ", "Zürich café – Київ"},
                      RoundTripCase{"Path", "C:\\Users\\me\\bank.csv", "C:\\Users\\me\\bank.csv"},
                      RoundTripCase{"LineBreaksBecomeSpaces", "line1\r\nline2\n[main]",
                                    "line1  line2 [main]"}),
    CaseName());

struct HandEditedCase {
  const char *name;
  QByteArray file;
  const char *key;
  QString expected;
};

class StorageHandEditedTest : public StorageTest,
                              public ::testing::WithParamInterface<HandEditedCase> {};

TEST_P(StorageHandEditedTest, ReadsValue) {
  WriteFile(IniName(), GetParam().file);
  TStorage s;
  s.AssignFile(IniName());
  // The unusual default tells a key that was not found from one that is present but empty, as in
  // the EmptyValue case.
  EXPECT_EQ(s.ReadString(QLatin1String(GetParam().key), QStringLiteral("<default>")),
            GetParam().expected);
}

// The UTF-16 sample contains zero bytes, so its length is given explicitly: 2 for the byte order
// mark, 12 for [main], 2 for the line break and 6 for x=y make 22. Without it the array would end
// at the first zero byte. Section and key names match in any case, and when a key occurs twice in
// a section the first one counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, StorageHandEditedTest,
    ::testing::Values(
        HandEditedCase{"SpacesAroundEquals", "[main]\n  INTUBID  =  3000  \n", "INTUBID", "3000"},
        HandEditedCase{"KeyCaseIgnored", "[Main]\ndefaultcurrency=CAD\n", "DefaultCurrency", "CAD"},
        HandEditedCase{"CrLfLines", "[main]\r\na=1\r\nb=2\r\n", "b", "2"},
        HandEditedCase{"Utf8Bom", "\xEF\xBB\xBF[main]\nname=Kraków\n", "name", "Kraków"},
        HandEditedCase{"Utf16Bom", QByteArray("\xFF\xFE[\0m\0a\0i\0n\0]\0\n\0x\0=\0y\0", 22), "x",
                       "y"},
        HandEditedCase{"QuotedValue", "[main]\npath=\" spaced \"\n", "path", " spaced "},
        HandEditedCase{"FirstDuplicateWins", "[main]\nk=first\nk=second\n", "k", "first"},
        HandEditedCase{"DuplicateSectionsMerge", "[main]\na=1\n[other]\nx=1\n[main]\nb=2\n", "b",
                       "2"},
        HandEditedCase{"CommentsIgnored", "[main]\n; k=commented\n# k=too\nk=real\n", "k", "real"},
        HandEditedCase{"OtherSectionIgnored", "[other]\nk=elsewhere\n", "k", "<default>"},
        HandEditedCase{"BeforeAnySectionIgnored", "k=orphan\n[main]\n", "k", "<default>"},
        HandEditedCase{"EmptyValue", "[main]\nk=\n", "k", ""},
        HandEditedCase{"LineWithoutEquals", "[main]\nnonsense\nk=v\n", "k", "v"}),
    CaseName());

struct NumberCase {
  const char *name;
  const char *stored;
  int integer;  // default 7
  bool boolean; // default true
};

class StorageNumberTest : public StorageTest, public ::testing::WithParamInterface<NumberCase> {};

// Both reads use the same stored text. The defaults, 7 and true, are what comes back when the text
// cannot be understood.
TEST_P(StorageNumberTest, ReadsTypedValues) {
  WriteFile(IniName(), QByteArray("[main]\nk=") + GetParam().stored + "\n");
  TStorage s;
  s.AssignFile(IniName());
  EXPECT_EQ(s.ReadInteger(QStringLiteral("k"), 7), GetParam().integer);
  EXPECT_EQ(s.ReadBoolean(QStringLiteral("k"), true), GetParam().boolean);
}

// 99999999999 does not fit a 32-bit integer, whose largest value is 2147483647, so the default 7
// is returned and not a cut-off number. The word False is no integer but is understood as a
// boolean, hence 7 and false.
INSTANTIATE_TEST_SUITE_P(Cases, StorageNumberTest,
                         ::testing::Values(NumberCase{"Zero", "0", 0, false},
                                           NumberCase{"One", "1", 1, true},
                                           NumberCase{"Negative", "-135", -135, true},
                                           NumberCase{"Text", "abc", 7, true},
                                           NumberCase{"WordFalse", "False", 7, false},
                                           NumberCase{"Empty", "", 7, true},
                                           NumberCase{"TooLarge", "99999999999", 7, true}),
                         CaseName());

// The file is compared while the store is still open and Flush has not been called, so every write
// must already be on disk. New keys go to the end of the section in the order they were written,
// and true is stored as 1.
TEST_F(StorageTest, WritesGoToDiskAtOnce) {
  TStorage s;
  s.AssignFile(IniName());
  ASSERT_TRUE(QFileInfo::exists(IniName())); // assigning creates the file
  s.WriteInteger(QStringLiteral("outputdecimals"), 3);
  s.WriteBoolean(QStringLiteral("nobodydetection"), true);
  s.WriteString(QStringLiteral("language"), QStringLiteral("fr"));
  EXPECT_EQ(FileLines(FileText()),
            QStringList({"[main]", "outputdecimals=3", "nobodydetection=1", "language=fr"}));

  s.DeleteValue(QStringLiteral("nobodydetection"));
  EXPECT_EQ(FileLines(FileText()), QStringList({"[main]", "outputdecimals=3", "language=fr"}));
  EXPECT_FALSE(s.ReadBoolean(QStringLiteral("nobodydetection"), false));
}

// Each of these keys would be read back as something else: "a=b" would split at the first equals
// sign, a line break could start a new section, and a bracket would end the name of the item
// section too early. The refused writes leave the file empty, without even a [main] header.
TEST_F(StorageTest, KeysThatCannotReadBackAreRefused) {
  TStorage s;
  s.AssignFile(IniName());
  s.WriteString(QStringLiteral("a=b"), QStringLiteral("x"));
  s.WriteString(QStringLiteral("line\n[evil]"), QStringLiteral("x"));
  s.WriteStringList(QStringLiteral("x]"), {QStringLiteral("y")});
  s.WriteString(QString(), QStringLiteral("x"));
  EXPECT_TRUE(FileText().isEmpty()) << FileText().toStdString();
}

// The new key goes after the last entry of [main] and before [other]. Appending it at the end of
// the file would put it into the wrong section.
TEST_F(StorageTest, CommentsAndUnknownSectionsSurviveWrites) {
  WriteFile(IniName(), "; kept\n[main]\n; note\na=1\n[other]\nx=y\n");
  TStorage s;
  s.AssignFile(IniName());
  s.WriteString(QStringLiteral("b"), QStringLiteral("2"));
  EXPECT_EQ(FileLines(FileText()),
            QStringList({"; kept", "[main]", "; note", "a=1", "b=2", "[other]", "x=y"}));
}

// One store object can move between files. Values of the first file must not show through in the
// second, and they must still be there on return.
TEST_F(StorageTest, AssignFileSwitchesFiles) {
  TStorage s;
  s.AssignFile(IniName());
  s.WriteString(QStringLiteral("k"), QStringLiteral("first"));
  const QString second = Path(QStringLiteral("second.ini"));
  s.AssignFile(second);
  EXPECT_EQ(s.FileName(), second);
  EXPECT_EQ(s.ReadString(QStringLiteral("k"), QStringLiteral("none")), QStringLiteral("none"));
  s.AssignFile(IniName());
  EXPECT_EQ(s.ReadString(QStringLiteral("k"), QStringLiteral("none")), QStringLiteral("first"));
}

struct LocationCase {
  const char *name;
  bool directFileExists;
};

class StorageLocationTest : public StorageTest,
                            public ::testing::WithParamInterface<LocationCase> {};

// A file directly in the configuration folder is preferred. Without one, OpenStorage creates the
// file in the vendor subfolder, as the existence checks confirm.
TEST_P(StorageLocationTest, FindsFileInRoamingFolderOrVendorSubfolder) {
  const QString direct = FConfig + QStringLiteral("/Ledgrix.ini");
  if (GetParam().directFileExists)
    WriteFile(direct, "[main]\nlanguage=de\n");
  OpenStorage(QStringLiteral("Ledgrix"));
  const QString vendor = FConfig + QStringLiteral("/Quorvex");
  if (GetParam().directFileExists) {
    EXPECT_EQ(AppStorage().FileName(), direct);
    EXPECT_EQ(AppStorage().ReadString(QStringLiteral("language"), QString()), QStringLiteral("de"));
  } else {
    EXPECT_EQ(AppStorage().FileName(), vendor + QStringLiteral("/Ledgrix.ini"));
    EXPECT_TRUE(QFileInfo::exists(vendor + QStringLiteral("/Ledgrix.ini")));
  }
  // The shared store is never found directly here, so it lives in the subfolder.
  EXPECT_EQ(SharedStorage().FileName(), vendor + QStringLiteral("/quorvex.ini"));
  EXPECT_TRUE(QFileInfo::exists(vendor + QStringLiteral("/quorvex.ini")));
  // The two stores are reached through free functions and outlive the test, so they are closed
  // here before the temporary home goes out of use.
  CloseStorage();
  EXPECT_FALSE(AppStorage().IsOpen());
  EXPECT_FALSE(SharedStorage().IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Cases, StorageLocationTest,
                         ::testing::Values(LocationCase{"DirectFile", true},
                                           LocationCase{"VendorSubfolder", false}),
                         CaseName());

// Even an empty file counts as found, and looking it up must not leave a vendor folder behind.
TEST_F(StorageTest, DirectFileMakesNoVendorFolder) {
  WriteFile(FConfig + QStringLiteral("/quorvex.ini"), "");
  EXPECT_EQ(LocateStorageFile(QStringLiteral("quorvex.ini")),
            FConfig + QStringLiteral("/quorvex.ini"));
  EXPECT_FALSE(QFileInfo::exists(FConfig + QStringLiteral("/Quorvex")));
}

// The XDG rules accept only absolute paths, so a relative value is treated like an unset variable
// and the folder under the home directory is used.
TEST_F(StorageTest, RoamingFolderFallsBackToDotConfig) {
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(RoamingAppDataFolder(), FHome + QStringLiteral("/.config"));
  qputenv("XDG_CONFIG_HOME", "relative/path");
  EXPECT_EQ(RoamingAppDataFolder(), FHome + QStringLiteral("/.config"));
}
