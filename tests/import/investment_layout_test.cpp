// Which column mappings read a brokerage statement.
#include "import/ColumnDetection.h"
#include "import/InvestmentLayout.h"

#include "TestUtil.h"

namespace {

struct TLayoutCase {
  const char *Name;
  const char *Header;
  bool Investment;
};

class InvestmentLayouts : public ::testing::TestWithParam<TLayoutCase> {};

// The header words that detection knows decide, in the languages they cover.
TEST_P(InvestmentLayouts, AreRecognisedByTheirHeaderWords) {
  // The same two data rows follow every header, so a difference in the result can come only from
  // the header words. The bank header also has seven columns and is still refused with trade rows
  // below it.
  const TLayoutCase &c = GetParam();
  const QStringList lines{QString::fromUtf8(c.Header),
                          QStringLiteral("01/02/2024,Buy,ACME,Acme Inc,10,12.50,-125.00"),
                          QStringLiteral("01/03/2024,Sell,ACME,Acme Inc,4,13.00,52.00")};
  TCSVConfig config;
  AutoDetectCSVConfig(lines, QStringLiteral("M/D/Y"), config, QChar());
  QString why;
  EXPECT_EQ(IsInvestmentLayout(config, &why), c.Investment) << c.Name;
  // The reason is filled exactly when the layout is recognised, so a caller can use it as the
  // explanation of a positive answer.
  EXPECT_EQ(why.isEmpty(), !c.Investment) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InvestmentLayouts,
    ::testing::Values(TLayoutCase{"action, symbol, quantity and price",
                                  "Date,Action,Symbol,Description,Quantity,Price,Amount", true},
                      TLayoutCase{"no action: security, quantity and price",
                                  "Date,Category,Fund,Description,Shares,Price,Amount", true},
                      TLayoutCase{"bank statement",
                                  "Date,Type,Payee,Description,Reference,Balance,Amount", false}));

// Fills the config by hand, without detection, to pin the rule itself. The steps build on one
// another: each changes the config the previous one left, so their order matters.
TEST(InvestmentLayoutTest, ReasonNamesTheColumns) {
  TCSVConfig c;
  c.InvestmentActionField = QStringLiteral("Action");
  c.SecurityNameField = QStringLiteral("Symbol");
  c.QuantityField = QStringLiteral("Quantity");
  QString why;
  // The reason quotes the column names as the config holds them, so "Symbol" appears and not the
  // name of the role it fills.
  ASSERT_TRUE(IsInvestmentLayout(c, &why));
  EXPECT_EQ(why, QStringLiteral("the columns \"Action\", \"Symbol\" and \"Quantity\" hold an "
                                "action, a security and a quantity"));
  // An action and a security without quantity or price, or a security with
  // a price only, is not enough.
  c.QuantityField.clear();
  EXPECT_FALSE(IsInvestmentLayout(c));
  // With the action gone and only a price added, the config holds a security and a price, which is
  // still refused. Adding "Units" as the quantity then completes security, quantity and price,
  // which is accepted without an action.
  c.InvestmentActionField.clear();
  c.PriceField = QStringLiteral("Price");
  EXPECT_FALSE(IsInvestmentLayout(c));
  c.QuantityField = QStringLiteral("Units");
  EXPECT_TRUE(IsInvestmentLayout(c));
}

} // namespace
