// Files with money in two currencies: the amount in the account's currency is
// the transaction, and the operation's currency column splits nothing.
#include "import/CSVConfig.h"
#include "import/ColumnDetection.h"
#include "import/ColumnRoles.h"

#include "TestUtil.h"

namespace {

struct NameCase {
  const char *name;
  QString column;
  // None is expected for headings that do not say which of the two currencies they mean.
  TCurrencyNameKind kind;
};

class CurrencyNameKindTest : public ::testing::TestWithParam<NameCase> {};

// The heading alone decides; no cells and no configuration are passed in.
TEST_P(CurrencyNameKindTest, TellsWhichCurrency) {
  EXPECT_EQ(CurrencyNameKind(GetParam().column), GetParam().kind);
}

using K = TCurrencyNameKind;
// Two questions are tested together: account or operation, and amount or currency. "Kontowährung"
// alone names a currency column, but "Betrag in Kontowährung" an amount. A single matching word is
// not enough: "Account Number" and "Billing amount" both give None.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurrencyNameKindTest,
    ::testing::Values(
        NameCase{"RuAccountAmount", QStringLiteral(u"Сумма в валюте счета"), K::AccountAmount},
        NameCase{"RuConvertedAmount", QStringLiteral(u"Сумма пересчитанная в валюту счета"),
                 K::AccountAmount},
        NameCase{"RuOperationAmount", QStringLiteral(u"Сумма операции"), K::OperationAmount},
        NameCase{"RuAmountInOperationCurrency", QStringLiteral(u"Сумма в валюте операции"),
                 K::OperationAmount},
        NameCase{"RuAccountCurrency", QStringLiteral(u"Валюта счета"), K::AccountCurrency},
        NameCase{"RuOperationCurrency", QStringLiteral(u"Валюта операции"), K::OperationCurrency},
        NameCase{"EnAccountAmount", QStringLiteral("Amount in account currency"), K::AccountAmount},
        NameCase{"EnOriginalAmount", QStringLiteral("Original Amount"), K::OperationAmount},
        NameCase{"EnTransactionCurrency", QStringLiteral("Transaction currency"),
                 K::OperationCurrency},
        NameCase{"DeAccountAmount", QStringLiteral(u"Betrag in Kontowährung"), K::AccountAmount},
        NameCase{"DeAccountCurrency", QStringLiteral(u"Kontowährung"), K::AccountCurrency},
        NameCase{"PlainAmount", QStringLiteral("Amount"), K::None},
        NameCase{"PlainCurrency", QStringLiteral("Currency"), K::None},
        NameCase{"AccountNumber", QStringLiteral("Account Number"), K::None},
        NameCase{"BillingAmount", QStringLiteral("Billing amount"), K::None}),
    [](const auto &param) { return std::string(param.param.name); });

// Detected amount and currency columns of a table.
struct DetectCase {
  const char *name;
  // The whole table, heading line first. The separator differs between cases, semicolon or comma,
  // and has to be detected as well.
  QString text;
  QString amount;
  // An empty string means that no column may be chosen as the currency.
  QString currency;
};

class TwoCurrencyDetectTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(TwoCurrencyDetectTest, PicksTheAccountAmount) {
  TCSVConfig config;
  // Splitting at the line feed leaves an empty last line, since the texts end with one; detection
  // has to cope with it. The date order fits the year-first dates of the tables.
  AutoDetectCSVConfig(GetParam().text.split(QLatin1Char('\n')), QStringLiteral("y/m/d"), config);
  EXPECT_EQ(config.AmountField, GetParam().amount);
  // Checked together with the amount because the two must belong to each other: an amount in the
  // account's currency beside the operation's currency code would label the money wrongly.
  EXPECT_EQ(config.CurrencyField, GetParam().currency);
}

// In the first table the purchase of -4,50 EUR was debited as -336,15 RUB, and the second amount
// is the one to take although it stands further right. In the second table the currency stays
// empty, because EUR beside -336,15 would be false. The last case shows that a plain "Amount" wins
// over "Original Amount" and keeps its plain "Currency" column.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwoCurrencyDetectTest,
    ::testing::Values(
        // A card statement: a purchase abroad in EUR, debited in RUB.
        DetectCase{"OperationAndAccountAmounts",
                   QStringLiteral(u"Дата операции;Сумма операции;Валюта операции;"
                                  u"Сумма в валюте счета;Валюта счета;Описание\n"
                                  u"2024-03-01;-4,50;EUR;-336,15;RUB;Кафе Берлин\n"
                                  u"2024-03-02;-300,00;RUB;-300,00;RUB;Связь\n"),
                   QStringLiteral(u"Сумма в валюте счета"), QStringLiteral(u"Валюта счета")},
        // No column for the account's currency: the operation's goes unused.
        DetectCase{"NoAccountCurrencyColumn",
                   QStringLiteral(u"Дата операции;Описание;Валюта операции;"
                                  u"Сумма в валюте операции;Сумма в валюте счета\n"
                                  u"2024-03-01;Кафе Берлин;EUR;-4,50;-336,15\n"
                                  u"2024-03-02;Связь;RUB;-300,00;-300,00\n"),
                   QStringLiteral(u"Сумма в валюте счета"), QString()},
        DetectCase{"EnglishNames",
                   QStringLiteral("Date,Description,Original Amount,Transaction currency,"
                                  "Amount in account currency\n"
                                  "2024-03-01,Cafe Berlin,-4.50,EUR,-5.02\n"
                                  "2024-03-02,Phone,-30.00,USD,-30.00\n"),
                   QStringLiteral("Amount in account currency"), QString()},
        // The near miss: one amount, in the operation's currency, and its
        // currency column; nothing to prefer, read as before.
        DetectCase{"OperationAmountAlone",
                   QStringLiteral(u"Дата операции;Сумма операции;Валюта операции;Описание\n"
                                  u"2024-03-01;-4,50;EUR;Кафе Берлин\n"
                                  u"2024-03-02;-300,00;RUB;Связь\n"),
                   QStringLiteral(u"Сумма операции"), QStringLiteral(u"Валюта операции")},
        DetectCase{"AmountWithOriginalAmountBeside",
                   QStringLiteral("Date;Amount;Currency;Name;Original Amount\n"
                                  "2024-03-01;-4,50;EUR;Cafe;-5,00\n"),
                   QStringLiteral("Amount"), QStringLiteral("Currency")}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
