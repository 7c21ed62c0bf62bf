// The action words of brokerage rows and the OFX investment transaction each
// row becomes.
#include "model/InvestmentActions.h"
#include "model/ParsedTransaction.h"

#include <gtest/gtest.h>

namespace {

struct TWordCase {
  const char *Action;
  TActionWord Word;
};

class ActionWords : public ::testing::TestWithParam<TWordCase> {};

// ClassifyActionText sees the text alone, without units, money or security. ClassifyInvestmentRow
// weighs those as well, so Journal is TransferIn in this table and yet a cash row further down.
TEST_P(ActionWords, NameWhatTheRowDoes) {
  // The suite is instantiated without a name generator, so GoogleTest numbers its cases; the
  // streamed text tells which row failed.
  EXPECT_EQ(ClassifyActionText(QString::fromUtf8(GetParam().Action)), GetParam().Word)
      << GetParam().Action;
}

// Several texts hold more than one keyword, and the rows fix which one wins. Reinvest Dividend is
// a Reinvest, not a Dividend; the exchange rows follow BOUGHT and SOLD; the bond row follows INT
// although SALES comes later in its text. A new keyword, or another order of the checks, must keep
// these results.
INSTANTIATE_TEST_SUITE_P(
    Table, ActionWords,
    ::testing::Values(
        // Exports of US brokers.
        TWordCase{"Buy", TActionWord::Buy}, TWordCase{"Sell", TActionWord::Sell},
        TWordCase{"Reinvest Shares", TActionWord::Reinvest},
        TWordCase{"Reinvest Dividend", TActionWord::Reinvest},
        TWordCase{"Qualified Dividend", TActionWord::Dividend},
        TWordCase{"Cash Dividend", TActionWord::Dividend},
        TWordCase{"Bank Interest", TActionWord::Interest},
        TWordCase{"MoneyLink Deposit", TActionWord::Cash},
        TWordCase{"Journal", TActionWord::TransferIn},
        TWordCase{"YOU BOUGHT . EXCHANGE FROM FXAIX FUND (FXNAX) (Cash)", TActionWord::Buy},
        TWordCase{"YOU SOLD EXCHANGE TO FXNAX FUND (FXAIX) (Cash)", TActionWord::Sell},
        TWordCase{"REINVESTMENT FIDELITY FUND (FDRXX) (Cash)", TActionWord::Reinvest},
        TWordCase{"DIVIDEND RECEIVED ZOETIS INC (ZTS) (Cash)", TActionWord::Dividend},
        TWordCase{"MUNI EXEMPT INT WHEAT RIDGE SALES & USE TAX REV", TActionWord::Interest},
        TWordCase{"REDEMPTION PAYOUT HOUSTON TEX UTIL SYS", TActionWord::Sell},
        TWordCase{"TRANSFERRED TO VS 123 (Cash)", TActionWord::TransferOut},
        TWordCase{"ORDINARY DIVIDEND (HDV)", TActionWord::Dividend},
        TWordCase{"MONEY MARKET PURCHASE", TActionWord::Buy},
        TWordCase{"Long-Term Cap Gain", TActionWord::CapGainLong},
        TWordCase{"ST CAP GAIN DISTRIBUTION", TActionWord::CapGainShort},
        // Other languages: "VERKAUF" is a word of its own, not "KAUF".
        TWordCase{"Kauf", TActionWord::Buy}, TWordCase{"Verkauf", TActionWord::Sell},
        TWordCase{"Achat", TActionWord::Buy}, TWordCase{"Vente", TActionWord::Sell},
        TWordCase{"Compra", TActionWord::Buy}, TWordCase{"Venta", TActionWord::Sell},
        TWordCase{"Aankoop", TActionWord::Buy}, TWordCase{"Verkoop", TActionWord::Sell},
        TWordCase{"Dividende", TActionWord::Dividend},
        TWordCase{"Ausschüttung", TActionWord::Dividend},
        TWordCase{"Zinsgutschrift", TActionWord::Interest},
        TWordCase{"Intérêts", TActionWord::Interest},
        TWordCase{"Réinvestissement", TActionWord::Reinvest},
        TWordCase{"Gebühren", TActionWord::Cash},
        // "INT" only as a word; unknown actions name nothing.
        TWordCase{"INTERNATIONAL", TActionWord::None},
        TWordCase{"MERGER MER FROM 54211N101", TActionWord::None},
        TWordCase{"", TActionWord::None}));

// One brokerage row with the signs its file showed, then the three results expected of it. Some
// rows check that a sign is ignored, as for a buy of +300, and others that it decides, as for a
// dividend of -0.54.
struct TRowCase {
  const char *Name;
  const char *Action;
  const char *Security;
  double Quantity;
  double Amount;
  TInvestmentKind Kind;
  // None for rows that become Buy, Sell, Cash or Transfer. It is set for Income and also for
  // Reinvest, whose one row includes the dividend.
  TIncomeKind Income;
  // Whether the action words were recognised, which is separate from Kind: an unknown action with
  // units and no money is still a Transfer, with Matched false.
  bool Matched;
};

class InvestmentRows : public ::testing::TestWithParam<TRowCase> {};

TEST_P(InvestmentRows, BecomeTheirTransactionKind) {
  const TRowCase &c = GetParam();
  TParsedTransaction t;
  t.SetInvestmentAction(QString::fromUtf8(c.Action));
  t.SetSecurityName(QString::fromUtf8(c.Security));
  t.SetQuantity(c.Quantity);
  t.SetAmount(c.Amount);
  // The direction flag In is left out of this table; the transfer tests below cover it.
  const TInvestmentRow row = ClassifyInvestmentRow(t);
  EXPECT_EQ(row.Kind, c.Kind) << c.Name;
  EXPECT_EQ(row.Income, c.Income) << c.Name;
  EXPECT_EQ(row.Matched, c.Matched) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InvestmentRows,
    ::testing::Values(TRowCase{"buy", "Buy", "BND", 45, -3320.05, TInvestmentKind::Buy,
                               TIncomeKind::None, true},
                      // The sign a file shows does not decide: the action does.
                      TRowCase{"buy shown positive", "Buy", "VIIIX", 1.763, 300,
                               TInvestmentKind::Buy, TIncomeKind::None, true},
                      TRowCase{"sell", "Verkauf", "BND", 10, 738.81, TInvestmentKind::Sell,
                               TIncomeKind::None, true},
                      TRowCase{"units without money", "PURCHASE", "MMDA10", 31.04, 0,
                               TInvestmentKind::Buy, TIncomeKind::None, true},
                      TRowCase{"buy without security", "MONEY MARKET PURCHASE", "", 0, -31.04,
                               TInvestmentKind::Cash, TIncomeKind::None, true},
                      TRowCase{"dividend", "Qualified Dividend", "GIS", 0, 0.54,
                               TInvestmentKind::Income, TIncomeKind::Dividend, true},
                      TRowCase{"interest of a bond", "MUNI EXEMPT INT", "96255NBE8", 0, 1250,
                               TInvestmentKind::Income, TIncomeKind::Interest, true},
                      TRowCase{"capital gain", "LT Cap Gain", "VTSAX", 0, 12,
                               TInvestmentKind::Income, TIncomeKind::CapGainLong, true},
                      TRowCase{"dividend reversed", "Dividend", "GIS", 0, -0.54,
                               TInvestmentKind::Cash, TIncomeKind::None, true},
                      TRowCase{"interest without security", "Bank Interest", "", 0, 0.03,
                               TInvestmentKind::Cash, TIncomeKind::None, true},
                      // Two rows: the dividend half, then the purchase half.
                      TRowCase{"reinvest, income row", "Reinvest Dividend", "BND", 0, 1.84,
                               TInvestmentKind::Income, TIncomeKind::Dividend, true},
                      TRowCase{"reinvest, purchase row", "Reinvest Shares", "BND", 0.0249, -1.84,
                               TInvestmentKind::Buy, TIncomeKind::None, true},
                      // One row carrying both.
                      TRowCase{"dividend with its units", "Dividend", "VIIIX", 0.056, 10.40,
                               TInvestmentKind::Reinvest, TIncomeKind::Dividend, true},
                      TRowCase{"shares in", "Transfer of security", "AAPL", 10, 0,
                               TInvestmentKind::Transfer, TIncomeKind::None, true},
                      TRowCase{"transfer with money", "Journal", "", 0, 7461.72,
                               TInvestmentKind::Cash, TIncomeKind::None, true},
                      TRowCase{"unknown action", "MERGER MER FROM", "LSEGY", 1060, 30246.04,
                               TInvestmentKind::Cash, TIncomeKind::None, false},
                      // Units without money under an action that says nothing
                      // else: a transfer of the units.
                      TRowCase{"units only, unknown action", "EXCHANGE AB", "TMQ29", 1, 0,
                               TInvestmentKind::Transfer, TIncomeKind::None, false},
                      TRowCase{"shares as a dividend", "DIV", "GGM09", 0.546, 0,
                               TInvestmentKind::Transfer, TIncomeKind::None, true}));

TEST(InvestmentRowTest, MemoStandsInForAMissingActionColumn) {
  TParsedTransaction t;
  t.SetRawMemo(QStringLiteral("ORDINARY DIVIDEND (HDV)"));
  t.SetSecurityName(QStringLiteral("HDV"));
  t.SetAmount(31.04);
  EXPECT_EQ(InvestmentActionText(t), QStringLiteral("ORDINARY DIVIDEND (HDV)"));
  EXPECT_EQ(ClassifyInvestmentRow(t).Kind, TInvestmentKind::Income);
  // The memo still says dividend at this point, so the Sell result shows that a filled action
  // takes precedence over it.
  t.SetInvestmentAction(QStringLiteral("Sell"));
  EXPECT_EQ(ClassifyInvestmentRow(t).Kind, TInvestmentKind::Sell);
}

// The quantity stays at 5 for both texts and no amount is set, so the change of In can come from
// nothing but the words.
TEST(InvestmentRowTest, TransferDirectionComesFromTheWords) {
  TParsedTransaction t;
  t.SetSecurityName(QStringLiteral("AAPL"));
  t.SetQuantity(5);
  t.SetInvestmentAction(QStringLiteral("Shares Out"));
  EXPECT_FALSE(ClassifyInvestmentRow(t).In);
  t.SetInvestmentAction(QStringLiteral("Shares In"));
  EXPECT_TRUE(ClassifyInvestmentRow(t).In);
}

TEST(InvestmentRowTest, UnitsWithoutMoneyMoveByTheirSign) {
  TParsedTransaction t;
  t.SetSecurityName(QStringLiteral("JRQ29"));
  t.SetInvestmentAction(QStringLiteral("EXH AB"));
  // EXH AB gives no direction, so the minus sign is what makes this transfer go out. An action
  // that names a direction overrides the sign: TRANSFERRED TO with 10 units goes out in the table
  // below.
  t.SetQuantity(-1);
  EXPECT_EQ(ClassifyInvestmentRow(t).Kind, TInvestmentKind::Transfer);
  EXPECT_FALSE(ClassifyInvestmentRow(t).In);
  // Near miss: with money the row stays a cash move.
  t.SetAmount(-5);
  // An unknown action with both units and money is not taken for a trade: -1 unit with -5 becomes
  // Cash, as the merger row in the table above does.
  EXPECT_EQ(ClassifyInvestmentRow(t).Kind, TInvestmentKind::Cash);
}

// The units as the statement writes them: the action decides the sign, not
// the file; rows that move no units of their own keep their quantity.
TEST(InvestmentRowTest, WrittenUnitsTakeTheSignOfTheTransaction) {
  const struct {
    const char *action;
    const char *security;
    double quantity;
    double amount;
    // Positive for units that come in, negative for units that go out: a sale of 4 is -4 whether
    // the file showed 4 or -4. The Journal row has money and no security, so it is Cash and its -3
    // passes through unchanged.
    double units;
  } cases[] = {
      {"Buy", "ACME", 10, -125, 10},
      {"Buy", "ACME", -10, -125, 10},
      {"Sell", "ACME", 4, 52, -4},
      {"Sell", "ACME", -4, 52, -4},
      {"Reinvest Shares", "GRWTX", 0.5, -10, 0.5},
      {"Transfer of security", "AAPL", 10, 0, 10},
      {"TRANSFERRED TO VS 123", "AAPL", 10, 0, -10},
      {"Journal", "", -3, 7461.72, -3},
  };
  for (const auto &c : cases) {
    TParsedTransaction t;
    t.SetInvestmentAction(QString::fromUtf8(c.action));
    t.SetSecurityName(QString::fromUtf8(c.security));
    t.SetQuantity(c.quantity);
    t.SetAmount(c.amount);
    EXPECT_EQ(WrittenUnits(ClassifyInvestmentRow(t), c.quantity), c.units) << c.action;
  }
}

// The one-argument form works from the transaction itself, and this one has no account. The sale
// of 4 units for 52 that gives -4 in the table above therefore gives 4 here; the form that takes a
// classified row applies the sign without an account.
TEST(InvestmentRowTest, OutsideAnInvestmentAccountTheQuantityStaysAsRead) {
  TParsedTransaction t;
  t.SetInvestmentAction(QStringLiteral("Sell"));
  t.SetSecurityName(QStringLiteral("ACME"));
  t.SetQuantity(4);
  t.SetAmount(52);
  EXPECT_EQ(WrittenUnits(t), 4);
}

} // namespace
