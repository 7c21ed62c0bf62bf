// Account types recognised from statement texts, and the raw type name of
// each code.
#include "recognition/AccountTypes.h"

#include "TestUtil.h"

namespace {

// One text and the code RecogniseAccountType must give for it. The codes are the ones RawTypeCase
// names below, with 0 for a text that fits no type.
struct AccountTypeCase {
  const char *name;
  QString text;
  int expected;
};

class AccountTypeTest : public ::testing::TestWithParam<AccountTypeCase> {};

TEST_P(AccountTypeTest, RecognisesTypeFromText) {
  EXPECT_EQ(RecogniseAccountType(GetParam().text), GetParam().expected);
}

// In these cases a type word counts only at the start of the text, in capitals or not: "bank
// account" is 1 and "Visa-Gold" 2, but "My Visa" is 0. When words of two types occur, the start
// decides, so "Cash Back Visa" is 3, "Savings Visa" 8 and "Bill Pay Checking" 10. A blank can
// matter: "CreditLine" gives 7 and "Credit Line" 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountTypeTest,
    ::testing::Values(AccountTypeCase{"Checking", QStringLiteral("Checking"), 1},
                      AccountTypeCase{"BankStartsWith", QStringLiteral("bank account"), 1},
                      AccountTypeCase{"Chequing", QStringLiteral("CHEQUING"), 1},
                      AccountTypeCase{"CreditUnionSpaced", QStringLiteral("Credit Union"), 1},
                      AccountTypeCase{"CashBeforeVisa", QStringLiteral("Cash Back Visa"), 3},
                      AccountTypeCase{"BillBeforeChecking", QStringLiteral("Bill Pay Checking"),
                                      10},
                      AccountTypeCase{"Invoice", QStringLiteral("invoice"), 9},
                      AccountTypeCase{"CreditLine", QStringLiteral("CreditLine"), 7},
                      AccountTypeCase{"CreditLineSpacedUnknown", QStringLiteral("Credit Line"), 0},
                      AccountTypeCase{"Savings", QStringLiteral("Savings"), 8},
                      AccountTypeCase{"SavingBeforeVisa", QStringLiteral("Savings Visa"), 8},
                      AccountTypeCase{"Investment", QStringLiteral("Investment"), 4},
                      AccountTypeCase{"Invst", QStringLiteral("INVST"), 4},
                      AccountTypeCase{"FourOhOneK", QStringLiteral("401k plan"), 4},
                      AccountTypeCase{"CreditCardSpaced", QStringLiteral("Credit Card"), 2},
                      AccountTypeCase{"VisaHyphen", QStringLiteral("Visa-Gold"), 2},
                      AccountTypeCase{"MasterCard", QStringLiteral("MasterCard"), 2},
                      AccountTypeCase{"AmericanExpress", QStringLiteral("American Express"), 2},
                      AccountTypeCase{"CCard", QStringLiteral("CCARD"), 2},
                      AccountTypeCase{"VisaNotAtStart", QStringLiteral("My Visa"), 0},
                      AccountTypeCase{"Empty", QString(), 0},
                      AccountTypeCase{"Other", QStringLiteral("Brokerage"), 0}),
    CaseName());

struct RawTypeCase {
  const char *name;
  int code;
  QString expected;
};

class RawTypeTest : public ::testing::TestWithParam<RawTypeCase> {};

// The cast keeps the low eight bits, so a case must stay within 0 to 255: 200 arrives as 200, but
// 256 would arrive as 0 and check the wrong entry.
TEST_P(RawTypeTest, NamesTypeCode) {
  EXPECT_EQ(AccountTypeRawName(static_cast<quint8>(GetParam().code)), GetParam().expected);
}

// Codes 9 and 10 are what the recognition gives for "invoice" and "Bill Pay Checking", yet they
// have no raw name of their own: like 0 and the out-of-range 200 they read UNKNOWN. The name alone
// therefore cannot be turned back into a code.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawTypeTest,
    ::testing::Values(RawTypeCase{"None", 0, QStringLiteral("UNKNOWN")},
                      RawTypeCase{"Checking", 1, QStringLiteral("CHECKING")},
                      RawTypeCase{"CreditCard", 2, QStringLiteral("CREDITCARD")},
                      RawTypeCase{"Cash", 3, QStringLiteral("CASH")},
                      RawTypeCase{"Investment", 4, QStringLiteral("INVESTMENT")},
                      RawTypeCase{"Asset", 5, QStringLiteral("ASSET")},
                      RawTypeCase{"Liability", 6, QStringLiteral("LIABILITY")},
                      RawTypeCase{"CreditLine", 7, QStringLiteral("CREDITLINE")},
                      RawTypeCase{"Saving", 8, QStringLiteral("SAVING")},
                      RawTypeCase{"Invoice", 9, QStringLiteral("UNKNOWN")},
                      RawTypeCase{"Bill", 10, QStringLiteral("UNKNOWN")},
                      RawTypeCase{"OutOfRange", 200, QStringLiteral("UNKNOWN")}),
    CaseName());

} // namespace
