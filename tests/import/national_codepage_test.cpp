// Text exports in national code pages without a byte-order mark: automatic
// reading finds Cyrillic, Central European, Japanese and Chinese files by
// ICU's charset detector, and keeps Western files in Windows-1252.
#include "import/TextDecoding.h"

#include "TestUtil.h"

#include <QFile>

#include <unicode/ucnv.h>

namespace {

// The text in a code page, through ICU as the reader decodes it.
QByteArray EncodeCodepage(const QString &text, const char *page) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter *conv = ucnv_open(page, &status);
  QByteArray out(text.size() * 4 + 16, '\0');
  const int32_t n = ucnv_fromUChars(conv, out.data(), static_cast<int32_t>(out.size()),
                                    reinterpret_cast<const UChar *>(text.utf16()),
                                    static_cast<int32_t>(text.size()), &status);
  ucnv_close(conv);
  out.truncate(U_SUCCESS(status) ? n : 0);
  return out;
}

QByteArray Fixture(const char *name) {
  QFile f(QStringLiteral(LEDGRIX_TEST_DATA_DIR "/encodings/") + QLatin1String(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

struct NationalCase {
  const char *name;
  const char *file;
  const char *codePage; // how the fixture was written
  QString firstLine;
  QString lastLine;
};

class NationalCodePageTest : public ::testing::TestWithParam<NationalCase> {};

TEST_P(NationalCodePageTest, AutomaticReadingFindsTheCodePage) {
  const QByteArray bytes = Fixture(GetParam().file);
  ASSERT_FALSE(bytes.isEmpty());
  QString encoding;
  const QStringList lines = DecodeTextFileLines(bytes, QStringLiteral("[auto]"), &encoding);
  ASSERT_FALSE(lines.isEmpty());
  // The encoding read is reported (the preview of the command line shows it).
  EXPECT_EQ(encoding, QLatin1String(GetParam().codePage));
  EXPECT_EQ(lines.first(), GetParam().firstLine);
  EXPECT_EQ(lines.last(), GetParam().lastLine);
  EXPECT_EQ(lines, SplitTextLines(DecodeCodepage(bytes, GetParam().codePage)));
}

INSTANTIATE_TEST_SUITE_P(
    Files, NationalCodePageTest,
    ::testing::Values(
        NationalCase{"CyrillicWindows1251", "ru1251.csv", "windows-1251",
                     QStringLiteral("Дата операции;Описание;Приход;Расход"),
                     QStringLiteral("05.05.2021;Зарплата за апрель;85000,00;0")},
        NationalCase{"CyrillicKoi8r", "rukoi8.csv", "KOI8-R",
                     QStringLiteral("Дата операции;Описание;Приход;Расход"),
                     QStringLiteral("05.05.2021;Зарплата за апрель;85000,00;0")},
        NationalCase{
            "PolishWindows1250", "pl1250.csv", "windows-1250",
            QStringLiteral("Data operacji;Opis operacji;Kategoria;Kwota;Saldo po operacji"),
            QStringLiteral("2021-03-05;Wynagrodzenie za luty, zaliczka;Wpływy;4200,00;6654,80")},
        NationalCase{"ShiftJis", "sjis.csv", "Shift_JIS", QStringLiteral("日付,摘要,金額"),
                     QStringLiteral("2021/03/05,電気料金 口座振替,-6200")},
        NationalCase{"Gb18030", "gb.csv", "GB18030", QStringLiteral("交易日期,摘要,金额"),
                     QStringLiteral("2021-03-05,水电费 自动扣款,-230.00")},
        // Western statements stay in Windows-1252 whatever the detector
        // thinks of their accents.
        NationalCase{"German", "de1252.csv", "windows-1252",
                     QStringLiteral("Buchungstag;Verwendungszweck;Empfänger;Betrag"),
                     QStringLiteral("05.03.2021;Einkauf Straßenfest;Kiosk Größe;-12,50")},
        NationalCase{"French", "fr1252.csv", "windows-1252", QStringLiteral("Date;Libellé;Montant"),
                     QStringLiteral("05/03/2021;Carte bancaire café crème;-3,20")},
        NationalCase{"Spanish", "es1252.csv", "windows-1252",
                     QStringLiteral("Fecha;Descripción;Importe"),
                     QStringLiteral("05/03/2021;Recibo señal teléfono móvil;-25,00")},
        NationalCase{"Nordic", "nordic1252.csv", "windows-1252",
                     QStringLiteral("Bokföringsdag;Belopp;Mottagare;Rubrik"),
                     QStringLiteral("2021-03-05;-99,00;Bjørn Ærø Øst;Köp i butik")}),
    CaseName());

// A file that reads as Windows-1252 keeps it when its national reading finds
// no header line: a Greek one whose header words the lists do not know yet.
// The Czech file's heading ("Datum;Popis;Částka") is known, so its national
// reading wins. The explicit choice reads both.
TEST(NationalCodePageTest, WithoutAHeaderLineWindows1252Stays) {
  const QByteArray czech = Fixture("cz1250.csv");
  EXPECT_EQ(DecodeTextFileLines(czech, QStringLiteral("[auto]")),
            SplitTextLines(DecodeCodepage(czech, "windows-1250")));
  EXPECT_EQ(DecodeTextFileLines(czech, QStringLiteral("Polish")).first(),
            QStringLiteral("Datum;Popis;Částka"));
  const QByteArray greek = Fixture("gr1253.csv");
  EXPECT_EQ(DecodeTextFileLines(greek, QStringLiteral("[auto]")),
            SplitTextLines(DecodeCodepage(greek, "windows-1252")));
  EXPECT_EQ(DecodeTextFileLines(greek, QStringLiteral("Greek")).first(),
            QStringLiteral("Ημερομηνία;Περιγραφή;Ποσό"));
}

// A small export in a national code page, a header and a row or two, gives
// the detector too little to be sure. The reading in another bank code page
// that finds strictly more header words than the Windows-1252 reading is
// taken; a Western file whose Windows-1252 reading finds its header keeps it
// (the German and Nordic cases above), and so does one whose national
// reading finds no more words than the Western one.
TEST(NationalCodePageTest, SmallFileTakesThePageFindingMoreHeaderWords) {
  struct {
    const char *page;
    QString text;
  } const cases[] = {
      {"windows-1251", QStringLiteral("Дата;Сумма;Описание\r\n01.02.2024;-5,00;Кафе\r\n")},
      {"KOI8-R", QStringLiteral("Дата;Сумма;Описание\r\n01.02.2024;-5,00;Кафе\r\n")},
      {"windows-1257", QStringLiteral("Data;Suma;Gavėjas\r\n2024-02-01;-5,00;Kavinė\r\n")},
  };
  for (const auto &c : cases) {
    const QByteArray bytes = EncodeCodepage(c.text, c.page);
    QString encoding;
    const QStringList lines = DecodeTextFileLines(bytes, QStringLiteral("[auto]"), &encoding);
    EXPECT_EQ(lines.first(), c.text.section(QLatin1String("\r\n"), 0, 0)) << c.page;
  }
  // Near miss: the Western reading finds as many header words.
  const QByteArray western = EncodeCodepage(
      QStringLiteral("Datum;Betrag;Empfänger\r\n01.02.2024;-5,00;Café\r\n"), "windows-1252");
  QString encoding;
  EXPECT_EQ(DecodeTextFileLines(western, QStringLiteral("[auto]"), &encoding).first(),
            QStringLiteral("Datum;Betrag;Empfänger"));
  EXPECT_EQ(encoding, QLatin1String("windows-1252"));
}

struct ChoiceCase {
  const char *name;
  const char *file;
  const char *choice;
  QString firstLine;
};

class NationalChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

// An explicit choice always wins, even over what the detector would say.
TEST_P(NationalChoiceTest, ExplicitChoiceWins) {
  EXPECT_EQ(
      DecodeTextFileLines(Fixture(GetParam().file), QString::fromLatin1(GetParam().choice)).first(),
      GetParam().firstLine);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, NationalChoiceTest,
    ::testing::Values(
        ChoiceCase{"Cyrillic", "ru1251.csv", "Cyrillic (Windows-1251)",
                   QStringLiteral("Дата операции;Описание;Приход;Расход")},
        ChoiceCase{"Koi8r", "rukoi8.csv", "Cyrillic (KOI8-R)",
                   QStringLiteral("Дата операции;Описание;Приход;Расход")},
        ChoiceCase{"Gb18030", "gb.csv", "Chinese Simplified (GB18030)",
                   QStringLiteral("交易日期,摘要,金额")},
        ChoiceCase{"WesternOverDetector", "ru1251.csv", "Western (ANSI)",
                   QString::fromLatin1("\xC4\xE0\xF2\xE0 \xEE\xEF\xE5\xF0\xE0\xF6\xE8\xE8;"
                                       "\xCE\xEF\xE8\xF1\xE0\xED\xE8\xE5;"
                                       "\xCF\xF0\xE8\xF5\xEE\xE4;\xD0\xE0\xF1\xF5\xEE\xE4")}),
    CaseName());
