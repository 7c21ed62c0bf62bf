// A column chosen by its name for a money role must show money in its body
// cells; one that shows dates, text or (for the signed amount) nothing gives
// way to the next candidate.
#include "import/CSVConfig.h"
#include "import/ColumnDetection.h"

#include "TestUtil.h"

namespace {

// The money roles of a config as KEY=column lines.
QStringList MoneyRoles(const TCSVConfig &c) {
  QStringList out;
  if (!c.AmountField.isEmpty())
    out.append(QStringLiteral("AMOUNT=") + c.AmountField);
  if (!c.AmountInField.isEmpty())
    out.append(QStringLiteral("IN=") + c.AmountInField);
  if (!c.AmountOutField.isEmpty())
    out.append(QStringLiteral("OUT=") + c.AmountOutField);
  return out;
}

} // namespace

struct MoneyColumnCase {
  const char *name;
  QString text;
  QStringList roles;
};

class MoneyColumnTest : public ::testing::TestWithParam<MoneyColumnCase> {};

TEST_P(MoneyColumnTest, MoneyRoleGoesToAColumnOfMoney) {
  TCSVConfig config;
  AutoDetectCSVConfig(GetParam().text.split(QLatin1Char('\n')), QStringLiteral("d/m/y"), config);
  EXPECT_EQ(MoneyRoles(config), GetParam().roles);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyColumnTest,
    ::testing::Values(
        // Two amount columns, the first empty in every row: the second holds
        // the money.
        MoneyColumnCase{"EmptyAmountColumnGivesWay",
                        QStringLiteral("Date;Description;Amount in operation currency;Amount in "
                                       "account currency\n31.10.2019;Shop;;-4320,4\n"
                                       "21.10.2019;ATM;;-3100\n11.10.2019;Transfer;;1000"),
                        {QStringLiteral("AMOUNT=Amount in account currency")}},
        MoneyColumnCase{"FilledFirstAmountColumnStays",
                        QStringLiteral("Date;Description;Amount in operation currency;Amount in "
                                       "account currency\n31.10.2019;Shop;-50;-4320,4\n"
                                       "21.10.2019;ATM;-40;-3100"),
                        {QStringLiteral("AMOUNT=Amount in operation currency")}},
        // An amount-named column of dates gives way.
        MoneyColumnCase{"DateColumnNamedAmountGivesWay",
                        QStringLiteral("Date;Amount date;Sum;Text\n14.03.2023;15.03.2023;-12,50;"
                                       "Shop\n16.03.2023;16.03.2023;100,00;Salary"),
                        {QStringLiteral("AMOUNT=Sum")}},
        // A debit column of currency codes gives way; the credit column alone
        // is the signed amount.
        MoneyColumnCase{"TextDebitColumnGivesWay",
                        QStringLiteral("Date,Description,Credit,Debit\n31/01/2020,Fee,0.80,USD\n"
                                       "02/02/2020,Refund,15.00,USD"),
                        {QStringLiteral("AMOUNT=Credit")}},
        // A debit column empty in every row of a statement of credits only
        // keeps the pair.
        MoneyColumnCase{"EmptyDebitColumnKeepsThePair",
                        QStringLiteral("Date,Description,Credit,Debit\n31/01/2020,Salary,1500.00,\n"
                                       "02/02/2020,Refund,15.00,"),
                        {QStringLiteral("IN=Credit"), QStringLiteral("OUT=Debit")}},
        // Amounts with a currency word after them are money.
        MoneyColumnCase{"AmountsWithCurrencyWordStay",
                        QStringLiteral("Datum;Text;Belopp;Saldo\n2018-01-17;Shop;-144,75 kr;419,87 "
                                       "kr\n2018-02-01;Transfer;2 500,00 kr;2 542,21 kr"),
                        {QStringLiteral("AMOUNT=Belopp")}}),
    CaseName());
