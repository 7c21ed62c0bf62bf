// The column mapping record, its profile lines and the profile files.
#include "import/CSVConfig.h"
#include "infra/Regional.h"
#include "qfx/OFXParser.h"
#include "recognition/DateHelper.h"

#include "OwnConversion.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

// Shows a mapping as its profile lines (plus the fields profiles leave out)
// in assertion messages.
void PrintTo(const TCSVConfig &c, std::ostream *os) {
  // SaveCSVConfig leaves out fields without a value, so the message stays short: a fresh mapping
  // prints six key lines and not one for each field. The split arrays are printed on their own as
  // well, because an array that is too short and an array with empty entries give the same profile
  // lines.
  QStringList lines;
  SaveCSVConfig(c, lines);
  *os << "{" << lines.join(QStringLiteral(" | ")).toStdString()
      << " | CDateFormat=" << c.CDateFormat.toStdString()
      << " | SplitFields=" << c.SplitFields.join(QLatin1Char(',')).toStdString()
      << " | SplitCategoryFields=" << c.SplitCategoryFields.join(QLatin1Char(',')).toStdString()
      << " | ReadyWithoutReview=" << c.ReadyWithoutReview << "}";
}

namespace {

// The result depends on the moment of the call: ResetCSVConfig takes the field separator from
// Regional().ListSeparator and the date format from the current one. A test that changes the
// regional separator must do so before it calls this.
TCSVConfig Fresh() {
  TCSVConfig c;
  ResetCSVConfig(c);
  return c;
}

// A mapping that uses every stored key once, with two split pairs.
TCSVConfig EveryKey() {
  // Starting from Fresh gives CDateFormat the current date format, which is also what a load sets.
  // Without that the EveryKey round trips could not compare equal, since the date format is not
  // stored. Each text value below is different, so two keys swapped in the writer or the reader
  // show up as a mismatch.
  TCSVConfig c = Fresh();
  c.DateField = QStringLiteral("d");
  c.MemoField = QStringLiteral("m");
  c.CheckField = QStringLiteral("chk");
  c.AmountField = QStringLiteral("amt");
  c.AmountInField = QStringLiteral("in");
  c.AmountOutField = QStringLiteral("out");
  c.ReferenceField = QStringLiteral("ref");
  c.Reference2Field = QStringLiteral("ref2");
  c.AccountField = QStringLiteral("acc");
  c.AccountIDField = QStringLiteral("accid");
  c.AccountTypeField = QStringLiteral("acctype");
  c.AddressField = QStringLiteral("addr");
  c.CategoryField = QStringLiteral("cat");
  c.TagField = QStringLiteral("tag");
  c.ClassField = QStringLiteral("cls");
  c.IIFTypeField = QStringLiteral("iif");
  c.Memo2Field = QStringLiteral("m2");
  c.ClearedField = QStringLiteral("clr");
  c.ReimbursedField = QStringLiteral("rmb");
  c.InvestmentActionField = QStringLiteral("act");
  c.SecurityNameField = QStringLiteral("sec");
  c.PriceField = QStringLiteral("prc");
  c.QuantityField = QStringLiteral("qty");
  c.CommissionField = QStringLiteral("com");
  c.AmountTransferredField = QStringLiteral("xfer");
  c.CurrencyField = QStringLiteral("cur");
  c.BankIDField = QStringLiteral("bank");
  c.ColumnTypeField = QStringLiteral("type");
  c.CHasHeader = false;
  c.CFieldSeparator = QLatin1Char(';');
  c.StartLine = 4;
  // Both arrays hold exactly SplitCount entries. Loading always sizes them to the count, so a
  // mapping with shorter arrays would not come back equal.
  c.SplitCount = 2;
  c.SplitFields = {QStringLiteral("s1"), QStringLiteral("s2")};
  c.SplitCategoryFields = {QStringLiteral("sc1"), QStringLiteral("sc2")};
  c.SplitAmountPattern = QStringLiteral("Part");
  c.SplitCategoryPattern = QStringLiteral("PartCat");
  c.BalanceField = QStringLiteral("bal");
  c.NameField = QStringLiteral("payee");
  c.NameTypeField = QStringLiteral("ntype");
  c.EntryField = QStringLiteral("entry");
  c.AdjustmentField = QStringLiteral("adj");
  c.BillableField = QStringLiteral("bill");
  c.DescriptionField = QStringLiteral("desc");
  c.NotesField = QStringLiteral("notes");
  c.OutputAccountQIFType = QStringLiteral("Bank");
  c.OutputAccountOFXType = QStringLiteral("CREDITCARD");
  c.OutputAccountName = QStringLiteral("My card");
  c.OutputAccountID = QStringLiteral("4111");
  c.OutputBankID = QStringLiteral("021000021");
  c.OutputBranchID = QStringLiteral("77");
  c.OutputCurrency = QStringLiteral("EUR");
  c.ParentAccountNameField = QStringLiteral("pan");
  c.ParentAccountIDField = QStringLiteral("paid");
  c.ParentAccountTypeField = QStringLiteral("pat");
  c.ParentClassField = QStringLiteral("pcls");
  c.InvItemFIeld = QStringLiteral("item");
  c.TickerField = QStringLiteral("tick");
  return c;
}

// Turns plain literals into the list form that the profile functions take. The text is read as
// UTF-8 and kept as it is, so a tab or a trailing blank in a literal reaches the test.
QStringList Lines(std::initializer_list<const char *> items) {
  QStringList out;
  for (const char *s : items)
    out.append(QString::fromUtf8(s));
  return out;
}

// ---------------------------------------------------------------- writing

struct SaveCase {
  // Becomes part of the test name through CaseName(). gtest accepts only letters, digits and
  // underscores there, so the names are written without blanks.
  const char *name;
  // A function and not a finished mapping: gtest evaluates the case list while it registers the
  // tests, before any test body runs, but Fresh has to read the regional settings at the time of
  // the test.
  std::function<TCSVConfig()> config;
  QStringList expected;
};

class SaveCSVConfigTest : public ::testing::TestWithParam<SaveCase> {
protected:
};

// The list passed in already holds a line that no case expects, so SaveCSVConfig has to replace
// the content and not append to it. Comparing whole lists checks the order of the keys too.
TEST_P(SaveCSVConfigTest, WritesKeysInOrder) {
  QStringList lines{QStringLiteral("left over")};
  SaveCSVConfig(GetParam().config(), lines);
  EXPECT_EQ(lines, GetParam().expected);
}

// The order of the keys is part of the expectation, although reading finds them by name. It does
// not follow the order of assignment in EveryKey: NAME comes straight after OUT, for example, and
// each SPLITn is followed by its SPLITCATEGORYn. The comma in the fresh cases is the regional list
// separator that Fresh picks up.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveCSVConfigTest,
    ::testing::Values(
        SaveCase{"MinimalSixLines", Fresh,
                 Lines({"SPLITCOUNT=0", "HASHEADER=1", "STARTLINE=1", "FIELDSEPARATOR=,",
                        "SPLITAMOUNTPATTERN=Split", "SPLITCATEGORYPATTERN=SplitCategory"})},
        SaveCase{"EveryKeyInFileOrder", EveryKey,
                 Lines({"DATE=d",
                        "MEMO=m",
                        "CHECK=chk",
                        "AMOUNT=amt",
                        "IN=in",
                        "OUT=out",
                        "NAME=payee",
                        "REFERENCE=ref",
                        "REFERENCE2=ref2",
                        "ACCOUNT=acc",
                        "ACCOUNTID=accid",
                        "ACCOUNTTYPE=acctype",
                        "ADDRESS=addr",
                        "CATEGORY=cat",
                        "TAGS=tag",
                        "CLASS=cls",
                        "IIFTYPE=iif",
                        "MEMO2=m2",
                        "CLEAR=clr",
                        "REIMBURSE=rmb",
                        "INVESTMENTACTION=act",
                        "SECURITYNAME=sec",
                        "PRICE=prc",
                        "QUANTITY=qty",
                        "COMMISSION=com",
                        "AMOUNTTRANSFERRED=xfer",
                        "CURRENCY=cur",
                        "BANKID=bank",
                        "COLUMNTYPE=type",
                        "SPLITCOUNT=2",
                        "SPLIT1=s1",
                        "SPLITCATEGORY1=sc1",
                        "SPLIT2=s2",
                        "SPLITCATEGORY2=sc2",
                        "BALANCE=bal",
                        "HASHEADER=0",
                        "STARTLINE=4",
                        "FIELDSEPARATOR=;",
                        "OUTPUTACCOUNTQIFTYPE=Bank",
                        "OUTPUTACCOUNTOFXTYPE=CREDITCARD",
                        "OUTPUTACCOUNTNAME=My card",
                        "OUTPUTACCOUNTID=4111",
                        "OUTPUTBANKID=021000021",
                        "OUTPUTBRANCHID=77",
                        "OUTPUTCURRENCY=EUR",
                        "NAMETYPE=ntype",
                        "ENTRY=entry",
                        "BILLABLE=bill",
                        "DESCRIPTION=desc",
                        "NOTES=notes",
                        "ADJUSTMENT=adj",
                        "PARENTACCOUNTNAME=pan",
                        "PARENTACCOUNTID=paid",
                        "PARENTACCOUNTTYPE=pat",
                        "PARENTCLASS=pcls",
                        "INVITEM=item",
                        "TICKER=tick",
                        "SPLITAMOUNTPATTERN=Part",
                        "SPLITCATEGORYPATTERN=PartCat"})},
        SaveCase{"EmptyValuesLeaveNoLine",
                 [] {
                   // SPLITCOUNT stays 2 although half of the pair entries are empty. Only SPLIT1
                   // and SPLITCATEGORY2 are written, and the number in the key keeps each value at
                   // its place. The two cleared patterns lose their lines as well, while the tab
                   // separator is written as a raw tab.
                   TCSVConfig c = Fresh();
                   c.DateField = QStringLiteral("Posted");
                   c.NameField = QStringLiteral("Payee");
                   c.SplitAmountPattern.clear();
                   c.SplitCategoryPattern.clear();
                   c.CFieldSeparator = QLatin1Char('\t');
                   c.SplitCount = 2;
                   c.SplitFields = {QStringLiteral("Tax"), QString()};
                   c.SplitCategoryFields = {QString(), QStringLiteral("Cat2")};
                   return c;
                 },
                 Lines({"DATE=Posted", "NAME=Payee", "SPLITCOUNT=2", "SPLIT1=Tax",
                        "SPLITCATEGORY2=Cat2", "HASHEADER=1", "STARTLINE=1", "FIELDSEPARATOR=\t"})},
        SaveCase{
            "ShortSplitArraysWriteNoValue",
            [] {
              // SplitCount promises two pairs, but one array has a single entry and the other has
              // none. The writer must check the array sizes before it reads an entry; a missing
              // entry is treated like an empty one and gives no line.
              TCSVConfig c = Fresh();
              c.SplitCount = 2;
              c.SplitFields = {QStringLiteral("Tax")};
              return c;
            },
            Lines({"SPLITCOUNT=2", "SPLIT1=Tax", "HASHEADER=1", "STARTLINE=1", "FIELDSEPARATOR=,",
                   "SPLITAMOUNTPATTERN=Split", "SPLITCATEGORYPATTERN=SplitCategory"})},
        SaveCase{"HugeSplitCountWithoutArrays",
                 [] {
                   // The count is written unchanged, but there is nothing to write for the pairs.
                   // A writer that visited each of the two billion numbers would stall here, so
                   // its work has to be bounded by the arrays and not by the count alone. The
                   // limit on the count itself is applied on reading, see HugeSplitCountIsBounded.
                   TCSVConfig c = Fresh();
                   c.SplitCount = 2000000000;
                   return c;
                 },
                 Lines({"SPLITCOUNT=2000000000", "HASHEADER=1", "STARTLINE=1", "FIELDSEPARATOR=,",
                        "SPLITAMOUNTPATTERN=Split", "SPLITCATEGORYPATTERN=SplitCategory"})}),
    CaseName());

// ---------------------------------------------------------------- reading

struct LoadCase {
  const char *name;
  // Passed straight to LoadCSVConfig, without the encoding step, so these cases test the meaning
  // of the lines and not the file format.
  QStringList lines;
  // Changes from the defaults of a fresh mapping that the lines must give.
  std::function<void(TCSVConfig &)> expect;
  // Cases that leave this out run with a comma. It is the separator a load falls back to when the
  // profile gives none.
  QChar listSeparator = QLatin1Char(',');
};

class LoadCSVConfigTest : public ::testing::TestWithParam<LoadCase> {
protected:
};

// The expected mapping is built as a fresh one plus the changes of the case, and the whole record
// is compared. A field that a case does not mention must therefore have its fresh value after the
// load.
TEST_P(LoadCSVConfigTest, ReadsTolerantly) {
  const TOwnConversion conversion;
  // Has to come before Fresh and LoadCSVConfig, as both take the default field separator from
  // here. Set later, the expected mapping would carry the old separator.
  Regional().ListSeparator = GetParam().listSeparator;
  TCSVConfig expected = Fresh();
  GetParam().expect(expected);
  TCSVConfig loaded = EveryKey(); // anything held before is replaced
  // EveryKey does not touch this flag, so it is raised here to give the load something to replace.
  loaded.ReadyWithoutReview = true;
  LoadCSVConfig(GetParam().lines, loaded);
  EXPECT_EQ(loaded, expected);
  // The rule that code using a loaded mapping can rely on: both arrays have exactly SplitCount
  // entries, whatever the lines said, so an index below the count is valid in either.
  EXPECT_EQ(loaded.SplitFields.size(), loaded.SplitCount);
  EXPECT_EQ(loaded.SplitCategoryFields.size(), loaded.SplitCount);
}

// What every profile without the keys HASHEADER and split patterns reads as.
void NoHeaderNoPatterns(TCSVConfig &c) {
  // A missing key does not always mean the fresh value. Fresh has the header on and the patterns
  // "Split" and "SplitCategory", but a profile without these keys reads as header off and empty
  // patterns. A missing STARTLINE or FIELDSEPARATOR, in contrast, does give the fresh value, so
  // those two are not touched here.
  c.CHasHeader = false;
  c.SplitAmountPattern.clear();
  c.SplitCategoryPattern.clear();
}

// Each case lists only what differs from Fresh. The six minimal lines need no change at all, which
// shows that they are enough to restore a fresh mapping.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadCSVConfigTest,
    ::testing::Values(
        LoadCase{"MinimalSixLines",
                 Lines({"SPLITCOUNT=0", "HASHEADER=1", "STARTLINE=1", "FIELDSEPARATOR=,",
                        "SPLITAMOUNTPATTERN=Split", "SPLITCATEGORYPATTERN=SplitCategory"}),
                 [](TCSVConfig &) {}},
        LoadCase{"PayeeOnlyOlderProfile", Lines({"PAYEE=Description"}),
                 [](TCSVConfig &c) {
                   // PAYEE is accepted as a second key for NameField on reading; SaveCSVConfig
                   // writes the field as NAME.
                   NoHeaderNoPatterns(c);
                   c.NameField = QStringLiteral("Description");
                 }},
        LoadCase{"PayeeUsesRegionalSeparator", Lines({"PAYEE=Description"}),
                 [](TCSVConfig &c) {
                   // The profile has no FIELDSEPARATOR line, so the semicolon set as regional
                   // separator for this case ends up in the mapping.
                   NoHeaderNoPatterns(c);
                   c.NameField = QStringLiteral("Description");
                   c.CFieldSeparator = QLatin1Char(';');
                 },
                 QLatin1Char(';')},
        LoadCase{"NameWinsOverPayee", Lines({"PAYEE=Old", "NAME=New"}),
                 [](TCSVConfig &c) {
                   // NAME is preferred by its key and not by its position: it wins here although
                   // PAYEE stands first.
                   NoHeaderNoPatterns(c);
                   c.NameField = QStringLiteral("New");
                 }},
        LoadCase{"EmptyNameFallsBackToPayee", Lines({"NAME=", "PAYEE=Old"}),
                 [](TCSVConfig &c) {
                   // An empty NAME counts as missing. The reader has to look at the value, not
                   // just at whether the key is there, before it turns to PAYEE.
                   NoHeaderNoPatterns(c);
                   c.NameField = QStringLiteral("Old");
                 }},
        LoadCase{"LowerCaseKeys", Lines({"date=Posted", "Amount=Value", "hasheader=1"}),
                 [](TCSVConfig &c) {
                   // Keys match in any mix of upper and lower case, while values keep theirs. The
                   // helper runs first and switches the header off, so the next line must follow
                   // it. Only the value 1 switches the header on; the later case with
                   // HASHEADER=true reads as off.
                   NoHeaderNoPatterns(c);
                   c.CHasHeader = true;
                   c.DateField = QStringLiteral("Posted");
                   c.AmountField = QStringLiteral("Value");
                 }},
        LoadCase{"FirstLineOfKeyWins", Lines({"MEMO=First", "memo=Second"}),
                 [](TCSVConfig &c) {
                   // Repeated keys are compared without regard to case as well, so "memo" is a
                   // second MEMO line and is dropped.
                   NoHeaderNoPatterns(c);
                   c.MemoField = QStringLiteral("First");
                 }},
        LoadCase{"ValueKeepsEqualsSignsAndBlanks", Lines({"MEMO= a=b ", "CHECK==x"}),
                 [](TCSVConfig &c) {
                   // A line is cut at its first equals sign and the rest is taken untouched:
                   // "MEMO= a=b " gives " a=b " with both outer blanks, and "CHECK==x" gives "=x".
                   // Trimming would break column names with such blanks and a blank used as field
                   // separator.
                   NoHeaderNoPatterns(c);
                   c.MemoField = QStringLiteral(" a=b ");
                   c.CheckField = QStringLiteral("=x");
                 }},
        LoadCase{"LinesWithoutEqualsIgnored", Lines({"DATE", "", "# note", "DATE=Day"}),
                 [](TCSVConfig &c) {
                   // The bare "DATE" must not count as a DATE line with an empty value. If it did,
                   // it would be the first line of that key and would hide "DATE=Day".
                   NoHeaderNoPatterns(c);
                   c.DateField = QStringLiteral("Day");
                 }},
        LoadCase{"StartLineZero", Lines({"STARTLINE=0"}), NoHeaderNoPatterns},
        LoadCase{"StartLineNegative", Lines({"STARTLINE=-3"}), NoHeaderNoPatterns},
        LoadCase{"StartLineNotANumber", Lines({"STARTLINE=abc"}), NoHeaderNoPatterns},
        LoadCase{"StartLineSeven", Lines({"STARTLINE=7"}),
                 [](TCSVConfig &c) {
                   // Lines are counted from 1. The three cases above, with 0, -3 and abc, fall
                   // back to 1, while a positive number such as 7 is taken over.
                   NoHeaderNoPatterns(c);
                   c.StartLine = 7;
                 }},
        LoadCase{"HasHeaderOnlyForOne", Lines({"HASHEADER=true"}), NoHeaderNoPatterns},
        LoadCase{"SplitCountNegative", Lines({"SPLITCOUNT=-2", "SPLIT1=Tax"}), NoHeaderNoPatterns},
        LoadCase{"SplitCountNotANumber", Lines({"SPLITCOUNT=two", "SPLIT1=Tax"}),
                 NoHeaderNoPatterns},
        LoadCase{"SplitCountTwoWithOnlySplitOne", Lines({"SPLITCOUNT=2", "SPLIT1=Tax"}),
                 [](TCSVConfig &c) {
                   // The arrays are filled up to the count with empty strings, so SPLITCOUNT=2
                   // with one SPLIT1 line gives {"Tax", ""} and two empty categories. A count of
                   // -2 or "two" reads as 0, and then the SPLIT1 line has no effect.
                   NoHeaderNoPatterns(c);
                   c.SplitCount = 2;
                   c.SplitFields = {QStringLiteral("Tax"), QString()};
                   c.SplitCategoryFields = {QString(), QString()};
                 }},
        LoadCase{"SplitKeysBeyondCountIgnored",
                 Lines({"SPLITCOUNT=1", "splitcategory1=Fees", "SPLIT1=Fee", "SPLIT2=More"}),
                 [](TCSVConfig &c) {
                   // The count decides how many pairs are read, so SPLIT2 is dropped at a count of
                   // 1. The category line stands before its split line and in lower case, and
                   // neither matters.
                   NoHeaderNoPatterns(c);
                   c.SplitCount = 1;
                   c.SplitFields = {QStringLiteral("Fee")};
                   c.SplitCategoryFields = {QStringLiteral("Fees")};
                 }},
        LoadCase{"SeparatorTakesFirstCharacter", Lines({"FIELDSEPARATOR=|;"}),
                 [](TCSVConfig &c) {
                   // The separator is a single character, so "|;" gives "|" and the rest is
                   // dropped.
                   NoHeaderNoPatterns(c);
                   c.CFieldSeparator = QLatin1Char('|');
                 }},
        LoadCase{"EmptySeparatorKeepsDefault", Lines({"FIELDSEPARATOR="}),
                 [](TCSVConfig &c) {
                   // An empty value is treated like a missing key. The regional separator is a
                   // semicolon in this case, so a reader that fell back to a fixed comma would
                   // fail.
                   NoHeaderNoPatterns(c);
                   c.CFieldSeparator = QLatin1Char(';');
                 },
                 QLatin1Char(';')}),
    CaseName());

// The count is cut to 4096 before the arrays are sized. Otherwise one line in a profile would make
// the load allocate two lists of two billion strings.
TEST(LoadCSVConfigLimits, HugeSplitCountIsBounded) {
  TCSVConfig c;
  LoadCSVConfig(Lines({"SPLITCOUNT=2000000000", "SPLIT3=Tax"}), c);
  EXPECT_EQ(c.SplitCount, 4096);
  // Fatal on purpose: at(2) on the next line needs at least three entries. Keys count from 1 and
  // the arrays from 0, so SPLIT3 is found at index 2.
  ASSERT_EQ(c.SplitFields.size(), 4096);
  EXPECT_EQ(c.SplitFields.at(2), QStringLiteral("Tax"));
  EXPECT_EQ(c.SplitCategoryFields.size(), 4096);
}

// Two fields live outside the profile and behave differently. OutputAccountIIFType is neither read
// nor reset, so the BANK set before the load survives the CCARD line. CDateFormat is overwritten,
// but with the current date format and not with the y/m/d of the line.
TEST(LoadCSVConfigLimits, DateFormatAndIIFTypeAreNotStored) {
  TCSVConfig c;
  c.OutputAccountIIFType = QStringLiteral("BANK");
  LoadCSVConfig(Lines({"OUTPUTACCOUNTIIFTYPE=CCARD", "CDATEFORMAT=y/m/d"}), c);
  EXPECT_EQ(c.OutputAccountIIFType, QStringLiteral("BANK"));
  EXPECT_EQ(c.CDateFormat, TDateHelper::GetCurrentDateFormat());
}

// ---------------------------------------------------------------- defaults

TEST(ResetCSVConfigTest, FreshDefaults) {
  const TOwnConversion conversion;
  TRegionalScope scope;
  Regional().ListSeparator = QLatin1Char(';');
  // Starting from a filled record shows that the reset clears old values and does not just fill in
  // gaps.
  TCSVConfig c = EveryKey();
  c.ReadyWithoutReview = true;
  c.OutputAccountIIFType = QStringLiteral("BANK");
  ResetCSVConfig(c);
  // A default-constructed record is not yet a fresh mapping. The separator, the date format and
  // the two split patterns come from the reset, so they are set by hand here. The other fields
  // must be back at their constructed values, apart from the IIF account type.
  TCSVConfig expected;
  expected.CFieldSeparator = QLatin1Char(';');
  expected.CDateFormat = TDateHelper::GetCurrentDateFormat();
  expected.SplitAmountPattern = QStringLiteral("Split");
  expected.SplitCategoryPattern = QStringLiteral("SplitCategory");
  expected.OutputAccountIIFType = QStringLiteral("BANK"); // never reset
  EXPECT_EQ(c, expected);
}

// Four values are carried over: start line, field separator, header flag and date format. Column
// names, splits and output account data from the source must not reach the target, which otherwise
// equals a fresh mapping.
TEST(ResetCSVConfigTest, KeepLayoutKeepsGeometryOnly) {
  TCSVConfig source = EveryKey();
  source.CDateFormat = QStringLiteral("y/m/d");
  TCSVConfig c;
  ResetCSVConfigKeepLayout(source, c);
  TCSVConfig expected = Fresh();
  expected.StartLine = 4;
  expected.CFieldSeparator = QLatin1Char(';');
  expected.CHasHeader = false;
  expected.CDateFormat = QStringLiteral("y/m/d");
  EXPECT_EQ(c, expected);

  // With one record as source and target, the four values must be read before the reset overwrites
  // them. Resetting first would leave StartLine at 1 and not 4, and would lose the other three in
  // the same way.
  ResetCSVConfigKeepLayout(source, source); // the same record on both sides
  EXPECT_EQ(source, expected);
}

// ---------------------------------------------------------------- round trips

struct RoundTripCase {
  // Used in the test name and also in the profile name of the file test, so it must be valid for
  // both.
  const char *name;
  // A configuration can only come back equal if it keeps what loading imposes: the current date
  // format, and split arrays exactly as long as SplitCount.
  std::function<TCSVConfig()> config;
};

class ProfileRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {
protected:
};

// The lines are compared before the mapping, so a failure tells whether the text encoding or the
// reading of the keys went wrong.
TEST_P(ProfileRoundTripTest, LinesAndBytesGiveTheSameMapping) {
  const TCSVConfig original = GetParam().config();
  QStringList lines;
  SaveCSVConfig(original, lines);
  const QByteArray bytes = EncodeCSVProfileText(lines);
  EXPECT_EQ(DecodeCSVProfileText(bytes), lines);
  TCSVConfig loaded;
  LoadCSVConfig(DecodeCSVProfileText(bytes), loaded);
  EXPECT_EQ(loaded, original);
}

// Takes the same mappings through a real file. The folder must be created first, since saving into
// a missing folder fails.
TEST_P(ProfileRoundTripTest, FileGivesTheSameMapping) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const TCSVConfig original = GetParam().config();
  const QString folder = CSVProfileFolder(dir.path());
  ASSERT_TRUE(CreateCSVProfileFolder(folder));
  QString error;
  // Saved with blanks around the name and loaded below without the leading one: surrounding blanks
  // are not part of a profile name, so both calls must reach the same file.
  ASSERT_TRUE(SaveCSVProfile(folder, QStringLiteral(" Bank ") + GetParam().name, original, &error))
      << error.toStdString();
  TCSVConfig loaded;
  ASSERT_TRUE(LoadCSVProfile(folder, QStringLiteral("Bank ") + GetParam().name, loaded, &error))
      << error.toStdString();
  EXPECT_EQ(loaded, original);
}

// The list serves both tests of the suite, so each configuration is taken through memory and
// through a file.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRoundTripTest,
    ::testing::Values(
        RoundTripCase{"Defaults", Fresh}, RoundTripCase{"EveryKey", EveryKey},
        RoundTripCase{"TabSeparator",
                      [] {
                        // The tab is the last character of its line, where trimming or splitting
                        // at white space would lose it.
                        TCSVConfig c = Fresh();
                        c.CFieldSeparator = QLatin1Char('\t');
                        c.DateField = QStringLiteral("Date");
                        return c;
                      }},
        RoundTripCase{"SpaceSeparatorNoHeader",
                      [] {
                        // Its line ends in a blank, "FIELDSEPARATOR= ", which must survive the
                        // file and the reader alike.
                        TCSVConfig c = Fresh();
                        c.CFieldSeparator = QLatin1Char(' ');
                        c.CHasHeader = false;
                        c.StartLine = 12;
                        return c;
                      }},
        RoundTripCase{
            "SplitsWithGaps",
            [] {
              // Only four of the six entries are written. The second pair has a category but no
              // split column, the third a split column but no category. Loading puts each value
              // back by its number and fills the gaps with empty strings, so nothing moves up.
              TCSVConfig c = Fresh();
              c.SplitCount = 3;
              c.SplitFields = {QStringLiteral("Split1"), QString(), QStringLiteral("Split3")};
              c.SplitCategoryFields = {QStringLiteral("SplitCategory1"), QStringLiteral("Orphan"),
                                       QString()};
              return c;
            }},
        RoundTripCase{"ColumnNameHoldingEquals",
                      [] {
                        // The first equals sign belongs to the line format and later ones to the
                        // value: "AMOUNT==Amount=" must give back "=Amount=".
                        TCSVConfig c = Fresh();
                        c.MemoField = QStringLiteral("Memo=Notes");
                        c.AmountField = QStringLiteral("=Amount=");
                        return c;
                      }},
        RoundTripCase{"NonLatinNames",
                      [] {
                        // These names cannot be held by one single-byte code page, so they show
                        // that the text is written as Unicode. The separator takes three bytes in
                        // UTF-8 but is one QChar, so its first character must be taken after
                        // decoding and not from the bytes.
                        TCSVConfig c = Fresh();
                        c.DateField = QStringLiteral("Дата");
                        c.AmountField = QStringLiteral("金額");
                        c.MemoField = QStringLiteral("日付 摘要");
                        c.NameField = QStringLiteral("Περιγραφή");
                        c.CheckField = QStringLiteral("מספר");
                        c.CurrencyField = QStringLiteral("Währung €");
                        c.CFieldSeparator = QChar(0x3001); // ideographic comma
                        return c;
                      }}),
    CaseName());

// The types come from the parser itself, so a type added there is covered without a change here.
TEST(ProfileRoundTripOutput, EveryOutputAccountTypeSurvives) {
  QStringList types;
  TOFXParser::FillAccountTypes(types);
  // Without this check an empty list would skip the loop and the test would pass without testing
  // anything.
  ASSERT_FALSE(types.isEmpty());
  for (const QString &type : types) {
    TCSVConfig c = Fresh();
    c.OutputAccountOFXType = type;
    QStringList lines;
    SaveCSVConfig(c, lines);
    EXPECT_TRUE(lines.contains(QStringLiteral("OUTPUTACCOUNTOFXTYPE=") + type));
    TCSVConfig loaded;
    LoadCSVConfig(DecodeCSVProfileText(EncodeCSVProfileText(lines)), loaded);
    EXPECT_EQ(loaded.OutputAccountOFXType, type);
  }
}

// ---------------------------------------------------------------- file bytes

TEST(ProfileTextTest, WritesUtf8WithByteOrderMarkAndCrLf) {
  // The mark stands once at the start, and each line is closed with CR LF, the last one too.
  const QByteArray bytes =
      EncodeCSVProfileText({QStringLiteral("DATE=Дата"), QStringLiteral("SPLITCOUNT=0")});
  // The literal is split after the mark for a reason: D and A are hex digits, so "\xBFDATE" would
  // be read as one overlong escape. The Cyrillic letters take two bytes each, the first one
  // (U+0414) being D0 94.
  EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF"
                              "DATE=\xD0\x94\xD0\xB0\xD1\x82\xD0\xB0\r\n"
                              "SPLITCOUNT=0\r\n"));
}

struct DecodeCase {
  const char *name;
  QByteArray bytes;
  // The lines without their ends. CR LF, a bare LF and a bare CR each end a line. An end after the
  // last line adds no empty entry, so "DATE=a\nMEMO=b\n" gives two lines, but a blank line in
  // between is kept as an empty string. Empty input gives an empty list.
  QStringList expected;
};

class ProfileDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ProfileDecodeTest, ReadsEveryEncodingAndLineEnd) {
  EXPECT_EQ(DecodeCSVProfileText(GetParam().bytes), GetParam().expected);
}

// Builds UTF-16 bytes with a leading mark, low byte first: "D" (U+0044) becomes 44 00 and U+0414
// becomes 14 04. The bytes are appended one by one because ASCII letters bring zero bytes, which
// would end a plain C string.
QByteArray Utf16LE(const QString &s) {
  QByteArray out("\xFF\xFE", 2);
  for (const QChar c : s) {
    out.append(static_cast<char>(c.unicode() & 0xFF));
    out.append(static_cast<char>(c.unicode() >> 8));
  }
  return out;
}

// A mark at the start decides the encoding. Without one, the bytes are taken as UTF-8 only if they
// are strictly valid, and otherwise as Windows-1252. So E9 80 96 81 after "Caf" and a blank become
// é, the euro sign, an en dash and U+0081, a byte that code page leaves undefined. C0 AF is an
// overlong form of a slash, and ED A0 80 encodes the lone surrogate D800; a lax decoder would
// accept them, but here both must fall back to Windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileDecodeTest,
    ::testing::Values(DecodeCase{"Empty", QByteArray(), QStringList()},
                      DecodeCase{"Utf8WithMark",
                                 QByteArray("\xEF\xBB\xBF"
                                            "DATE=\xE6\x97\xA5\xE4\xBB\x98\r\n"),
                                 {QStringLiteral("DATE=日付")}},
                      DecodeCase{"Utf8WithoutMark",
                                 QByteArray("MEMO=Caf\xC3\xA9\r\nDATE=x\r\n"),
                                 {QStringLiteral("MEMO=Café"), QStringLiteral("DATE=x")}},
                      DecodeCase{"Windows1252Fallback",
                                 QByteArray("MEMO=Caf\xE9 \x80\x96\x81\r\n"),
                                 {QStringLiteral("MEMO=Café €\u2013\u0081")}},
                      DecodeCase{"OverlongUtf8ReadAsWindows1252",
                                 QByteArray("MEMO=\xC0\xAF\r\n"),
                                 {QStringLiteral("MEMO=\u00C0\u00AF")}},
                      DecodeCase{"EncodedSurrogateReadAsWindows1252",
                                 QByteArray("MEMO=\xED\xA0\x80"),
                                 {QStringLiteral("MEMO=\u00ED\u00A0\u20AC")}},
                      DecodeCase{"Utf16LittleEndianWithMark",
                                 Utf16LE(QStringLiteral("DATE=Дата\r\nIN=In\r\n")),
                                 {QStringLiteral("DATE=Дата"), QStringLiteral("IN=In")}},
                      DecodeCase{"BareLineFeeds",
                                 QByteArray("DATE=a\nMEMO=b\n"),
                                 {QStringLiteral("DATE=a"), QStringLiteral("MEMO=b")}},
                      DecodeCase{"BareCarriageReturns",
                                 QByteArray("DATE=a\rMEMO=b"),
                                 {QStringLiteral("DATE=a"), QStringLiteral("MEMO=b")}},
                      DecodeCase{"BlankLineKept",
                                 QByteArray("DATE=a\r\n\r\nMEMO=b"),
                                 {QStringLiteral("DATE=a"), QString(), QStringLiteral("MEMO=b")}},
                      DecodeCase{"TabValueKept",
                                 QByteArray("FIELDSEPARATOR=\t\r\n"),
                                 {QStringLiteral("FIELDSEPARATOR=\t")}}),
    CaseName());

// ---------------------------------------------------------------- folder

TEST(ProfileFolderTest, FolderUnderBase) {
  // The result ends in a slash with or without one on the base path. Callers build file paths by
  // appending a name directly to the folder, so that slash is needed.
  EXPECT_EQ(CSVProfileFolder(QStringLiteral("/home/u/.config/Ledgrix")),
            QStringLiteral("/home/u/.config/Ledgrix/CSV Mappings/"));
  EXPECT_EQ(CSVProfileFolder(QStringLiteral("/home/u/.config/Ledgrix/")),
            QStringLiteral("/home/u/.config/Ledgrix/CSV Mappings/"));
  EXPECT_EQ(CSVProfileFileName(QStringLiteral("/p/"), QStringLiteral("MyBank")),
            QStringLiteral("/p/MyBank.csvmap"));
  // Only the last extension is removed. Cutting at the first dot would turn "My.Bank" into "My",
  // and the listed name would no longer lead to its file.
  EXPECT_EQ(CSVProfileName(QStringLiteral("/p/My.Bank.csvmap")), QStringLiteral("My.Bank"));
}

// One profile name and whether it may be used as a file name inside the profile folder.
struct NameCase {
  const char *name;
  QString profileName;
  bool valid;
};

class ProfileNameTest : public ::testing::TestWithParam<NameCase> {};

// Outer blanks do not make a name invalid, but a name of nothing but blanks does. Refused are
// slash, backslash, colon and control characters as well as "..", which holds no separator and yet
// names the parent folder. The rules do not depend on the platform, so the backslash is refused
// where it would be a legal file name character too.
TEST_P(ProfileNameTest, OnlyNamesInsideTheFolder) {
  EXPECT_EQ(IsValidCSVProfileName(GetParam().profileName), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileNameTest,
                         ::testing::Values(NameCase{"Plain", QStringLiteral("MyBank"), true},
                                           NameCase{"Blanks", QStringLiteral("  My Bank 2 "), true},
                                           NameCase{"NonLatin", QStringLiteral("Сбербанк"), true},
                                           NameCase{"Empty", QString(), false},
                                           NameCase{"OnlyBlanks", QStringLiteral("   "), false},
                                           NameCase{"Slash", QStringLiteral("a/b"), false},
                                           NameCase{"Backslash", QStringLiteral("a\\b"), false},
                                           NameCase{"ParentFolder", QStringLiteral(".."), false},
                                           NameCase{"Colon", QStringLiteral("C:x"), false},
                                           NameCase{"Control", QStringLiteral("a\nb"), false}),
                         CaseName());

// gtest builds a new fixture for each test, so each one starts with an empty folder of its own,
// and QTemporaryDir removes it at the end.
class ProfileStoreTest : public ::testing::Test {
protected:
  // The folder lies two levels below a directory that exists, so CreateCSVProfileFolder must
  // create the missing parents as well. A failed assertion here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FFolder = CSVProfileFolder(FDir.path() + QStringLiteral("/nested/settings"));
    ASSERT_TRUE(CreateCSVProfileFolder(FFolder));
  }
  // Creates an empty file, which is enough for tests that look only at names. The file is closed
  // when f goes out of scope, before the caller lists the folder.
  void Touch(const QString &fileName) {
    QFile f(FFolder + fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QTemporaryDir FDir;
  // Ends in a slash, which the tests rely on when they append file names.
  QString FFolder;
};

// The automatic entry comes first even when there are no profiles, so the list is never empty.
TEST_F(ProfileStoreTest, ListsProfilesAfterAuto) {
  EXPECT_EQ(CSVProfileChoices(FFolder), QStringList{QStringLiteral("[auto]")});
  Touch(QStringLiteral("Zeta.csvmap"));
  Touch(QStringLiteral("alpha.csvmap"));
  Touch(QStringLiteral("notes.txt"));
  Touch(QStringLiteral("Beta.CSVMAP"));
  Touch(QStringLiteral("old.csvmap.bak"));
  ASSERT_TRUE(QDir(FFolder).mkdir(QStringLiteral("sub.csvmap")));
  // Names are sorted without regard to case; a plain comparison would put Beta and Zeta before
  // alpha. The extension matches in any case, so Beta.CSVMAP is listed. The text file, the .bak
  // file and the folder sub.csvmap are not.
  EXPECT_EQ(CSVProfileChoices(FFolder),
            (QStringList{QStringLiteral("[auto]"), QStringLiteral("alpha"), QStringLiteral("Beta"),
                         QStringLiteral("Zeta")}));
  // The second argument replaces the text of the first entry, which allows a translated label.
  EXPECT_EQ(CSVProfileChoices(FFolder, QStringLiteral("[automatisch]")).first(),
            QStringLiteral("[automatisch]"));
}

// The number is the first gap and neither the count of profiles nor the highest number plus one:
// with 1 and 3 taken it is 2, and once 2 is taken as well it is 4.
TEST_F(ProfileStoreTest, ProposesSmallestFreeMappingNumber) {
  EXPECT_EQ(ProposeCSVProfileName(FFolder), QStringLiteral("Mapping1"));
  Touch(QStringLiteral("Mapping1.csvmap"));
  Touch(QStringLiteral("Mapping3.csvmap"));
  EXPECT_EQ(ProposeCSVProfileName(FFolder), QStringLiteral("Mapping2"));
  Touch(QStringLiteral("Mapping2.csvmap"));
  EXPECT_EQ(ProposeCSVProfileName(FFolder), QStringLiteral("Mapping4"));
}

TEST_F(ProfileStoreTest, SavingTwiceOverwrites) {
  TCSVConfig first = Fresh();
  first.DateField = QStringLiteral("Posted");
  // Set in the first mapping only. If the second save merged with the old file or left its tail in
  // place, a MEMO line would remain.
  first.MemoField = QStringLiteral("Details");
  TCSVConfig second = Fresh();
  second.DateField = QStringLiteral("Booked");
  ASSERT_TRUE(SaveCSVProfile(FFolder, QStringLiteral("Bank"), first));
  ASSERT_TRUE(SaveCSVProfile(FFolder, QStringLiteral("Bank"), second));
  QFile f(CSVProfileFileName(FFolder, QStringLiteral("Bank")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Compares the raw bytes, so left-over content, a missing mark or other line ends would be
  // noticed, which a tolerant load would hide.
  EXPECT_EQ(f.readAll(),
            EncodeCSVProfileText({QStringLiteral("DATE=Booked"), QStringLiteral("SPLITCOUNT=0"),
                                  QStringLiteral("HASHEADER=1"), QStringLiteral("STARTLINE=1"),
                                  QStringLiteral("FIELDSEPARATOR=,"),
                                  QStringLiteral("SPLITAMOUNTPATTERN=Split"),
                                  QStringLiteral("SPLITCATEGORYPATTERN=SplitCategory")}));
  EXPECT_EQ(CSVProfileChoices(FFolder),
            (QStringList{QStringLiteral("[auto]"), QStringLiteral("Bank")}));
}

// A caller can pass its current mapping without making a copy first: when loading fails, the
// record must be left alone. That means the file has to be read before the record is reset.
TEST_F(ProfileStoreTest, MissingProfileKeepsTheMapping) {
  TCSVConfig c = EveryKey();
  QString error;
  EXPECT_FALSE(LoadCSVProfile(FFolder, QStringLiteral("Nothing"), c, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(c, EveryKey());
  // A name that leads out of the folder fails in the same way. The error argument is left out
  // here, as it is optional.
  EXPECT_FALSE(LoadCSVProfile(FFolder, QStringLiteral("../Nothing"), c));
  EXPECT_EQ(c, EveryKey());
}

TEST_F(ProfileStoreTest, OlderAnsiProfileLoads) {
  QFile f(CSVProfileFileName(FFolder, QStringLiteral("Old")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The file has no mark, and the byte FC is not valid UTF-8, so the text is read as Windows-1252
  // and gives "Süd". The d is written as \x64 because it is a hex digit and would otherwise be
  // taken into the escape before it.
  f.write("DATE=Buchungstag\r\nMEMO=Verwendungszweck\r\nOUT=Betrag S\xFC\x64\r\nHASHEADER=1\r\n"
          "FIELDSEPARATOR=;\r\nSTARTLINE=8\r\n");
  // Closing writes out the buffered data; the load below opens the file on its own and could
  // otherwise find it incomplete.
  f.close();
  TCSVConfig c;
  ASSERT_TRUE(LoadCSVProfile(FFolder, QStringLiteral("Old"), c));
  EXPECT_EQ(c.DateField, QStringLiteral("Buchungstag"));
  EXPECT_EQ(c.AmountOutField, QStringLiteral("Betrag Süd"));
  EXPECT_EQ(c.CFieldSeparator, QLatin1Char(';'));
  EXPECT_EQ(c.StartLine, 8);
  EXPECT_TRUE(c.CHasHeader);
  EXPECT_EQ(c.CDateFormat, TDateHelper::GetCurrentDateFormat());
}

// A profile listed with an upper-case extension loads (and saving it again
// writes the same file), so a listed profile is never silently ignored.
TEST_F(ProfileStoreTest, UpperCaseExtensionIsFound) {
  // On a file system that tells case apart, Bank.CSVMAP and Bank.csvmap are two files. Adding the
  // usual extension to the name would then miss this one, so it has to be found by comparing names
  // without regard to case.
  QFile f(FFolder + QStringLiteral("Bank.CSVMAP"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("DATE=Posted\r\nHASHEADER=1\r\n");
  f.close();
  EXPECT_EQ(CSVProfileChoices(FFolder),
            (QStringList{QStringLiteral("[auto]"), QStringLiteral("Bank")}));
  EXPECT_TRUE(CSVProfileExists(FFolder, QStringLiteral("Bank")));
  TCSVConfig c = Fresh();
  ASSERT_TRUE(LoadCSVProfile(FFolder, QStringLiteral("Bank"), c));
  EXPECT_EQ(c.DateField, QStringLiteral("Posted"));
  c.DateField = QStringLiteral("Booked");
  ASSERT_TRUE(SaveCSVProfile(FFolder, QStringLiteral("Bank"), c));
  // Saving must reuse the name found on disk. A second file Bank.csvmap would put the same profile
  // in the list twice and leave the old content in the first.
  EXPECT_EQ(QDir(FFolder).entryList(QDir::Files), QStringList{QStringLiteral("Bank.CSVMAP")});
}

// Saving does not create the folder. That is the job of CreateCSVProfileFolder, and without it the
// caller gets false and an error text.
TEST_F(ProfileStoreTest, WriteFailureIsReported) {
  QString error;
  EXPECT_FALSE(SaveCSVProfile(FFolder + QStringLiteral("missing/"), QStringLiteral("Bank"), Fresh(),
                              &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST_F(ProfileStoreTest, InvalidNameIsRefused) {
  QString error;
  EXPECT_FALSE(SaveCSVProfile(FFolder, QStringLiteral("../escape"), Fresh(), &error));
  EXPECT_FALSE(error.isEmpty());
  // From inside the profile folder this path leads to its parent, so the check looks where the
  // file would have landed if the name had been used as given.
  EXPECT_FALSE(QFile::exists(FFolder + QStringLiteral("../escape.csvmap")));
  // Nothing is left of this name once the outer blanks are removed, so it is refused like an empty
  // one.
  EXPECT_FALSE(SaveCSVProfile(FFolder, QStringLiteral("  "), Fresh()));
}

} // namespace
