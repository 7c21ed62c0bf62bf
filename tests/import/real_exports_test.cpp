// Detection of what banks actually send: header words in more languages, a
// booking date before a value date, debit/credit marks and mark columns
// named like money, and code columns that only look like whole amounts.
// The fixtures are small statements written in the shape of each class.
#include "import/CSVConfig.h"
#include "import/CSVParser.h"
#include "import/ColumnDetection.h"
#include "import/RowConversion.h"
#include "model/ParsedTransaction.h"
#include "recognition/DateHelper.h"

#include "TestUtil.h"

#include <memory>

namespace {

struct DetectCase {
  const char *name;
  QString text;
  // Expected columns; empty means none.
  QString date, amount, in, out, payee, memo, indicator, balance;
};

void PrintTo(const DetectCase &c, std::ostream *os) {
  *os << c.name;
}

class RealExportDetectTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(RealExportDetectTest, FindsTheRoles) {
  const DetectCase &c = GetParam();
  TCSVConfig config;
  AutoDetectCSVConfig(c.text.split(QLatin1Char('\n')), TDateHelper::GetCurrentDateFormat(), config);
  EXPECT_EQ(config.DateField, c.date);
  EXPECT_EQ(config.AmountField, c.amount);
  EXPECT_EQ(config.AmountInField, c.in);
  EXPECT_EQ(config.AmountOutField, c.out);
  if (!c.payee.isEmpty()) {
    EXPECT_EQ(config.NameField, c.payee);
  }
  if (!c.memo.isEmpty()) {
    EXPECT_EQ(config.MemoField, c.memo);
  }
  EXPECT_EQ(config.ColumnTypeField, c.indicator);
  if (!c.balance.isEmpty()) {
    EXPECT_EQ(config.BalanceField, c.balance);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RealExportDetectTest,
    ::testing::Values(
        // German debit and credit columns named Soll and Haben.
        DetectCase{"SollHaben",
                   QStringLiteral("Kontonummer;Text;Datum;W\u00E4hrung;Soll;Haben\n"
                                  "4711;Zinsen;31.12.2013;EUR;0,00;12,23\n"
                                  "4711;Miete;02.12.2013;EUR;850,00;0,00"),
                   "Datum", "", "Haben", "Soll", "", "Text", "", ""},
        // The booking day is the date even when the value date comes first.
        DetectCase{"BookingDateBeatsValueDate",
                   QStringLiteral("Valutadatum;Buchungstag;Verwendungszweck;Betrag\n"
                                  "03.04.18;28.03.18;Miete;-1234,56"),
                   "Buchungstag", "Betrag", "", "", "", "Verwendungszweck", "", ""},
        // A value date alone is still the date.
        DetectCase{"ValueDateAlone",
                   QStringLiteral("Valutadatum;Text;Betrag\n03.04.18;Miete;-1234,56"),
                   "Valutadatum", "Betrag", "", "", "", "Text", "", ""},
        DetectCase{"ItalianCard",
                   QStringLiteral(",Data operazione,Descrizione,Importo\n"
                                  ",31/12/2024,Negozio,-50"),
                   "Data operazione", "Importo", "", "", "", "Descrizione", "", ""},
        DetectCase{"Polish",
                   QStringLiteral("Data operacji;Tytu\u0142;Kwota;Saldo po operacji\n"
                                  "2024-01-05;Przelew;-120,00;880,00"),
                   "Data operacji", "Kwota", "", "", "", "Tytu\u0142", "", "Saldo po operacji"},
        DetectCase{"Russian",
                   QStringLiteral("\u0414\u0430\u0442\u0430 \u043E\u043F\u0435\u0440\u0430\u0446"
                                  "\u0438\u0438;\u041E\u043F\u0438\u0441\u0430\u043D\u0438\u0435;"
                                  "\u0421\u0443\u043C\u043C\u0430\n"
                                  "05.03.2017;\u041A\u0430\u0444\u0435;-350,00"),
                   "\u0414\u0430\u0442\u0430 \u043E\u043F\u0435\u0440\u0430\u0446\u0438\u0438",
                   "\u0421\u0443\u043C\u043C\u0430", "", "", "",
                   "\u041E\u043F\u0438\u0441\u0430\u043D\u0438\u0435", "", ""},
        DetectCase{"Chinese",
                   QStringLiteral("\u4EA4\u6613\u65E5\u671F,\u4EA4\u6613\u5BF9\u65B9,\u91D1\u989D,"
                                  "\u4F59\u989D\n2024-03-01,\u8D85\u5E02,-35.50,964.50"),
                   "\u4EA4\u6613\u65E5\u671F", "\u91D1\u989D", "", "", "\u4EA4\u6613\u5BF9\u65B9",
                   "", "", "\u4F59\u989D"},
        // A column named like a credit column holding only C/D marks is the
        // indicator; the amount beside it is unsigned.
        DetectCase{"MarkColumnNamedCreditDebet",
                   QStringLiteral("KNAB EXPORT;;;;\n"
                                  "Rekeningnummer;Transactiedatum;CreditDebet;Bedrag;Omschrijving\n"
                                  "NL99;21-06-2019;D;827,75;Tresorie\n"
                                  "NL99;22-06-2019;C;2500;Salaris"),
                   "Transactiedatum", "Bedrag", "", "", "", "Omschrijving", "CreditDebet", ""},
        DetectCase{"LithuanianDK",
                   QStringLiteral("\"Data\",\"Gav\u0117jas\",\"Paai\u0161kinimai\",\"Suma\","
                                  "\"Valiuta\",\"D/K\"\n"
                                  "\"2012-01-02\",\"Shop\",\"Pirkinys\",\"14.34\",\"LTL\",\"D\""),
                   "Data", "Suma", "", "", "Gav\u0117jas", "Paai\u0161kinimai", "D/K", ""},
        // Headerless: record-type codes before the amount do not make money.
        DetectCase{"CodeColumnLosesToDecimalAmounts",
                   QStringLiteral("10,2012-01-02,McDonalds,14.34\n20,2012-01-03,Kristiana,215.00\n"
                                  "20,2012-01-10,Salary,1600.00"),
                   "Field2", "Field4", "", "", "", "", "", ""},
        // A statement whose amounts are all whole numbers still has them.
        DetectCase{"WholeAmountsStillDetected",
                   QStringLiteral("2020-01-02,Shop,25\n2020-01-03,Bar,40\n2020-01-04,Cafe,12"),
                   "Field1", "Field3", "", "", "", "", "", ""}),
    CaseName());

struct MarkCase {
  const char *name;
  QString cell;
  int mark;
};

class DebitCreditMarkTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(DebitCreditMarkTest, ReadsTheMark) {
  EXPECT_EQ(DebitCreditMark(GetParam().cell), GetParam().mark);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DebitCreditMarkTest,
    ::testing::Values(
        MarkCase{"D", QStringLiteral("D"), 1}, MarkCase{"c", QStringLiteral("c"), 2},
        MarkCase{"Af", QStringLiteral("Af"), 1}, MarkCase{"Bij", QStringLiteral("Bij"), 2},
        MarkCase{"K", QStringLiteral("K"), 2}, MarkCase{"SollS", QStringLiteral("S"), 1},
        MarkCase{"HabenH", QStringLiteral("H"), 2}, MarkCase{"Wn", QStringLiteral("Wn"), 1},
        MarkCase{"Ma", QStringLiteral("Ma"), 2},
        MarkCase{"Expense", QStringLiteral("\u652F\u51FA"), 1},
        MarkCase{"Income", QStringLiteral("\u6536\u5165"), 2},
        MarkCase{"RussianCredit", QStringLiteral("\u043A\u0440\u0435\u0434\u0438\u0442"), 2},
        MarkCase{"Padded", QStringLiteral(" DR "), 1}, MarkCase{"Word", QStringLiteral("Cash"), 0},
        MarkCase{"Empty", QString(), 0}),
    CaseName());

// The marks give the sign of an unsigned amount column when the table is read.
TEST(RealExportRowsTest, MarksSignTheAmount) {
  QStringList lines{QStringLiteral("Datum;CreditDebet;Bedrag"),
                    QStringLiteral("21-06-2019;D;827,75"), QStringLiteral("21-06-2019;C;2500"),
                    QStringLiteral("22-06-2019;K;1,00")};
  TCSVConfig config;
  AutoDetectCSVConfig(lines, QStringLiteral("d/m/y"), config);
  QList<TParsedTransaction *> list;
  ParseCSVLines(lines, config, nullptr, QString(), {}, {}, &list);
  QList<double> amounts;
  for (TParsedTransaction *t : list)
    amounts << t->Amount();
  qDeleteAll(list);
  EXPECT_EQ(amounts, (QList<double>{-827.75, 2500.0, 1.0}));
}

} // namespace
