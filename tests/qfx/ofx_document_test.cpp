// The document around the transaction records: header and sign-on block,
// statements per account kind, account ids, currency, balance, options, dates
// and numbers.
#include "QfxTestUtil.h"

#include "OwnConversion.h"
#include "qfx/OFXEncoding.h"
#include "recognition/AmountHelper.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Differs from the fixture clock's 1 March 2024, 10:20:30, so a test can tell a transaction's own
// date from one filled in with the current time.
const QDate kDay(2024, 1, 15);

// Builds the expected lines up to the end of the sign-on block. Callers append what follows, which
// is a lone "</OFX>" for a document without statements.
QStringList HeaderAndSignOn(const QString &charsetLines) {
  QStringList l{QStringLiteral("OFXHEADER:100"), QStringLiteral("DATA:OFXSGML"),
                QStringLiteral("VERSION:102"), QStringLiteral("SECURITY:NONE")};
  // The bar stands for a line break: "ENCODING:USASCII|CHARSET:1252" becomes two lines.
  l << charsetLines.split(QLatin1Char('|'));
  // The empty string is the blank line that parts the header from the OFX body.
  l << QStringLiteral("COMPRESSION:NONE") << QStringLiteral("OLDFILEUID:NONE")
    << QStringLiteral("NEWFILEUID:NONE") << QString() << QStringLiteral("<OFX>")
    << QStringLiteral("<SIGNONMSGSRSV1>") << QStringLiteral("<SONRS>") << QStringLiteral("<STATUS>")
    << QStringLiteral("<CODE>0") << QStringLiteral("<SEVERITY>INFO")
    << QStringLiteral("<MESSAGE>OK") << QStringLiteral("</STATUS>")
    << QStringLiteral("<DTSERVER>20240301102030.000[-5]") << QStringLiteral("<LANGUAGE>ENG")
    << QStringLiteral("<INTU.BID>3000") << QStringLiteral("</SONRS>")
    << QStringLiteral("</SIGNONMSGSRSV1>");
  return l;
}

} // namespace

// --- Element names per account kind --------------------------------------------

struct KindCase {
  // The rows of this file use letters and digits alone in their names, since gtest accepts just
  // those and underscores in the name of a test.
  const char *name;
  QString rawType;
  // Takes precedence over rawType when filled; empty leaves the choice to rawType.
  QString targetRawType;
  // Expected aggregate lines of the whole document after the sign-on block,
  // separated by spaces.
  QString aggregates;
  QString acctType; // empty: no ACCTTYPE line
  bool bankId;
  bool ledgerBal;
};

class KindTest : public ::testing::TestWithParam<KindCase> {};

// The list of aggregates checks nesting and order, and the later lines check single elements that
// such a list doesn't show. One transaction is enough to get a statement written.
TEST_P(KindTest, WritesTheElementsOfTheAccountKind) {
  const KindCase &c = GetParam();
  TQfxFixture f;
  TParsedAccount *a = f.Account(c.rawType);
  a->SetTargetAccountRawType(c.targetRawType);
  f.Tx(a, kDay, -5, QStringLiteral("Shop"));
  const QStringList lines = f.Lines();
  QStringList aggregates = Aggregates(lines);
  // Cuts off the sign-on block, which HeaderTest covers. Without that end tag, indexOf gives -1
  // and the cut starts at 0, so the full list is compared and the test fails.
  aggregates = aggregates.mid(aggregates.indexOf(QStringLiteral("</SIGNONMSGSRSV1>")) + 1);
  EXPECT_EQ(aggregates.join(QLatin1Char(' ')), c.aggregates);
  // Joining an empty list gives an empty text, which matches the rows without ACCTTYPE. Two such
  // lines would run together and fail.
  EXPECT_EQ(Values(lines, QStringLiteral("<ACCTTYPE>")).join(QString()), c.acctType);
  EXPECT_EQ(Values(lines, QStringLiteral("<BANKID>")).size(), c.bankId ? 1 : 0);
  EXPECT_EQ(lines.contains(QStringLiteral("<LEDGERBAL>")), c.ledgerBal);
  // No row sets a branch id, and without one the element must stay out, even where BANKID is
  // written.
  EXPECT_EQ(Values(lines, QStringLiteral("<BRANCHID>")).size(), 0);
}

// The spaces in these texts are the separators used by join() in the test, so the pieces of a
// literal have to keep the one at their end.
const QString kBankAggregates = QStringLiteral(
    "<BANKMSGSRSV1> <STMTTRNRS> <STATUS> </STATUS> <STMTRS> <BANKACCTFROM> </BANKACCTFROM> "
    "<BANKTRANLIST> <STMTTRN> </STMTTRN> </BANKTRANLIST> <LEDGERBAL> </LEDGERBAL> </STMTRS> "
    "</STMTTRNRS> </BANKMSGSRSV1> </OFX>");
const QString kCardAggregates = QStringLiteral(
    "<CREDITCARDMSGSRSV1> <CCSTMTTRNRS> <STATUS> </STATUS> <CCSTMTRS> <CCACCTFROM> </CCACCTFROM> "
    "<BANKTRANLIST> <STMTTRN> </STMTTRN> </BANKTRANLIST> <LEDGERBAL> </LEDGERBAL> </CCSTMTRS> "
    "</CCSTMTTRNRS> </CREDITCARDMSGSRSV1> </OFX>");
// A cash move sits in INVBANKTRAN around the usual STMTTRN, and this statement has no LEDGERBAL.
const QString kInvestmentAggregates = QStringLiteral(
    "<INVSTMTMSGSRSV1> <INVSTMTTRNRS> <STATUS> </STATUS> <INVSTMTRS> <INVACCTFROM> </INVACCTFROM> "
    "<INVTRANLIST> <INVBANKTRAN> <STMTTRN> </STMTTRN> </INVBANKTRAN> </INVTRANLIST> </INVSTMTRS> "
    "</INVSTMTTRNRS> </INVSTMTMSGSRSV1> </OFX>");

// Unknown types and "Cash" fall back to checking. CREDITLINE stays a bank account with its own
// ACCTTYPE in spite of its first word, while "Visa Gold" is a card. TargetTypeWins has "Checking"
// as its raw type and still becomes a card.
INSTANTIATE_TEST_SUITE_P(
    Kinds, KindTest,
    ::testing::Values(KindCase{"Checking", QStringLiteral("Checking"), QString(), kBankAggregates,
                               QStringLiteral("CHECKING"), true, true},
                      KindCase{"UnknownIsChecking", QStringLiteral("Whatever"), QString(),
                               kBankAggregates, QStringLiteral("CHECKING"), true, true},
                      KindCase{"CashIsChecking", QStringLiteral("Cash"), QString(), kBankAggregates,
                               QStringLiteral("CHECKING"), true, true},
                      KindCase{"Saving", QStringLiteral("Savings"), QString(), kBankAggregates,
                               QStringLiteral("SAVINGS"), true, true},
                      KindCase{"CreditLine", QStringLiteral("CREDITLINE"), QString(),
                               kBankAggregates, QStringLiteral("CREDITLINE"), true, true},
                      KindCase{"CreditCard", QStringLiteral("Visa Gold"), QString(),
                               kCardAggregates, QString(), false, true},
                      KindCase{"TargetTypeWins", QStringLiteral("Checking"),
                               QStringLiteral("CREDITCARD"), kCardAggregates, QString(), false,
                               true},
                      KindCase{"Investment", QStringLiteral("Investment"), QString(),
                               kInvestmentAggregates, QString(), false, false}),
    CaseName());

// The two dates show which end of the range goes where: DTASOF is the later one, 15 January, and
// DTSTART the earlier one, 10 January.
TEST(DocumentTest, InvestmentStatementHasAsOfDateBrokerAndCashRecords) {
  TQfxFixture f;
  TParsedAccount *a = f.Account(QStringLiteral("INVESTMENT"), QStringLiteral("77"));
  f.Tx(a, QDate(2024, 1, 10), 50, QStringLiteral("Dividend"));
  f.Tx(a, kDay, -20, QStringLiteral("Fee"));
  const QStringList lines = f.Lines();
  const qsizetype stmt = lines.indexOf(QStringLiteral("<INVSTMTRS>"));
  // Stops the test here if the statement is absent; with -1 the slice below would compare the
  // first lines of the header.
  ASSERT_GT(stmt, 0);
  // Takes five neighbouring lines, so their order counts and nothing may stand between them. The
  // account number 77 is padded to 000077.
  EXPECT_EQ(lines.mid(stmt + 1, 5),
            (QStringList{QStringLiteral("<DTASOF>20240115000000.000[-5]"),
                         QStringLiteral("<CURDEF>USD"), QStringLiteral("<INVACCTFROM>"),
                         QStringLiteral("<BROKERID>1"), QStringLiteral("<ACCTID>000077")}));
  EXPECT_EQ(Values(lines, QStringLiteral("<SUBACCTFUND>")),
            (QStringList{QStringLiteral("CASH"), QStringLiteral("CASH")}));
  EXPECT_EQ(Values(lines, QStringLiteral("<DTSTART>")),
            QStringList{QStringLiteral("20240110000000.000[-5]")});
}

// --- Document outline ------------------------------------------------------------

TEST(DocumentTest, ListWithOnlyZeroAmountsGivesHeaderSignOnAndEnd) {
  TQfxFixture f;
  TParsedAccount *a = f.Account(QStringLiteral("Checking"));
  f.Tx(a, kDay, 0, QStringLiteral("Nothing"));
  f.Tx(a, kDay, 0);
  QStringList expected = HeaderAndSignOn(QStringLiteral("ENCODING:USASCII|CHARSET:1252"));
  expected << QStringLiteral("</OFX>");
  EXPECT_EQ(f.Lines(), expected);
}

// Calls CreateOFX directly to pass its own bid. Two spaces count as empty, so blank text must not
// produce an element without a value.
TEST(DocumentTest, EmptyIntuBidLeavesTheElementOut) {
  TQfxFixture f;
  QStringList lines;
  TOFXParser::CreateOFX(f.Options, -1, {}, lines, QString(), QString(), QStringLiteral("  "), false,
                        2, 4);
  EXPECT_FALSE(lines.join(QString()).contains(QStringLiteral("INTU.BID")));
  EXPECT_EQ(lines.last(), QStringLiteral("</OFX>"));
}

// Without "<", ">" and "&", the input 30<X>0&0 leaves 30X00. Kept in the value, a "<" would read
// as the start of another tag.
TEST(DocumentTest, IntuBidLosesMarkupCharacters) {
  TQfxFixture f;
  QStringList lines;
  TOFXParser::CreateOFX(f.Options, -1, {}, lines, QString(), QString(), QStringLiteral("30<X>0&0"),
                        false, 2, 4);
  EXPECT_TRUE(lines.contains(QStringLiteral("<INTU.BID>30X00")));
}

struct HeaderCase {
  const char *name;
  QString encoding;
  QString charsetLines;
};

// The document has no transactions, so header and sign-on block can be compared in full, line by
// line.
class HeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTest, AnnouncesTheEncoding) {
  TQfxFixture f;
  f.Options.Encoding = GetParam().encoding;
  QStringList expected = HeaderAndSignOn(GetParam().charsetLines);
  expected << QStringLiteral("</OFX>");
  EXPECT_EQ(f.Lines(), expected);
}

// The names are matched with their exact case: "unicode" is not recognised and gets the Western
// lines. Hebrew and Japanese keep USASCII as the encoding and differ in the code page.
INSTANTIATE_TEST_SUITE_P(
    Encodings, HeaderTest,
    ::testing::Values(HeaderCase{"Western", QStringLiteral("Western"),
                                 QStringLiteral("ENCODING:USASCII|CHARSET:1252")},
                      HeaderCase{"Unicode", QStringLiteral("Unicode"),
                                 QStringLiteral("ENCODING:UTF-8|CHARSET:CSUNICODE")},
                      HeaderCase{"Hebrew", QStringLiteral("Hebrew"),
                                 QStringLiteral("ENCODING:USASCII|CHARSET:1255")},
                      HeaderCase{"Japanese", QStringLiteral("Japanese"),
                                 QStringLiteral("ENCODING:USASCII|CHARSET:932")},
                      HeaderCase{"CaseSensitive", QStringLiteral("unicode"),
                                 QStringLiteral("ENCODING:USASCII|CHARSET:1252")}),
    CaseName());

// Statements go into the message set of their own kind, the sets in the order
// bank, credit card, investment; a statement starts at each change of account.
struct MixCase {
  const char *name;
  // A label such as "Checking:1" holds the raw type before the colon and the account id after it.
  QStringList accounts; // raw type of each transaction's account, by label
  QString expected;     // message sets and responses in order
};

class MixTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixTest, PutsEachStatementInItsOwnMessageSet) {
  TQfxFixture f;
  // Equal labels must lead to the same account object. With a new one per transaction,
  // "Checking:1" twice in a row would not test that a run of one account shares a statement.
  QHash<QString, TParsedAccount *> accounts;
  for (const QString &label : GetParam().accounts) {
    // operator[] adds a null pointer for a new label, and the reference lets the assignment below
    // fill that entry. It is used only within this pass, before another insertion can move the
    // entries.
    TParsedAccount *&a = accounts[label];
    if (!a)
      a = f.Account(label.section(QLatin1Char(':'), 0, 0), label.section(QLatin1Char(':'), 1));
    f.Tx(a, kDay, -1, QStringLiteral("x"));
  }
  QStringList seen;
  const QStringList lines = f.Lines();
  // Keeps message sets, statement responses and account ids. "TRNRS>" fits the responses of the
  // three kinds, with their end tags, but not a transaction's "STMTTRN>".
  for (const QString &l : lines)
    if (l.endsWith(QLatin1String("MSGSRSV1>")) || l.endsWith(QLatin1String("TRNRS>")) ||
        l.startsWith(QLatin1String("<ACCTID>")))
      seen << l;
  EXPECT_EQ(seen.join(QLatin1Char(' ')), GetParam().expected);
}

// The second row gives the accounts in reverse order and still expects bank, card, investment. In
// the last row, account 000001 gets two statements in the bank set: the card between its
// transactions ended the first, and the two are not merged afterwards.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MixTest,
    ::testing::Values(
        MixCase{"CheckingThenCard",
                {QStringLiteral("Checking:1"), QStringLiteral("Visa:2")},
                QStringLiteral("<SIGNONMSGSRSV1> </SIGNONMSGSRSV1> <BANKMSGSRSV1> <STMTTRNRS> "
                               "<ACCTID>000001 </STMTTRNRS> </BANKMSGSRSV1> <CREDITCARDMSGSRSV1> "
                               "<CCSTMTTRNRS> <ACCTID>000002 </CCSTMTTRNRS> "
                               "</CREDITCARDMSGSRSV1>")},
        MixCase{"InvestmentCardCheckingInDtdOrder",
                {QStringLiteral("Investment:3"), QStringLiteral("Visa:2"),
                 QStringLiteral("Checking:1")},
                QStringLiteral("<SIGNONMSGSRSV1> </SIGNONMSGSRSV1> <BANKMSGSRSV1> <STMTTRNRS> "
                               "<ACCTID>000001 </STMTTRNRS> </BANKMSGSRSV1> <CREDITCARDMSGSRSV1> "
                               "<CCSTMTTRNRS> <ACCTID>000002 </CCSTMTTRNRS> "
                               "</CREDITCARDMSGSRSV1> <INVSTMTMSGSRSV1> <INVSTMTTRNRS> "
                               "<ACCTID>000003 </INVSTMTTRNRS> </INVSTMTMSGSRSV1>")},
        MixCase{"TwoCheckingAccountsShareOneSet",
                {QStringLiteral("Checking:1"), QStringLiteral("Checking:1"),
                 QStringLiteral("Savings:4")},
                QStringLiteral("<SIGNONMSGSRSV1> </SIGNONMSGSRSV1> <BANKMSGSRSV1> <STMTTRNRS> "
                               "<ACCTID>000001 </STMTTRNRS> <STMTTRNRS> <ACCTID>000004 "
                               "</STMTTRNRS> </BANKMSGSRSV1>")},
        MixCase{
            "AccountRunsSplitByAnotherKindStaySeparate",
            {QStringLiteral("Checking:1"), QStringLiteral("Visa:2"), QStringLiteral("Checking:1")},
            QStringLiteral("<SIGNONMSGSRSV1> </SIGNONMSGSRSV1> <BANKMSGSRSV1> <STMTTRNRS> "
                           "<ACCTID>000001 </STMTTRNRS> <STMTTRNRS> <ACCTID>000001 "
                           "</STMTTRNRS> </BANKMSGSRSV1> <CREDITCARDMSGSRSV1> <CCSTMTTRNRS> "
                           "<ACCTID>000002 </CCSTMTTRNRS> </CREDITCARDMSGSRSV1>")}),
    CaseName());

// --- Account id ------------------------------------------------------------------

struct AccountIdCase {
  const char *name;
  // The id set as the account's target; it replaces accountId unless it is blank.
  QString targetId;
  QString accountId;
  QString expected;
};

class AccountIdTest : public ::testing::TestWithParam<AccountIdCase> {};

TEST_P(AccountIdTest, CleansAndPadsTheAccountId) {
  TQfxFixture f;
  TParsedAccount *a = f.Account(QStringLiteral("Checking"), GetParam().accountId);
  a->SetTargetAccountID(GetParam().targetId);
  f.Tx(a, kDay, 1);
  EXPECT_EQ(Values(f.Lines(), QStringLiteral("<ACCTID>")), QStringList{GetParam().expected});
}

// The account's own id is reduced to digits and padded to six: 12-345 gives 012345. Text without
// digits gives 000001, but no id at all gives 10000001. A target id follows other rules: spaces
// and dashes go, letters stay and nothing is padded, so " 99 " becomes 99. The 23-digit target
// comes out whole.
INSTANTIATE_TEST_SUITE_P(
    Ids, AccountIdTest,
    ::testing::Values(
        AccountIdCase{"DashRemovedAndPadded", QString(), QStringLiteral("12-345"),
                      QStringLiteral("012345")},
        AccountIdCase{"LettersOnly", QString(), QStringLiteral("ABC"), QStringLiteral("000001")},
        AccountIdCase{"TenDigitsKept", QString(), QStringLiteral("1234567890"),
                      QStringLiteral("1234567890")},
        // A number the user gave is written as given.
        AccountIdCase{"TargetWins", QStringLiteral(" 99 "), QStringLiteral("555555"),
                      QStringLiteral("99")},
        AccountIdCase{"TargetLettersKept", QStringLiteral("DE12 AB-C"), QStringLiteral("555555"),
                      QStringLiteral("DE12ABC")},
        AccountIdCase{"TargetTooLongCleaned", QStringLiteral("12345678901234567890123"),
                      QStringLiteral("555555"), QStringLiteral("12345678901234567890123")},
        AccountIdCase{"BlankTargetIgnored", QStringLiteral("   "), QStringLiteral("555555"),
                      QStringLiteral("555555")},
        AccountIdCase{"NoIdGivesDefault", QString(), QString(), QStringLiteral("10000001")},
        AccountIdCase{"IbanDigits", QString(), QStringLiteral("DE12 3456 7890"),
                      QStringLiteral("1234567890")}),
    CaseName());

TEST(DocumentTest, CleanAccountIdKeepsDigitsInOrder) {
  EXPECT_EQ(TOFXParser::CleanAccountID(QStringLiteral("a1-b2 c3\u0663")), QStringLiteral("123"));
  EXPECT_EQ(TOFXParser::CleanAccountID(QString()), QString());
}

// --- Currency and balance ----------------------------------------------------------

struct CurrencyCase {
  const char *name;
  QString accountCurrency;
  // With force set, defaultCurrency replaces even a currency that the account has.
  bool force;
  QString defaultCurrency; // empty: leave the start-up value
  QString expected;
};

class CurrencyTest : public ::testing::TestWithParam<CurrencyCase> {};

TEST_P(CurrencyTest, ChoosesCurdef) {
  const CurrencyCase &c = GetParam();
  TQfxFixture f;
  // Forcing goes through the setter, while the plain default is assigned to the field. The
  // lower-case "gbp" row thus shows that upper case doesn't depend on the setter.
  if (c.force)
    f.Options.SetForceCurrency(true, c.defaultCurrency);
  else if (!c.defaultCurrency.isEmpty())
    f.Options.DefaultCurrency = c.defaultCurrency;
  f.Tx(f.Account(QStringLiteral("Checking"), QStringLiteral("1"), c.accountCurrency), kDay, 1);
  EXPECT_EQ(Values(f.Lines(), QStringLiteral("<CURDEF>")), QStringList{c.expected});
}

// The order of choice is the forced currency, then the account's own, then the default. "chf" wins
// over the default GBP but "EUR" loses to the forced "cad", and the result is in upper case in
// each case.
INSTANTIATE_TEST_SUITE_P(
    Currencies, CurrencyTest,
    ::testing::Values(CurrencyCase{"AccountCurrencyUpperCased", QStringLiteral("eur"), false,
                                   QString(), QStringLiteral("EUR")},
                      CurrencyCase{"ForcedDefaultWins", QStringLiteral("EUR"), true,
                                   QStringLiteral("cad"), QStringLiteral("CAD")},
                      CurrencyCase{"NoAccountCurrency", QString(), false, QString(),
                                   QStringLiteral("USD")},
                      CurrencyCase{"DefaultChanged", QString(), false, QStringLiteral("gbp"),
                                   QStringLiteral("GBP")},
                      CurrencyCase{"DefaultOnlyWhenMissing", QStringLiteral("chf"), false,
                                   QStringLiteral("GBP"), QStringLiteral("CHF")}),
    CaseName());

TEST(DocumentTest, BalanceOverrideOfZeroLeavesEachAccountItsOwnBalance) {
  const TOwnConversion conversion;
  TQfxFixture f;
  TParsedAccount *a = f.Account(QStringLiteral("Checking"), QStringLiteral("1"));
  TParsedAccount *b = f.Account(QStringLiteral("Visa"), QStringLiteral("2"));
  a->SetBalance(1234.5);
  b->SetBalance(-3);
  f.Tx(a, kDay, 1);
  f.Tx(b, kDay, 1);
  // Zero means no override, so a real balance of zero can't be forced this way; each account keeps
  // its own figure.
  f.Options.SetBalance(0);
  EXPECT_EQ(Values(f.Lines(), QStringLiteral("<BALAMT>")),
            (QStringList{QStringLiteral("1234.50"), QStringLiteral("-3.00")}));
  // A value other than zero applies to both accounts, whatever their own balances are.
  f.Options.SetBalance(99.9);
  EXPECT_EQ(Values(f.Lines(true), QStringLiteral("<BALAMT>")),
            (QStringList{QStringLiteral("99,90"), QStringLiteral("99,90")}));
  // The save with a decimal comma must leave the shared setting at a point, or amounts formatted
  // after it would change.
  EXPECT_EQ(Regional().DecimalSeparator, QLatin1Char('.'));
}

// The later date is added first, so the range has to come from comparing dates and not from the
// first and last transaction. The ledger balance is dated by the end of the range, 3 February.
TEST(DocumentTest, DateRangeAndLedgerDateComeFromTheAccount) {
  TQfxFixture f;
  TParsedAccount *a = f.Account(QStringLiteral("Checking"));
  f.Tx(a, QDate(2024, 2, 3), 1);
  f.Tx(a, QDate(2024, 1, 2), 1);
  const QStringList lines = f.Lines();
  EXPECT_EQ(Values(lines, QStringLiteral("<DTSTART>")),
            QStringList{QStringLiteral("20240102000000.000[-5]")});
  EXPECT_EQ(Values(lines, QStringLiteral("<DTEND>")),
            QStringList{QStringLiteral("20240203000000.000[-5]")});
  EXPECT_EQ(Values(lines, QStringLiteral("<DTASOF>")),
            QStringList{QStringLiteral("20240203000000.000[-5]")});
}

TEST(DocumentTest, UndatedAccountGetsTheCurrentTime) {
  TQfxFixture f;
  TParsedAccount *a = f.Account(QStringLiteral("Checking"));
  TParsedTransaction *t = f.Tx(a, kDay, 1);
  // Zero stands for no date. The account's range must not keep the 15 January the transaction was
  // created with, so both checks expect the clock's time.
  t->SetDate(0);
  const QStringList lines = f.Lines();
  EXPECT_EQ(Values(lines, QStringLiteral("<DTSTART>")),
            QStringList{QStringLiteral("20240301102030.000[-5]")});
  EXPECT_EQ(Values(lines, QStringLiteral("<DTPOSTED>")),
            QStringList{QStringLiteral("20240301102030.000[-5]")});
}

// --- Bank id and branch id ----------------------------------------------------------

struct BankIdStep {
  QString bankInput;
  QString branchInput;
  // Expected both in the document and in the option after the save.
  QString bankExpected;
  QString branchExpected; // empty: no BRANCHID line
};

struct BankIdCase {
  const char *name;
  std::vector<BankIdStep> steps; // applied one after another, one save each
};

class BankIdTest : public ::testing::TestWithParam<BankIdCase> {};

// The options live through all steps of a case, so a refused input shows itself by the value of
// the step before. With a fresh fixture per step, that carry-over could not be seen.
TEST_P(BankIdTest, KeepsTheLastUsableIdAcrossSaves) {
  TQfxFixture f;
  f.Tx(f.Account(QStringLiteral("Savings")), kDay, 1);
  int step = 0;
  for (const BankIdStep &s : GetParam().steps) {
    // Adds the step's number, counted from 0, to a failure message, since the steps share the same
    // checks.
    SCOPED_TRACE(step++);
    f.Options.SetDefaultBankID(s.bankInput);
    f.Options.SetBranchID(s.branchInput);
    const QStringList lines = f.Lines();
    EXPECT_EQ(Values(lines, QStringLiteral("<BANKID>")), QStringList{s.bankExpected});
    EXPECT_EQ(Values(lines, QStringLiteral("<BRANCHID>")).join(QString()), s.branchExpected);
    // The refused input must not linger in the option either, not just stay out of the document.
    EXPECT_EQ(f.Options.DefaultBankID, s.bankExpected);
  }
}

// Letters, 0, a negative number and twenty nines, which exceed 64 bits, leave the earlier bank id
// in force. Blank input brings back 122000661. Accepted text is trimmed but not turned into a
// number, so 000123 keeps its zeros. Branch ids differ in one point: "x1" keeps 0042, but empty
// input removes the element.
INSTANTIATE_TEST_SUITE_P(
    Rules, BankIdTest,
    ::testing::Values(
        BankIdCase{
            "LettersKeepEarlierId",
            {{QStringLiteral("021000021"), QString(), QStringLiteral("021000021"), {}},
             {QStringLiteral("ABC"), QString(), QStringLiteral("021000021"), {}},
             {QStringLiteral("0"), QString(), QStringLiteral("021000021"), {}},
             {QStringLiteral("-5"), QString(), QStringLiteral("021000021"), {}},
             {QStringLiteral("99999999999999999999"), QString(), QStringLiteral("021000021"), {}}}},
        BankIdCase{"EmptyRestoresDefault",
                   {{QStringLiteral("021000021"), QString(), QStringLiteral("021000021"), {}},
                    {QStringLiteral("  "), QString(), QStringLiteral("122000661"), {}}}},
        BankIdCase{"LeadingZerosAsTyped",
                   {{QStringLiteral(" 000123 "), QString(), QStringLiteral("000123"), {}}}},
        BankIdCase{
            "BranchRules",
            {{QString(), QStringLiteral("0042"), QStringLiteral("122000661"),
              QStringLiteral("0042")},
             {QString(), QStringLiteral("x1"), QStringLiteral("122000661"), QStringLiteral("0042")},
             {QString(), QStringLiteral(""), QStringLiteral("122000661"), QString()}}}),
    CaseName());

// --- Date-time text -----------------------------------------------------------------

struct DateCase {
  const char *name;
  // A plain number underneath, so a row can also hold 0, NaN or a value out of range.
  TDateTime date;
  int offsetSeconds;
  QString expected;
};

class DateTextTest : public ::testing::TestWithParam<DateCase> {};

// The offset labels the time and doesn't shift it: midnight on 15 January stays 000000 in each
// zone of the table.
TEST_P(DateTextTest, FormatsWithWholeHourOffset) {
  EXPECT_EQ(TOFXParser::OFXDateToStr(GetParam().date, FixedClock(GetParam().offsetSeconds)),
            GetParam().expected);
}

// The offset is cut towards zero to whole hours: 19800 seconds give 5, and -12600 give -3, where
// rounding down would give -4. Values above 12 become 12, so 13 and 14 look alike, while -12 is
// kept. Zero, NaN and a date past year 9999, which would not fit the 14 digits, are replaced by
// the clock's time.
INSTANTIATE_TEST_SUITE_P(
    Dates, DateTextTest,
    ::testing::Values(DateCase{"FiveHoursBehind", EncodeDate(kDay), -5 * 3600,
                               QStringLiteral("20240115000000.000[-5]")},
                      DateCase{"HalfHourAheadDropsFraction", EncodeDate(kDay), 5 * 3600 + 1800,
                               QStringLiteral("20240115000000.000[5]")},
                      DateCase{"HalfHourBehindDropsFraction", EncodeDate(kDay), -(3 * 3600 + 1800),
                               QStringLiteral("20240115000000.000[-3]")},
                      DateCase{"AboveTwelveIsTwelve", EncodeDate(kDay), 13 * 3600,
                               QStringLiteral("20240115000000.000[12]")},
                      DateCase{"FourteenIsTwelve", EncodeDate(kDay), 14 * 3600,
                               QStringLiteral("20240115000000.000[12]")},
                      DateCase{"MinusTwelveKept", EncodeDate(kDay), -12 * 3600,
                               QStringLiteral("20240115000000.000[-12]")},
                      DateCase{"Utc", EncodeDate(kDay), 0, QStringLiteral("20240115000000.000[0]")},
                      DateCase{"TimeOfDay", EncodeDate(kDay, QTime(13, 5, 9)), 0,
                               QStringLiteral("20240115130509.000[0]")},
                      DateCase{"ZeroIsNow", 0, 3600, QStringLiteral("20240301102030.000[1]")},
                      DateCase{"NotANumberIsNow", std::numeric_limits<double>::quiet_NaN(), 0,
                               QStringLiteral("20240301102030.000[0]")},
                      DateCase{"BeyondYear9999IsNow", 3000000.0, 0,
                               QStringLiteral("20240301102030.000[0]")}),
    CaseName());

TEST(DocumentTest, DateTextFollowsTheZoneOfEveryDateElement) {
  TQfxFixture f;
  // An offset of 13 hours is written as 12, a value that the fixture's usual clock would not give.
  // An element that ignored the clock in use would stand out.
  f.UseFixedClock(13 * 3600);
  f.Tx(f.Account(QStringLiteral("Checking")), kDay, 1);
  int dates = 0;
  for (const QString &l : f.Lines()) {
    if (l.startsWith(QLatin1String("<DT"))) {
      ++dates;
      EXPECT_TRUE(l.endsWith(QLatin1String("[12]"))) << l.toStdString();
    }
  }
  // The loop alone would pass on a document without dates; the count makes sure that it checked
  // them.
  EXPECT_EQ(dates, 5); // server, start, end, posted, ledger
}

// --- Numbers ------------------------------------------------------------------------

struct AmountCase {
  const char *name;
  double value;
  int decimals;
  char separator;
  QString expected;
};

class AmountTextTest : public ::testing::TestWithParam<AmountCase> {};

TEST_P(AmountTextTest, FormatsWithoutThousandsSeparators) {
  const TOwnConversion conversion;
  TRegionalScope scope;
  // The formatter takes its separator from this shared setting and not from an argument, so it has
  // to be set before the call.
  Regional().DecimalSeparator = QLatin1Char(GetParam().separator);
  EXPECT_EQ(TOFXParser::FormatAmount(
                GetParam().value,
                TAmountHelper::PrepareAmountFormat(static_cast<quint8>(GetParam().decimals))),
            GetParam().expected);
}

// 1.005 is stored as slightly less than that, so rounding the binary value would give 1.00; the
// expected 1.01 needs rounding on the decimal text. 2.5 gives 3, which rules out rounding halves
// to the even digit. -0.001 becomes 0.00 without a minus sign, and -99.999 carries into a new
// digit as -100.00. Infinity has no amount text and is written as 0.00.
INSTANTIATE_TEST_SUITE_P(
    Numbers, AmountTextTest,
    ::testing::Values(AmountCase{"Negative", -12.5, 2, '.', QStringLiteral("-12.50")},
                      AmountCase{"NoGrouping", 1234567.891, 2, '.', QStringLiteral("1234567.89")},
                      AmountCase{"Comma", 1234.5, 2, ',', QStringLiteral("1234,50")},
                      AmountCase{"HalfUpOnDecimalText", 1.005, 2, '.', QStringLiteral("1.01")},
                      AmountCase{"NoDecimalsRoundsHalfUp", 2.5, 0, '.', QStringLiteral("3")},
                      AmountCase{"NegativeRoundingToZero", -0.001, 2, '.', QStringLiteral("0.00")},
                      AmountCase{"SmallRoundsUp", 0.0096, 2, '.', QStringLiteral("0.01")},
                      AmountCase{"CarryIntoNewDigit", -99.999, 2, '.', QStringLiteral("-100.00")},
                      AmountCase{"Largest", 999999999999.99, 2, '.',
                                 QStringLiteral("999999999999.99")},
                      AmountCase{"SixDecimals", 5, 6, '.', QStringLiteral("5.000000")},
                      AmountCase{"Zero", 0, 2, '.', QStringLiteral("0.00")},
                      AmountCase{"Infinity", std::numeric_limits<double>::infinity(), 2, '.',
                                 QStringLiteral("0.00")}),
    CaseName());

// --- ASCII folding ----------------------------------------------------------------------

struct FoldCase {
  const char *name;
  QString encoding;
  QString input;
  QString expected;
};

class FoldTest : public ::testing::TestWithParam<FoldCase> {};

// Passes the options because the encoding decides whether the text is touched at all.
TEST_P(FoldTest, FoldsOnlyForWestern) {
  TQfxFixture f;
  f.Options.Encoding = GetParam().encoding;
  EXPECT_EQ(TOFXParser::NormalizeASCII(f.Options, GetParam().input), GetParam().expected);
}

// Most accents can be split off by Unicode decomposition, but Ł, Ø and đ have none and need a
// mapping of their own. A character without an ASCII form becomes one "?", also the emoji, which
// takes two UTF-16 units. Each control character becomes a space, so "\r\n" leaves two. Hebrew
// keeps é too: folding depends on the encoding and not on whether its code page has the letter.
INSTANTIATE_TEST_SUITE_P(
    Texts, FoldTest,
    ::testing::Values(FoldCase{"Diacritics", QStringLiteral("Western"),
                               QStringLiteral("Café Müller Ñandú Å"),
                               QStringLiteral("Cafe Muller Nandu A")},
                      FoldCase{"StrokeLetters", QStringLiteral("Western"),
                               QStringLiteral("Łódź Øre đ"), QStringLiteral("Lodz Ore d")},
                      FoldCase{"OtherCharacters", QStringLiteral("Western"),
                               QStringLiteral("€5 ß 日本 ש"), QStringLiteral("?5 ? ?? ?")},
                      FoldCase{"OutsideBasicPlane", QStringLiteral("Western"),
                               QStringLiteral("a😀b"), QStringLiteral("a?b")},
                      FoldCase{"ControlsBecomeSpaces", QStringLiteral("Western"),
                               QStringLiteral("a\tb\r\nc"), QStringLiteral("a b  c")},
                      FoldCase{"UnicodeUnchanged", QStringLiteral("Unicode"),
                               QStringLiteral("Café\t€"), QStringLiteral("Café\t€")},
                      FoldCase{"HebrewUnchanged", QStringLiteral("Hebrew"), QStringLiteral("Café"),
                               QStringLiteral("Café")}),
    CaseName());

// --- Lists for the user interface ---------------------------------------------------------

TEST(DocumentTest, ListsAreTheSystemsOwnTexts) {
  // The old entry shows that the list is replaced and not extended. The second fill below reuses
  // the list for the same reason.
  QStringList list{QStringLiteral("old")};
  TOFXParser::FillQFXVersions(list);
  EXPECT_EQ(list, (QStringList{QStringLiteral("Quicken 2018+"), QStringLiteral("Quicken 2017"),
                               QStringLiteral("Quicken 2016"), QStringLiteral("YNAB"),
                               QStringLiteral("As regular QFX")}));
  TOFXParser::FillAccountTypes(list);
  EXPECT_EQ(list, (QStringList{QStringLiteral("CHECKING"), QStringLiteral("SAVINGS"),
                               QStringLiteral("CREDITCARD"), QStringLiteral("CREDITLINE"),
                               QStringLiteral("INVESTMENT")}));
}

struct AccountTypeCase {
  const char *name;
  QString raw;
  QString expected;
};

class AccountTypeTest : public ::testing::TestWithParam<AccountTypeCase> {};

// The results are texts from the list of FillAccountTypes(), so a new kind has to be added in both
// places.
TEST_P(AccountTypeTest, MapsRawTypeToListEntry) {
  EXPECT_EQ(TOFXParser::OFXAccountType(GetParam().raw), GetParam().expected);
}

// The raw text needs no exact match: "Chequing", "INVST" and "Master Card" are recognised. Null
// text gives CHECKING, like other unknown types.
INSTANTIATE_TEST_SUITE_P(
    Types, AccountTypeTest,
    ::testing::Values(
        AccountTypeCase{"Checking", QStringLiteral("Chequing"), QStringLiteral("CHECKING")},
        AccountTypeCase{"Card", QStringLiteral("Master Card"), QStringLiteral("CREDITCARD")},
        AccountTypeCase{"Investment", QStringLiteral("INVST"), QStringLiteral("INVESTMENT")},
        AccountTypeCase{"CreditLine", QStringLiteral("CREDITLINE"), QStringLiteral("CREDITLINE")},
        AccountTypeCase{"Savings", QStringLiteral("Savings"), QStringLiteral("SAVINGS")},
        AccountTypeCase{"CashIsChecking", QStringLiteral("Cash"), QStringLiteral("CHECKING")},
        AccountTypeCase{"UnknownIsChecking", QString(), QStringLiteral("CHECKING")}),
    CaseName());

// Other tests build on these values: BankIdTest expects 122000661 after blank input, and the
// header tests expect the Western lines without setting an encoding.
TEST(DocumentTest, OptionsStartWithTheirDocumentedValues) {
  TQfxFixture f;
  EXPECT_EQ(f.Options.Encoding, QStringLiteral("Western"));
  EXPECT_EQ(f.Options.DefaultCurrency, QStringLiteral("USD"));
  EXPECT_EQ(f.Options.DefaultBankID, QStringLiteral("122000661"));
  EXPECT_EQ(TOFXParser::GetDefaultAccountID(), QStringLiteral("10000001"));
  EXPECT_EQ(TOFXParser::GetDefaultAccountType(), QStringLiteral("CHECKING"));
  EXPECT_EQ(f.Options.QFXVersion, -1);
  EXPECT_EQ(f.Options.MemoLimit, 63);
  EXPECT_EQ(f.Options.PayeeLengthLimit(), 32);
}

TEST(DocumentTest, SystemClockGivesTheLocalOffset) {
  TQfxFixture f;
  // Replaces the fixture's fixed clock, so the results depend on the machine's time and zone and
  // can't be compared with constants.
  f.Options.Clock = TOFXClock();
  const QString text = TOFXParser::OFXDateToStr(EncodeDate(kDay), f.Options.Clock);
  // Repeats the writer's rule: whole hours, cut towards zero, at most 12. The offset is today's,
  // also for a January date, so a summer-time zone gives its summer offset when the test runs in
  // summer.
  const int hours = qMin(QDateTime::currentDateTime().offsetFromUtc() / 3600, 12);
  EXPECT_EQ(text, QStringLiteral("20240115000000.000[%1]").arg(hours));
  // Read before the calls below. If midnight passes in between, their texts carry the next day,
  // which is why the checks accept both.
  const QDate today = QDate::currentDate();
  const QString now = TOFXParser::OFXDateToStr(0, f.Options.Clock);
  EXPECT_TRUE(now.startsWith(today.toString(QStringLiteral("yyyyMMdd"))) ||
              now.startsWith(today.addDays(1).toString(QStringLiteral("yyyyMMdd"))))
      << now.toStdString();
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^\\d{14}\\.000\\[-?\\d+\\]$")).match(now).hasMatch())
      << now.toStdString();
  // A time-based id: "R", 17 digits of the local time, the counter.
  f.Tx(f.Account(QStringLiteral("Checking")), kDay, -1);
  // A single transaction is written, so the counter read after this save is the one its id ends
  // with.
  const QString id = Values(f.Lines(), QStringLiteral("<FITID>")).value(0);
  EXPECT_TRUE(
      QRegularExpression(QStringLiteral("^R\\d{17}%1$").arg(TOFXParser::GetReferenceCounter()))
          .match(id)
          .hasMatch())
      << id.toStdString();
  EXPECT_TRUE(id.mid(1, 8) == today.toString(QStringLiteral("yyyyMMdd")) ||
              id.mid(1, 8) == today.addDays(1).toString(QStringLiteral("yyyyMMdd")));
}

TEST(DocumentTest, TransactionWithoutAccountIsWrittenAsDefaultChecking) {
  TQfxFixture f;
  TParsedTransaction *t = f.Tx(nullptr, kDay, -2, QStringLiteral("Orphan"));
  // Makes sure that the fixture did not attach an account of its own; otherwise the checks below
  // would prove nothing.
  ASSERT_EQ(t->Account(), nullptr);
  const QStringList lines = f.Lines();
  // The defaults match GetDefaultAccountID() and GetDefaultAccountType(), and the transaction is
  // kept with its payee instead of being dropped.
  EXPECT_EQ(Values(lines, QStringLiteral("<ACCTID>")), QStringList{QStringLiteral("10000001")});
  EXPECT_EQ(Values(lines, QStringLiteral("<ACCTTYPE>")), QStringList{QStringLiteral("CHECKING")});
  EXPECT_EQ(Values(lines, QStringLiteral("<NAME>")), QStringList{QStringLiteral("Orphan")});
  EXPECT_TRUE(lines.contains(QStringLiteral("<BANKMSGSRSV1>")));
}
