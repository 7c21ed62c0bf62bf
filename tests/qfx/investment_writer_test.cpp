// Investment statements: trades, income, reinvestments and transfers in the
// element order of the OFX DTD, cash moves after them, signs and totals, and
// the list of securities after the statement message sets.
#include "QfxTestUtil.h"

#include <QRegularExpression>

namespace {

// The trades use this date unless a test passes its own. It comes out as 20240115000000.000[-5] in
// the first test's expected text, where -5 is the zone of the fixture's clock, so a new date here
// needs a new text there.
const QDate kDay(2024, 1, 15);

// Rows are brace-initialised by position, so a field put in the middle shifts the values after it.
// New fields belong at the end with a default, as Memo and Commission have; existing rows then
// keep their meaning.
struct TTrade {
  const char *Action;
  const char *Security;
  double Quantity;
  double Price;
  // The sign is the one in the source file and need not fit the side: SignsAndTotals has a buy
  // with +300 and a sale with -336.73.
  double Amount;
  const char *Memo = "";
  double Commission = 0;
};

// Adds a plain transaction through the fixture, then turns it into a trade by setting the
// investment fields. The payee stays empty, so the texts come from the memo and the security name.
// Tests that want several trades in one statement pass the same account to each call.
TParsedTransaction *Trade(TQfxFixture &f, TParsedAccount *a, const TTrade &t,
                          const QDate &day = kDay) {
  TParsedTransaction *x = f.Tx(a, day, t.Amount, QString(), QString::fromUtf8(t.Memo));
  x->SetInvestmentAction(QString::fromUtf8(t.Action));
  x->SetSecurityName(QString::fromUtf8(t.Security));
  x->SetQuantity(t.Quantity);
  x->SetPrice(t.Price);
  x->SetCommission(t.Commission);
  return x;
}

TParsedAccount *Brokerage(TQfxFixture &f) {
  return f.Account(QStringLiteral("INVESTMENT"), QStringLiteral("77"));
}

// The lines from the start tag `open` to its end tag, FITID values starred.
QStringList Block(const QStringList &lines, const QString &open, qsizetype from = 0) {
  // An absent start tag gives an empty list, so a record written as another kind shows up as a
  // plain mismatch.
  const qsizetype begin = lines.indexOf(open, from);
  if (begin < 0)
    return {};
  // For "<INVBUY>", mid(1) is "INVBUY>", which makes "</INVBUY>". The argument must therefore be a
  // bare start tag without a value.
  const QString close = QStringLiteral("</") + open.mid(1);
  const qsizetype end = lines.indexOf(close, begin);
  // The + 1 takes the end tag in: begin 20 and end 24 give five lines. Without an end tag the
  // length is -1, which takes the rest of the document.
  QStringList block = lines.mid(begin, end < 0 ? -1 : end - begin + 1);
  // An id depends on a running counter, so its text changes with what was written before and can't
  // be compared. The loop changes this copy; the caller's lines keep their ids.
  for (QString &l : block)
    if (l.startsWith(QStringLiteral("<FITID>")))
      l = QStringLiteral("<FITID>*");
  return block;
}

// The tags of the lines, values left out.
QStringList Tags(const QStringList &lines) {
  QStringList tags;
  // The pattern is anchored at the start of the line and ends at the first ">", so
  // "<UNITS>45.0000" gives "<UNITS>" and "</SECID>" stays whole. The dot admits names such as
  // INTU.BID. Header lines like "VERSION:102" don't match and drop out.
  static const QRegularExpression tag(QStringLiteral("^(</?[A-Z0-9.]+>)"));
  for (const QString &l : lines) {
    const QRegularExpressionMatch m = tag.match(l);
    if (m.hasMatch())
      tags << m.captured(1);
  }
  return tags;
}

// Compares the whole record with its values, where RecordKinds looks at tags alone. Units come out
// with four decimals and the total with two. The commission of 0 leaves no COMMISSION line between
// UNITPRICE and TOTAL.
TEST(InvestmentWriterTest, PurchaseOfAStockIsABuyStockRecord) {
  TQfxFixture f;
  Trade(f, Brokerage(f), {"Buy", "BND", 45, 73.7789, -3320.05, "VANGUARD TOTAL BOND MARKET ETF"});
  EXPECT_EQ(Block(f.Lines(), QStringLiteral("<BUYSTOCK>")),
            (QStringList{QStringLiteral("<BUYSTOCK>"), QStringLiteral("<INVBUY>"),
                         QStringLiteral("<INVTRAN>"), QStringLiteral("<FITID>*"),
                         QStringLiteral("<DTTRADE>20240115000000.000[-5]"),
                         QStringLiteral("<MEMO>VANGUARD TOTAL BOND MARKET ETF"),
                         QStringLiteral("</INVTRAN>"), QStringLiteral("<SECID>"),
                         QStringLiteral("<UNIQUEID>BND"), QStringLiteral("<UNIQUEIDTYPE>TICKER"),
                         QStringLiteral("</SECID>"), QStringLiteral("<UNITS>45.0000"),
                         QStringLiteral("<UNITPRICE>73.7789"), QStringLiteral("<TOTAL>-3320.05"),
                         QStringLiteral("<SUBACCTSEC>CASH"), QStringLiteral("<SUBACCTFUND>CASH"),
                         QStringLiteral("</INVBUY>"), QStringLiteral("<BUYTYPE>BUY"),
                         QStringLiteral("</BUYSTOCK>")}));
}

// A trade and the record it must become. Open is the start tag by which Block() finds the record.
// Name goes into the failure message and not into the test's name, so it may hold spaces.
struct TKindCase {
  const char *Name;
  TTrade Row;
  const char *Open;
  QStringList Tags;
};

// MEMO is part of this shared run of tags, so a row can match only if its transaction has a memo.
const QStringList kInvTran{"<INVTRAN>", "<FITID>", "<DTTRADE>", "<MEMO>", "</INVTRAN>"};
const QStringList kSecId{"<SECID>", "<UNIQUEID>", "<UNIQUEIDTYPE>", "</SECID>"};

class RecordKinds : public ::testing::TestWithParam<TKindCase> {};

TEST_P(RecordKinds, FollowTheDtdOrder) {
  TQfxFixture f;
  TTrade row = GetParam().Row;
  // Gives a MEMO line to the rows that have no memo of their own. It also replaces "FIDELITY 500
  // INDEX FUND", so FXAIX must be recognised as a fund without help from the memo.
  row.Memo = "Statement text";
  Trade(f, Brokerage(f), row);
  const QStringList block = Block(f.Lines(), QString::fromLatin1(GetParam().Open));
  EXPECT_EQ(Tags(block), GetParam().Tags) << GetParam().Name << "\n"
                                          << block.join(QLatin1Char('\n')).toStdString();
}

// The action picks the side, also in German ("Kauf"), and the security picks the ending: MF for a
// fund, OTHER for a CUSIP. The OTHER records have no BUYTYPE or SELLTYPE. COMMISSION appears just
// in the row with 4.95. A dividend with 0 units is INCOME; with 0.056 units it is REINVEST, which
// puts UNITS after SUBACCTSEC and has no SUBACCTFUND. Shares that leave without money are a
// TRANSFER, which has no TOTAL.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordKinds,
    ::testing::Values(
        TKindCase{"fund sale with commission",
                  {"YOU SOLD", "FXAIX", 331.291, 217.03, 71900, "FIDELITY 500 INDEX FUND", 4.95},
                  "<SELLMF>",
                  QStringList{"<SELLMF>", "<INVSELL>"} + kInvTran + kSecId +
                      QStringList{"<UNITS>", "<UNITPRICE>", "<COMMISSION>", "<TOTAL>",
                                  "<SUBACCTSEC>", "<SUBACCTFUND>", "</INVSELL>", "<SELLTYPE>",
                                  "</SELLMF>"}},
        TKindCase{"fund purchase",
                  {"Kauf", "Growth Fund", 2, 50, -100},
                  "<BUYMF>",
                  QStringList{"<BUYMF>", "<INVBUY>"} + kInvTran + kSecId +
                      QStringList{"<UNITS>", "<UNITPRICE>", "<TOTAL>", "<SUBACCTSEC>",
                                  "<SUBACCTFUND>", "</INVBUY>", "<BUYTYPE>", "</BUYMF>"}},
        TKindCase{"bond purchase (a CUSIP)",
                  {"YOU BOUGHT", "412003AD7", 55000, 90.67, -50151.44},
                  "<BUYOTHER>",
                  QStringList{"<BUYOTHER>", "<INVBUY>"} + kInvTran + kSecId +
                      QStringList{"<UNITS>", "<UNITPRICE>", "<TOTAL>", "<SUBACCTSEC>",
                                  "<SUBACCTFUND>", "</INVBUY>", "</BUYOTHER>"}},
        TKindCase{"bond redemption",
                  {"REDEMPTION PAYOUT", "44244CCF2", 25000, 1, 25000},
                  "<SELLOTHER>",
                  QStringList{"<SELLOTHER>", "<INVSELL>"} + kInvTran + kSecId +
                      QStringList{"<UNITS>", "<UNITPRICE>", "<TOTAL>", "<SUBACCTSEC>",
                                  "<SUBACCTFUND>", "</INVSELL>", "</SELLOTHER>"}},
        TKindCase{"dividend",
                  {"Qualified Dividend", "GIS", 0, 0, 0.54},
                  "<INCOME>",
                  QStringList{"<INCOME>"} + kInvTran + kSecId +
                      QStringList{"<INCOMETYPE>", "<TOTAL>", "<SUBACCTSEC>", "<SUBACCTFUND>",
                                  "</INCOME>"}},
        TKindCase{"dividend with its units",
                  {"Dividend", "VIIIX", 0.056, 185.71, 10.40},
                  "<REINVEST>",
                  QStringList{"<REINVEST>"} + kInvTran + kSecId +
                      QStringList{"<INCOMETYPE>", "<TOTAL>", "<SUBACCTSEC>", "<UNITS>",
                                  "<UNITPRICE>", "</REINVEST>"}},
        TKindCase{"shares delivered out",
                  {"Shares Out", "AAPL", 10, 0, 0},
                  "<TRANSFER>",
                  QStringList{"<TRANSFER>"} + kInvTran + kSecId +
                      QStringList{"<SUBACCTSEC>", "<UNITS>", "<TFERACTION>", "<POSTYPE>",
                                  "</TRANSFER>"}}));

// The expected texts of one trade's elements. An empty text means that the element must be absent,
// as TOTAL is for a transfer.
struct TSignCase {
  const char *Name;
  TTrade Row;
  QString Units;
  QString Total;
  QString Extra; // INCOMETYPE, TFERACTION or empty
};

class SignsAndTotals : public ::testing::TestWithParam<TSignCase> {};

TEST_P(SignsAndTotals, UnitsBySideAndTotalByTheMoneyMoved) {
  TQfxFixture f;
  Trade(f, Brokerage(f), GetParam().Row);
  const QStringList lines = f.Lines();
  // The document holds a single transaction, so the first value is its own. value(0) gives an
  // empty text for an empty list, which lets an absent element match an empty expectation.
  EXPECT_EQ(Values(lines, QStringLiteral("<UNITS>")).value(0), GetParam().Units) << GetParam().Name;
  EXPECT_EQ(Values(lines, QStringLiteral("<TOTAL>")).value(0), GetParam().Total) << GetParam().Name;
  // No row yields both elements, so the first entry of the joined list is whichever one was
  // written.
  QStringList extra =
      Values(lines, QStringLiteral("<INCOMETYPE>")) + Values(lines, QStringLiteral("<TFERACTION>"));
  EXPECT_EQ(extra.value(0), GetParam().Extra) << GetParam().Name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SignsAndTotals,
    ::testing::Values(
        TSignCase{"buy", {"Buy", "BND", 45, 73.7789, -3320.05}, "45.0000", "-3320.05", ""},
        // A file that shows a purchase from the holdings' side (positive).
        TSignCase{
            "buy shown positive", {"Buy", "VIIIX", 1.763, 170.11, 300}, "1.7630", "-300.00", ""},
        TSignCase{"sell", {"Sell", "BND", 10.065, 73.4049, 738.81}, "-10.0650", "738.81", ""},
        TSignCase{"sell shown negative",
                  {"Venta", "VIIIX", 1.763, 191, -336.73},
                  "-1.7630",
                  "336.73",
                  ""},
        TSignCase{
            "units without money", {"PURCHASE", "MMDA10", 31.04, 1, 0}, "31.0400", "0.00", ""},
        TSignCase{"interest", {"INTEREST EARNED", "QPCTQ", 0, 0, 546.19}, "", "546.19", "INTEREST"},
        TSignCase{"capital gain", {"ST Cap Gain", "VTSAX", 0, 0, 12.5}, "", "12.50", "CGSHORT"},
        TSignCase{
            "reinvestment", {"Dividend", "VIIIX", 0.056, 185.71, 10.40}, "0.0560", "-10.40", "DIV"},
        TSignCase{"transfer in", {"Transfer", "AAPL", 10, 0, 0}, "10.0000", "", "IN"},
        TSignCase{"transfer out", {"Shares Out", "AAPL", 10, 0, 0}, "-10.0000", "", "OUT"}));

// The purchase is the third transaction by date and by insertion, yet its record must come first.
// The four cash moves keep their own order behind it.
TEST(InvestmentWriterTest, CashMovesFollowTheTradesOfTheirStatement) {
  TQfxFixture f;
  TParsedAccount *a = Brokerage(f);
  f.Tx(a, QDate(2024, 1, 2), 980.65, QStringLiteral("Deposit"), QStringLiteral("MoneyLink"));
  // It has an investment action but no security, so it can't be an INCOME record and becomes a
  // cash move of type INT.
  TParsedTransaction *interest =
      f.Tx(a, QDate(2024, 1, 3), 0.03, QString(), QStringLiteral("BANK INT 031623-041523"));
  interest->SetInvestmentAction(QStringLiteral("Bank Interest"));
  Trade(f, a, {"Buy", "BND", 45, 73.7789, -3320.05}, QDate(2024, 1, 4));
  // No action and no security are set here, so DIV has to come from the memo.
  TParsedTransaction *dividend =
      f.Tx(a, QDate(2024, 1, 5), 31.04, QString(), QStringLiteral("ORDINARY DIVIDEND"));
  (void)dividend;
  // This row has a security and units, but its action fits none of the trade records. The money
  // still has to reach the statement, so it is written as a cash move, and +30246.04 makes it a
  // CREDIT.
  TParsedTransaction *unknown = Trade(f, a, {"MERGER", "LSEGY", 1060, 0, 30246.04});
  (void)unknown;
  const QStringList lines = f.Lines();
  // The anchors keep start tags and drop end tags, so each record counts once. INCOME and
  // SELLSTOCK are in the pattern to expose a cash move that was wrongly written as one of them.
  const QStringList records = Aggregates(lines).filter(
      QRegularExpression(QStringLiteral("^<(BUYSTOCK|INVBANKTRAN|SELLSTOCK|INCOME)>$")));
  EXPECT_EQ(records, (QStringList{QStringLiteral("<BUYSTOCK>"), QStringLiteral("<INVBANKTRAN>"),
                                  QStringLiteral("<INVBANKTRAN>"), QStringLiteral("<INVBANKTRAN>"),
                                  QStringLiteral("<INVBANKTRAN>")}));
  // Interest and dividends without a security say so; other moves are
  // credits and debits as in a bank statement.
  EXPECT_EQ(Values(lines, QStringLiteral("<TRNTYPE>")),
            (QStringList{QStringLiteral("CREDIT"), QStringLiteral("INT"), QStringLiteral("DIV"),
                         QStringLiteral("CREDIT")}));
}

TEST(InvestmentWriterTest, SecurityListFollowsTheStatementsWithOneEntryPerSecurity) {
  TQfxFixture f;
  TParsedAccount *a = Brokerage(f);
  // Brings a bank message set into the document, so that its place before the investment set can
  // be checked.
  TParsedTransaction *bank =
      f.Tx(f.Account(QStringLiteral("CHECKING")), kDay, -5, QStringLiteral("Coffee"));
  (void)bank;
  // Lower case on purpose: "bnd" and "BND" must share one entry, written as BND.
  Trade(f, a, {"Buy", "bnd", 1, 70, -70});
  Trade(f, a, {"Sell", "BND", 1, 71, 71});
  Trade(f, a, {"Buy", "US0378331005", 1, 180, -180});
  Trade(f, a, {"Buy", "96255NBE8", 1000, 1, -1000});
  // At 46 characters this name is too long for a UNIQUEID, so a hash stands in for it.
  Trade(f, a, {"Buy", "Vanguard Total Stock Market Index Fund Admiral", 1, 100, -100});
  const QStringList lines = f.Lines();
  // Message sets: bank, investment, then the securities.
  const QStringList sets =
      Aggregates(lines).filter(QRegularExpression(QStringLiteral("MSGSRSV1>$")));
  EXPECT_EQ(sets, (QStringList{
                      QStringLiteral("<SIGNONMSGSRSV1>"), QStringLiteral("</SIGNONMSGSRSV1>"),
                      QStringLiteral("<BANKMSGSRSV1>"), QStringLiteral("</BANKMSGSRSV1>"),
                      QStringLiteral("<INVSTMTMSGSRSV1>"), QStringLiteral("</INVSTMTMSGSRSV1>"),
                      QStringLiteral("<SECLISTMSGSRSV1>"), QStringLiteral("</SECLISTMSGSRSV1>")}));
  // The trade gave the name in mixed case, but the hash is taken from the upper-case text.
  // Spellings that differ only in case therefore get the same id.
  const QString hash =
      SecurityNameHash(QStringLiteral("VANGUARD TOTAL STOCK MARKET INDEX FUND ADMIRAL"));
  // UNIQUEID also occurs in the transactions, so the checks of the list need this part of the
  // document alone.
  const QStringList seclist = Block(lines, QStringLiteral("<SECLIST>"));
  EXPECT_EQ(Values(seclist, QStringLiteral("<UNIQUEID>")),
            (QStringList{QStringLiteral("BND"), QStringLiteral("US0378331005"),
                         QStringLiteral("96255NBE8"), hash}));
  EXPECT_EQ(Values(seclist, QStringLiteral("<UNIQUEIDTYPE>")),
            (QStringList{QStringLiteral("TICKER"), QStringLiteral("ISIN"), QStringLiteral("CUSIP"),
                         QStringLiteral("NAMEHASH")}));
  EXPECT_EQ(Values(seclist, QStringLiteral("<TICKER>")), QStringList{QStringLiteral("BND")});
  // The kind of entry follows the kind of security: the ticker and the ISIN are stocks, the CUSIP
  // is OTHER and the long fund name is MF.
  EXPECT_EQ(
      Aggregates(seclist).filter(QRegularExpression(QStringLiteral("^<(STOCK|MF|OTHER)INFO>$"))),
      (QStringList{QStringLiteral("<STOCKINFO>"), QStringLiteral("<STOCKINFO>"),
                   QStringLiteral("<OTHERINFO>"), QStringLiteral("<MFINFO>")}));
  // Each info opens with SECINFO: SECID, SECNAME, TICKER.
  EXPECT_EQ(Tags(Block(seclist, QStringLiteral("<STOCKINFO>"))),
            (QStringList{"<STOCKINFO>", "<SECINFO>", "<SECID>", "<UNIQUEID>", "<UNIQUEIDTYPE>",
                         "</SECID>", "<SECNAME>", "<TICKER>", "</SECINFO>", "</STOCKINFO>"}));
  for (const QString &id : Values(lines, QStringLiteral("<UNIQUEID>")))
    EXPECT_LE(id.size(), 32);
  // Every transaction names its security by the list's id.
  EXPECT_EQ(Values(Block(lines, QStringLiteral("<INVTRANLIST>")), QStringLiteral("<UNIQUEID>")),
            (QStringList{QStringLiteral("BND"), QStringLiteral("BND"),
                         QStringLiteral("US0378331005"), QStringLiteral("96255NBE8"), hash}));
  // The same file gives the same document.
  EXPECT_EQ(Block(f.Lines(), QStringLiteral("<SECLIST>")), seclist);
}

// The account's kind decides, not the transaction's fields. A checking account's row with an
// action, a security and units is still an ordinary DEBIT for its -5.
TEST(InvestmentWriterTest, BankStatementsGetNoSecurityList) {
  TQfxFixture f;
  TParsedTransaction *t =
      f.Tx(f.Account(QStringLiteral("CHECKING")), kDay, -5, QStringLiteral("Broker"));
  t->SetInvestmentAction(QStringLiteral("Buy"));
  t->SetSecurityName(QStringLiteral("BND"));
  t->SetQuantity(1);
  const QStringList lines = f.Lines();
  EXPECT_EQ(lines.indexOf(QStringLiteral("<SECLISTMSGSRSV1>")), -1);
  EXPECT_EQ(Values(lines, QStringLiteral("<TRNTYPE>")), QStringList{QStringLiteral("DEBIT")});
}

struct TIdCase {
  const char *Text;
  bool Cusip;
  bool Isin;
};

class SecurityIds : public ::testing::TestWithParam<TIdCase> {};

// Puts both questions to each text, so a valid id of one kind must also be refused as the other.
TEST_P(SecurityIds, CheckDigitsDecide) {
  const QString s = QString::fromLatin1(GetParam().Text);
  EXPECT_EQ(IsCusip(s), GetParam().Cusip) << GetParam().Text;
  EXPECT_EQ(IsIsin(s), GetParam().Isin) << GetParam().Text;
}

// The check digit of 96255NBE8: N, B and E count as 23, 11 and 14, each second value is doubled,
// and the digits of the results add up to 42. It takes 8 to reach 50, so the same text ending in 9
// fails. ABCDEFGHI has the right length but ends in a letter where the check digit belongs.
INSTANTIATE_TEST_SUITE_P(
    Table, SecurityIds,
    ::testing::Values(TIdCase{"037833100", true, false}, TIdCase{"96255NBE8", true, false},
                      TIdCase{"96255NBE9", false, false}, TIdCase{"US0378331005", false, true},
                      TIdCase{"US0378331006", false, false}, TIdCase{"DE0005140008", false, true},
                      TIdCase{"BND", false, false}, TIdCase{"ABCDEFGHI", false, false}));

// The hash is written out as a security's id, so it must be the same in each run of the program.
// Comparing two calls can't show a seed chosen at start-up; the fixed text can.
TEST(InvestmentWriterTest, NameHashIsFixed) {
  EXPECT_EQ(SecurityNameHash(QString()), QStringLiteral("CBF29CE484222325"));
  EXPECT_EQ(SecurityNameHash(QStringLiteral("ACME")).size(), 16);
  EXPECT_EQ(SecurityNameHash(QStringLiteral("ACME")), SecurityNameHash(QStringLiteral("ACME")));
  EXPECT_NE(SecurityNameHash(QStringLiteral("ACME")), SecurityNameHash(QStringLiteral("ACNE")));
}

} // namespace
