// Automatic column detection: roles from header names and from cell contents.
#include "import/CSVConfig.h"
#include "import/CSVParser.h"
#include "import/ColumnDetection.h"
#include "infra/Regional.h"
#include "model/ParsedTransaction.h"
#include "recognition/DateHelper.h"

#include "OwnConversion.h"
#include "TestUtil.h"

namespace {

// Runs detection at three depths: the header stage alone, the whole detection with its cell
// contents, and the full chain from raw lines to parsed transactions on malformed input. Case
// tables feed the parameterized tests. A config filled by the detector is flattened by Roles()
// into KEY=column lines and compared as a whole, so an unexpected extra role fails a case just as
// a missing one does. The text is cut into lines first, and an empty text gives no lines at all,
// where a plain split would give one empty line.
QStringList Lines(const QString &text) {
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The mapped roles of a config as KEY=column lines, in a fixed order.
QStringList Roles(const TCSVConfig &c) {
  // The order here is the order of the output, and the expected lists must follow it, not the
  // order of the columns. "Date,Description,Debit,Credit" therefore expects IN=Credit before
  // OUT=Debit. A role without a row here is invisible to the comparisons. The table holds pointers
  // into c, so nothing is copied until a line is built.
  const std::pair<const char *, const QString *> fields[] = {
      {"DATE", &c.DateField},
      {"MEMO", &c.MemoField},
      {"CHECK", &c.CheckField},
      {"AMOUNT", &c.AmountField},
      {"IN", &c.AmountInField},
      {"OUT", &c.AmountOutField},
      {"NAME", &c.NameField},
      {"REFERENCE", &c.ReferenceField},
      {"ACCOUNTTYPE", &c.AccountTypeField},
      {"ADDRESS", &c.AddressField},
      {"CLEAR", &c.ClearedField},
      {"REIMBURSE", &c.ReimbursedField},
      {"INVESTMENTACTION", &c.InvestmentActionField},
      {"SECURITYNAME", &c.SecurityNameField},
      {"PRICE", &c.PriceField},
      {"QUANTITY", &c.QuantityField},
      {"COMMISSION", &c.CommissionField},
      {"AMOUNTTRANSFERRED", &c.AmountTransferredField},
      {"CURRENCY", &c.CurrencyField},
      {"BANKID", &c.BankIDField},
      {"COLUMNTYPE", &c.ColumnTypeField},
      {"BALANCE", &c.BalanceField},
      {"INVITEM", &c.InvItemFIeld},
      {"TICKER", &c.TickerField},
  };
  QStringList out;
  // Unmapped roles leave no line, which lets a case state that a column got no role simply by not
  // listing it.
  for (const auto &[key, value] : fields)
    if (!value->isEmpty())
      out.append(QLatin1String(key) + QLatin1Char('=') + *value);
  // Runs to SplitCount, not to the length of the lists. value(i) gives an empty string past the
  // end, so a list that is too short shows up as "SPLIT2=" and does not read out of bounds.
  // Numbers are one-based: i = 0 prints SPLIT1.
  for (int i = 0; i < c.SplitCount; ++i) {
    // The number goes in before the column name. Column names come from the table, and text
    // inserted last is not searched again for place markers.
    out.append(QStringLiteral("SPLIT%1=%2").arg(i + 1).arg(c.SplitFields.value(i)));
    // A split may have no category. In NumberedSplits the second split prints SPLIT2 and no
    // SPLITCATEGORY2, whereas the amount line is printed even when its column is empty.
    if (!c.SplitCategoryFields.value(i).isEmpty())
      out.append(
          QStringLiteral("SPLITCATEGORY%1=%2").arg(i + 1).arg(c.SplitCategoryFields.value(i)));
  }
  return out;
}

// Each test starts from a fresh conversion state (tests/FreshState.cpp).
class DetectState : public ::testing::Test, protected TOwnConversion {};

} // namespace

// --- Header stage ---

struct HeaderCase {
  const char *name;
  QString text;
  // The complete result in the order of Roles(). A role left out is expected to be unmapped.
  QStringList roles;
};

// DetectState is already a googletest Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class HeaderDetectTest : public DetectState, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(HeaderDetectTest, MapsColumnsByTheirNames) {
  TCSVConfig config;
  ResetCSVConfig(config);
  // Set by hand because this stage is called directly, with no separator detection before it. The
  // header texts are all comma-separated, and the last check wants the value unchanged.
  config.CFieldSeparator = QLatin1Char(',');
  // Matches no column of any case. Where no MEMO is expected, as in GrossFeeNet or the empty
  // table, the case fails if the old mapping survives.
  config.MemoField = QStringLiteral("stale mapping");
  DetectColumnsByHeader(Lines(GetParam().text), config);
  EXPECT_EQ(Roles(config), GetParam().roles);
  // Roles() reads the split lists with value(), which can hide a list longer or shorter than
  // SplitCount, so the sizes are checked on their own.
  EXPECT_EQ(config.SplitFields.size(), config.SplitCount);
  EXPECT_EQ(config.SplitCategoryFields.size(), config.SplitCount);
  EXPECT_EQ(config.StartLine, 1);
  EXPECT_EQ(config.CFieldSeparator, QLatin1Char(','));
}

// Many cases set a name against its near miss. Debit alone is the amount, but next to Amount it
// gets no role; Payment goes out while Payments comes in. OverlongNameGetsNoRole pins the length
// limit from both sides: "Description" plus 246 letters is 257 characters and is not mapped,
// "Amount" plus 250 is 256 and still is. CaseName() supplies the test name suffixes, which
// googletest requires to be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderDetectTest,
    ::testing::Values(
        HeaderCase{"ExactNames",
                   QStringLiteral("Date,Description,Amount"),
                   {QStringLiteral("DATE=Date"), QStringLiteral("MEMO=Description"),
                    QStringLiteral("AMOUNT=Amount")}},
        HeaderCase{"DebitAndCredit",
                   QStringLiteral("Date,Description,Debit,Credit"),
                   {QStringLiteral("DATE=Date"), QStringLiteral("MEMO=Description"),
                    QStringLiteral("IN=Credit"), QStringLiteral("OUT=Debit")}},
        HeaderCase{"SingleMoneyColumnIsTheAmount",
                   QStringLiteral("Date,Description,Withdrawals"),
                   {QStringLiteral("DATE=Date"), QStringLiteral("MEMO=Description"),
                    QStringLiteral("AMOUNT=Withdrawals")}},
        HeaderCase{"AmountBeatsHalfPairWhichStaysClaimed",
                   QStringLiteral("Date,Amount,Debit"),
                   {QStringLiteral("DATE=Date"), QStringLiteral("AMOUNT=Amount")}},
        HeaderCase{"PaymentsIsCreditPaymentIsDebit",
                   QStringLiteral("Date,Payment,Payments"),
                   {QStringLiteral("DATE=Date"), QStringLiteral("IN=Payments"),
                    QStringLiteral("OUT=Payment")}},
        HeaderCase{"GrossFeeNet",
                   QStringLiteral("Date,Gross,Fee,Net"),
                   {QStringLiteral("DATE=Date"), QStringLiteral("AMOUNT=Net"),
                    QStringLiteral("SPLIT1=Gross"), QStringLiteral("SPLIT2=Fee")}},
        HeaderCase{"NumberedSplits",
                   QStringLiteral("Date,Amount,Split Amount 1,Split Category 1,Split Amount 2"),
                   {QStringLiteral("DATE=Date"), QStringLiteral("AMOUNT=Amount"),
                    QStringLiteral("SPLIT1=Split Amount 1"),
                    QStringLiteral("SPLITCATEGORY1=Split Category 1"),
                    QStringLiteral("SPLIT2=Split Amount 2")}},
        HeaderCase{"TransaktionIsThePayee",
                   QStringLiteral("Datum,Transaktion,Belopp"),
                   {QStringLiteral("DATE=Datum"), QStringLiteral("AMOUNT=Belopp"),
                    QStringLiteral("NAME=Transaktion")}},
        HeaderCase{"SymbolIsTheSecurityName",
                   QStringLiteral("Date,Symbol,Quantity,Price,Amount,Action"),
                   {QStringLiteral("DATE=Date"), QStringLiteral("AMOUNT=Amount"),
                    QStringLiteral("INVESTMENTACTION=Action"),
                    QStringLiteral("SECURITYNAME=Symbol"), QStringLiteral("PRICE=Price"),
                    QStringLiteral("QUANTITY=Quantity")}},
        HeaderCase{"FeesIsTheCommission",
                   QStringLiteral("Date,Amount,Fees"),
                   {QStringLiteral("DATE=Date"), QStringLiteral("AMOUNT=Amount"),
                    QStringLiteral("COMMISSION=Fees")}},
        HeaderCase{"FeeAmountIsClaimedByTheFeeRole",
                   QStringLiteral("Date,Amount,Fee Amount"),
                   {QStringLiteral("DATE=Date"), QStringLiteral("AMOUNT=Amount")}},
        HeaderCase{"BalanceWordKeepsColumnFromTheDate",
                   QStringLiteral("Balance Date,Amount"),
                   {QStringLiteral("AMOUNT=Amount"), QStringLiteral("BALANCE=Balance Date")}},
        HeaderCase{"IgnoredColumnIsNotTheDebit",
                   QStringLiteral("Date,Debit Card No.,Amount"),
                   {QStringLiteral("DATE=Date"), QStringLiteral("AMOUNT=Amount")}},
        HeaderCase{"AccountNumberIsNoCheckNumber",
                   QStringLiteral("Date,Account Number,Amount"),
                   {QStringLiteral("DATE=Date"), QStringLiteral("AMOUNT=Amount")}},
        HeaderCase{"CheckNumberByExactName",
                   QStringLiteral("Date,Account Number,Amount,Check No."),
                   {QStringLiteral("DATE=Date"), QStringLiteral("CHECK=Check No."),
                    QStringLiteral("AMOUNT=Amount")}},
        HeaderCase{"StartsWithPass",
                   QStringLiteral("Posting Date X,Amount EUR,Description of item,CR/DR"),
                   {QStringLiteral("DATE=Posting Date X"),
                    QStringLiteral("MEMO=Description of item"), QStringLiteral("AMOUNT=Amount EUR"),
                    QStringLiteral("COLUMNTYPE=CR/DR")}},
        HeaderCase{"CurrencyReferenceAndBalance",
                   QStringLiteral("Date,Amount,Currency,Transaction ID,Running Balance"),
                   {QStringLiteral("DATE=Date"), QStringLiteral("AMOUNT=Amount"),
                    QStringLiteral("REFERENCE=Transaction ID"), QStringLiteral("CURRENCY=Currency"),
                    QStringLiteral("BALANCE=Running Balance")}},
        HeaderCase{"OverlongNameGetsNoRole",
                   QStringLiteral("Date,Description") + QString(246, QLatin1Char('x')) +
                       QStringLiteral(",Amount") + QString(250, QLatin1Char('y')),
                   {QStringLiteral("DATE=Date"),
                    QStringLiteral("AMOUNT=Amount") + QString(250, QLatin1Char('y'))}},
        HeaderCase{"EmptyTable", QString(), {}}),
    CaseName());

// --- Whole detection ---

struct AutoCase {
  const char *name;
  QString text;
  bool parseAsIs;
  // Counted from 1. It is the header's line if there is one (4 in HeaderBelowPreamble), otherwise
  // the first data row (2 in AccountLineThenDateRows). Parsing as is expects 0, and an empty table
  // 1.
  int startLine;
  // Without a header the roles name columns by position, Field1 being the first.
  bool hasHeader;
  // Not the same as hasHeader: the cases with a header expect true, but so does one headerless
  // table of a date and a "*" column. Having a role for every column is not enough either, since
  // HeaderlessOneMoneyColumn maps all three and expects false.
  bool ready;
  QStringList roles;
};

class AutoDetectTest : public DetectState, public ::testing::WithParamInterface<AutoCase> {};

TEST_P(AutoDetectTest, DetectsTheWholeMapping) {
  const AutoCase &c = GetParam();
  // This choice reaches the detector through shared state, not as an argument, so it has to be
  // made before the call. It is set for every case, also when false.
  SetNoBodyDetection(c.parseAsIs);
  TCSVConfig config;
  AutoDetectCSVConfig(Lines(c.text), QStringLiteral("d/m/y"), config);
  // The format handed in must come back unchanged, even for SemicolonTable, whose dates are
  // written with dashes.
  EXPECT_EQ(config.CDateFormat, QStringLiteral("d/m/y"));
  EXPECT_EQ(config.StartLine, c.startLine);
  EXPECT_EQ(config.CHasHeader, c.hasHeader);
  EXPECT_EQ(config.ReadyWithoutReview, c.ready);
  EXPECT_EQ(Roles(config), c.roles);
}

// The headerless cases show how later rows correct a guess. In IndicatorWithdrawnForGood, DR and
// CR make Field4 look like an indicator, XX in the third row rules that out, and the DR in the
// fourth does not bring it back. In HeaderlessDebitThenCredit, Field3 and Field4 are never filled
// in the same row, and they become OUT and IN. In CurrencyCodeIsNotTheMemo, the repeated USD is
// passed over and the memo falls to Field4.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoDetectTest,
    ::testing::Values(
        AutoCase{"ExactHeaderContentAddsNothing",
                 QStringLiteral("Date,Description,Amount\n01/02/2020,Coffee,-3.50"),
                 false,
                 1,
                 true,
                 true,
                 {QStringLiteral("DATE=Date"), QStringLiteral("MEMO=Description"),
                  QStringLiteral("AMOUNT=Amount")}},
        AutoCase{"HeaderBelowPreamble",
                 QStringLiteral("Statement for John\nAccount Number,12345\nPeriod,March\n"
                                "Date,Description,Amount\n01/02/2020,Shop,-1.00"),
                 false,
                 4,
                 true,
                 true,
                 {QStringLiteral("DATE=Date"), QStringLiteral("MEMO=Description"),
                  QStringLiteral("AMOUNT=Amount")}},
        AutoCase{"ContentFillsClearedColumn",
                 QStringLiteral("Date,Details,Amount,Status\n01/02/2020,Coffee,-3.50,*"),
                 false,
                 1,
                 true,
                 true,
                 {QStringLiteral("DATE=Date"), QStringLiteral("MEMO=Details"),
                  QStringLiteral("AMOUNT=Amount"), QStringLiteral("CLEAR=Status")}},
        AutoCase{"ClaimedDebitStaysUnmapped",
                 QStringLiteral("Date,Amount,Debit\n01/02/2020,-3.50,3.50"),
                 false,
                 1,
                 true,
                 true,
                 {QStringLiteral("DATE=Date"), QStringLiteral("AMOUNT=Amount")}},
        AutoCase{"HeaderlessOneMoneyColumn",
                 QStringLiteral("01/02/2020,Coffee shop,-3.50\n01/03/2020,Salary,1500.00"),
                 false,
                 1,
                 false,
                 false,
                 {QStringLiteral("DATE=Field1"), QStringLiteral("MEMO=Field2"),
                  QStringLiteral("AMOUNT=Field3")}},
        AutoCase{"HeaderlessDebitThenCredit",
                 QStringLiteral("01/02/2020,Coffee,3.50,\n01/03/2020,Salary,,1500.00"),
                 false,
                 1,
                 false,
                 false,
                 {QStringLiteral("DATE=Field1"), QStringLiteral("MEMO=Field2"),
                  QStringLiteral("IN=Field4"), QStringLiteral("OUT=Field3")}},
        AutoCase{"HeaderlessIndicatorColumn",
                 QStringLiteral("01/02/2020,Coffee,3.50,DR\n01/03/2020,Salary,1500.00,CR"),
                 false,
                 1,
                 false,
                 false,
                 {QStringLiteral("DATE=Field1"), QStringLiteral("MEMO=Field2"),
                  QStringLiteral("AMOUNT=Field3"), QStringLiteral("COLUMNTYPE=Field4")}},
        AutoCase{"IndicatorWithdrawnForGood",
                 QStringLiteral("01/02/2020,Coffee,3.50,DR\n01/03/2020,Salary,1500.00,CR\n"
                                "01/04/2020,Refund,5.00,XX\n01/05/2020,Tea,2.00,DR"),
                 false,
                 1,
                 false,
                 false,
                 {QStringLiteral("DATE=Field1"), QStringLiteral("MEMO=Field2"),
                  QStringLiteral("AMOUNT=Field3")}},
        AutoCase{"CurrencyCodeIsNotTheMemo",
                 QStringLiteral("01/02/2020,USD,3.50,Ab\n01/03/2020,USD,1.50,Cd"),
                 false,
                 1,
                 false,
                 false,
                 {QStringLiteral("DATE=Field1"), QStringLiteral("MEMO=Field4"),
                  QStringLiteral("AMOUNT=Field3")}},
        AutoCase{"AccountLineThenDateRows",
                 QStringLiteral("Checking,01/03/2020\n01/02/2020,Shop,-1.00\n"
                                "01/03/2020,Bar,-2.00"),
                 false,
                 2,
                 false,
                 false,
                 {QStringLiteral("DATE=Field1"), QStringLiteral("MEMO=Field2"),
                  QStringLiteral("AMOUNT=Field3")}},
        AutoCase{"ParseAsIsReadsTheHeaderAsData",
                 QStringLiteral("Date,Description,Amount\n01/02/2020,Shop,-1.00"),
                 true,
                 0,
                 false,
                 false,
                 {QStringLiteral("DATE=Field1"), QStringLiteral("MEMO=Field2"),
                  QStringLiteral("AMOUNT=Field3")}},
        AutoCase{"EveryColumnMappedIsReady",
                 QStringLiteral("01/02/2020,*\n01/03/2020,*"),
                 false,
                 1,
                 false,
                 true,
                 {QStringLiteral("DATE=Field1"), QStringLiteral("CLEAR=Field2")}},
        AutoCase{"SemicolonTable",
                 QStringLiteral("Datum;Omschrijving;Bedrag\n01-02-2020;Winkel;-12,50"),
                 false,
                 1,
                 true,
                 true,
                 {QStringLiteral("DATE=Datum"), QStringLiteral("MEMO=Omschrijving"),
                  QStringLiteral("AMOUNT=Bedrag")}},
        AutoCase{"EmptyTable", QString(), false, 1, false, false, {}}),
    CaseName());

TEST_F(DetectState, CollectUsedFieldsListsMappedColumnsInOrder) {
  TCSVConfig config;
  ResetCSVConfig(config);
  // Assigned first although it is expected after the payee, so the result cannot pass by following
  // the order of assignment.
  config.TickerField = QStringLiteral("Ticker");
  config.DateField = QStringLiteral("Date");
  config.AmountOutField = QStringLiteral("Out");
  config.NameField = QStringLiteral("Payee");
  config.SplitCount = 2;
  config.SplitFields = {QStringLiteral("S1"), QStringLiteral("S2")};
  // The second split has no category. The empty name must not reach the list, and the others come
  // out split by split: S1, C1, S2.
  config.SplitCategoryFields = {QStringLiteral("C1"), QString()};
  // An entry already present shows that the function appends and does not start the list afresh.
  QStringList used{QStringLiteral("kept")};
  CollectUsedFields(config, used);
  EXPECT_EQ(used,
            (QStringList{QStringLiteral("kept"), QStringLiteral("Date"), QStringLiteral("Out"),
                         QStringLiteral("Payee"), QStringLiteral("Ticker"), QStringLiteral("S1"),
                         QStringLiteral("C1"), QStringLiteral("S2")}));
}

// --- Hostile input ---

struct HostileCase {
  const char *name;
  QStringList lines;
};

class HostileInputTest : public DetectState, public ::testing::WithParamInterface<HostileCase> {};

// No particular mapping is expected here. The steps run in sequence on the same lines, and only
// rules that must hold for any input are checked, so a new case needs nothing but its lines.
TEST_P(HostileInputTest, PreparesDetectsAndWalksWithoutFailing) {
  // A copy, because the parameter is const and the next steps edit the lines in place.
  QStringList lines = GetParam().lines;
  // Found on the raw lines, since joining the continuation lines already takes the separator as an
  // argument.
  const QChar separator = DetectFieldSeparator(lines, QLatin1Char(','));
  JoinContinuationLines(lines, separator);
  DeleteLeadingBlankLines(lines);
  TCSVConfig config;
  AutoDetectCSVConfig(lines, TDateHelper::GetCurrentDateFormat(), config);
  EXPECT_EQ(config.SplitFields.size(), config.SplitCount);
  EXPECT_EQ(config.SplitCategoryFields.size(), config.SplitCount);
  EXPECT_GE(config.StartLine, 0);
  TParsedTransactionList transactions;
  QStringList names;
  // Walks all rows with empty callbacks, so the mapping just detected is also used and not merely
  // stored.
  const int added = ParseCSVLines(lines, config, &names, QString(), TRowCallback(),
                                  THeaderCallback(), &transactions);
  // The list started empty, so its size must equal the number reported as added.
  EXPECT_EQ(added, transactions.size());
  // The list holds plain pointers and does not delete what they point to. The checks above are
  // EXPECT, not ASSERT, so this line is reached even when one of them fails.
  qDeleteAll(transactions);
}

// Each case strains a different step: a quote that opens in the second line and never closes can
// draw the later rows into one field, 3000 columns all named Amount compete for one role, and
// split numbers that jump from 3 to 10 test that the split lists stay as long as SplitCount.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileInputTest,
    ::testing::Values(
        HostileCase{"LoneQuotes",
                    {QStringLiteral("\""), QStringLiteral("\"\"\"\""), QStringLiteral("\"\"\"")}},
        HostileCase{"OnlySeparators", {QStringLiteral(",,,,"), QStringLiteral(";;|\t")}},
        HostileCase{"NeverClosedQuote",
                    {QStringLiteral("Date,Memo,Amount"), QStringLiteral("01/02/2020,\"open,1.00"),
                     QStringLiteral("01/03/2020,x,2.00"), QStringLiteral("01/04/2020,y,3.00")}},
        HostileCase{"ControlCharacters",
                    {QString(QLatin1Char('\0')) + QStringLiteral(",\x01,\x1F"),
                     QStringLiteral("01/02/2020,\r,5.00\x7F")}},
        HostileCase{
            "VeryWideLine",
            {QStringList(QList<QString>(3000, QStringLiteral("Amount"))).join(QLatin1Char(',')),
             QStringList(QList<QString>(3000, QStringLiteral("1.00"))).join(QLatin1Char(','))}},
        HostileCase{"ManySplitColumns",
                    {QStringLiteral("Date,Split 1,Split 2,Split 3,Split 10,Split Cat 1"),
                     QStringLiteral("01/02/2020,1.00,2.00,3.00,4.00,Food")}},
        HostileCase{"WholeRecordQuotesEverywhere",
                    {QStringLiteral("\"Date,Memo,Amount\""),
                     QStringLiteral("\"01/02/2020,\"\"x\"\"\"\",1.00\""), QStringLiteral("\"\"")}}),
    CaseName());
