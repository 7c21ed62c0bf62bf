// Shortcuts of the writer give the same answers as the general routines they
// stand in for: the ASCII copy of the encoder against the code-page
// converter, the cached ASCII folding against folding each character afresh,
// and the digit conversion of amounts against printf.
#include "QfxTestUtil.h"

#include "OwnConversion.h"
#include "qfx/OFXEncoding.h"
#include "recognition/AmountHelper.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

// Every character of the Basic Multilingual Plane that is no surrogate.
QString WholePlane() {
  // Gives 63488 characters: the 65536 codes below 0x10000 less the 2048 surrogates.
  QString s;
  s.reserve(0x10000);
  // The counter is wider than 16 bits because it has to reach 0x10000 to end the loop; a char16_t
  // would wrap from 0xFFFF to 0.
  for (char32_t c = 0; c < 0x10000; ++c)
    if (!QChar::isSurrogate(c))
      s.append(QChar(static_cast<char16_t>(c)));
  return s;
}

} // namespace

// --- Encoder -------------------------------------------------------------------

struct EncodeShortcutCase {
  const char *name;
  QString encoding;
  QString text;
};

class EncodeShortcutTest : public ::testing::TestWithParam<EncodeShortcutCase> {};

TEST_P(EncodeShortcutTest, SameBytesAsTheConverter) {
  // Each way gets its own encoder, so nothing one of them keeps from its run can influence the
  // other.
  TOFXEncoder fast(GetParam().encoding);
  TOFXEncoder general(GetParam().encoding);
  // Both buffers start with bytes in them, so the comparison also covers where the output goes
  // relative to what the caller already holds.
  QByteArray a("prefix");
  QByteArray b("prefix");
  fast.Encode(GetParam().text, a);
  general.EncodeWithConverter(GetParam().text, b);
  EXPECT_EQ(a, b);
}

// Codes 0 to 127 with NUL and the control characters included. The fold cases take mid(32) of it,
// which leaves codes 32 to 127, DEL among them.
QString AllAscii() {
  QString s;
  for (int c = 0; c < 128; ++c)
    s.append(QChar(c));
  return s;
}

// The all-ASCII texts can be copied byte for byte, while the others mix in characters that need
// the converter. Backslash and tilde stand beside the kana because some Japanese character sets
// give these two codes other signs, so a plain copy is least obvious there. U+0141 has no place in
// Windows-1252, and the whole-plane texts hold many more such characters, so what is written for a
// missing character is compared too.
INSTANTIATE_TEST_SUITE_P(
    Texts, EncodeShortcutTest,
    ::testing::Values(
        EncodeShortcutCase{"WesternAllAscii", QStringLiteral("Western"), AllAscii()},
        EncodeShortcutCase{"HebrewAllAscii", QStringLiteral("Hebrew"), AllAscii()},
        EncodeShortcutCase{"JapaneseAllAscii", QStringLiteral("Japanese"), AllAscii()},
        EncodeShortcutCase{"UnicodeAllAscii", QStringLiteral("Unicode"), AllAscii()},
        EncodeShortcutCase{"WesternRecord", QStringLiteral("Western"),
                           QStringLiteral("<NAME>SHELL OIL")},
        EncodeShortcutCase{"WesternAccents", QStringLiteral("Western"),
                           QStringLiteral("Caf\u00e9 \u0141")},
        EncodeShortcutCase{"JapaneseKana", QStringLiteral("Japanese"),
                           QStringLiteral("\u30ab\u30ca\\~")},
        EncodeShortcutCase{"HebrewLetters", QStringLiteral("Hebrew"),
                           QStringLiteral("\u05d0\u05d1 1")},
        EncodeShortcutCase{"UnicodeMixed", QStringLiteral("Unicode"),
                           QStringLiteral("a\u00e9\u20ac")},
        EncodeShortcutCase{"WesternPlane", QStringLiteral("Western"), WholePlane()},
        EncodeShortcutCase{"JapanesePlane", QStringLiteral("Japanese"), WholePlane()}),
    CaseName());

// --- ASCII folding ----------------------------------------------------------------

struct FoldShortcutCase {
  const char *name;
  QString text;
};

class FoldShortcutTest : public ::testing::TestWithParam<FoldShortcutCase> {};

TEST_P(FoldShortcutTest, SameAsFoldingEachCharacter) {
  const QString expected = FoldToASCIIUncached(GetParam().text);
  // Twice: once filling the cache, once reading it.
  EXPECT_EQ(FoldToASCII(GetParam().text), expected);
  EXPECT_EQ(FoldToASCII(GetParam().text), expected);
}

// WholePlane leaves surrogates out, so the Surrogates text is the one that covers them: a valid
// pair, then a high surrogate with no partner before the "z".
INSTANTIATE_TEST_SUITE_P(
    Texts, FoldShortcutTest,
    ::testing::Values(FoldShortcutCase{"Empty", QString()},
                      FoldShortcutCase{"PrintableAscii", AllAscii().mid(32)},
                      FoldShortcutCase{"Controls", QStringLiteral("a\tb\nc\x7f")},
                      FoldShortcutCase{"AccentsAfterAscii",
                                       QStringLiteral("CAFE caf\u00e9 \u0142\u00f8")},
                      FoldShortcutCase{"Surrogates", QStringLiteral("x\U0001F600y\xd800z")},
                      FoldShortcutCase{"WholePlane", WholePlane()}),
    CaseName());

// --- Amount digits ----------------------------------------------------------------

struct AmountDigitsCase {
  const char *name;
  double low;
  double high;
};

class AmountDigitsTest : public ::testing::TestWithParam<AmountDigitsCase> {};

// FormatAmount takes its decimal digits from std::to_chars; they are the
// digits printf's "%.14e" gives for every value of the range.
TEST_P(AmountDigitsTest, ToCharsGivesThePrintfDigits) {
  // The fixed seed repeats the same values on each run with the same library, so a value that
  // fails can be met again.
  std::mt19937_64 rnd(12345);
  std::uniform_real_distribution<double> dist(GetParam().low, GetParam().high);
  for (int i = 0; i < 100000; ++i) {
    // Every third value is rounded to cents, the rest keep all their binary digits. In the Tiny
    // range this rounding gives zero, so zero is covered as well. In the Huge range 1e300 * 100 is
    // still a finite double.
    const double v = i % 3 == 0 ? std::round(dist(rnd) * 100) / 100 : dist(rnd);
    char a[40];
    char b[40];
    std::snprintf(a, sizeof a, "%.14e", std::fabs(v));
    // std::to_chars writes no terminating zero, so one byte of the buffer is held back for the one
    // set below. Precision 14 means 15 significant digits, as in "%.14e".
    const std::to_chars_result r =
        std::to_chars(b, b + sizeof b - 1, std::fabs(v), std::chars_format::scientific, 14);
    *r.ptr = '\0';
    ASSERT_STREQ(a, b) << v;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, AmountDigitsTest,
    ::testing::Values(AmountDigitsCase{"Cents", 0, 1}, AmountDigitsCase{"Everyday", -5000, 5000},
                      AmountDigitsCase{"Large", -999999999999.99, 999999999999.99},
                      AmountDigitsCase{"Tiny", -1e-9, 1e-9}, AmountDigitsCase{"Huge", 1e15, 1e300}),
    CaseName());

// --- Date texts -------------------------------------------------------------------

struct DateDigitsCase {
  const char *name;
  int firstYear;
  int lastYear;
  int offsetSeconds;
};

class DateDigitsTest : public ::testing::TestWithParam<DateDigitsCase> {};

// The date element is written digit by digit; it reads as printf's
// "%04d%02d%02d%02d%02d%02d.000" of the date and time, then the offset.
TEST_P(DateDigitsTest, SameAsPrintf) {
  const TOFXClock clock = FixedClock(GetParam().offsetSeconds);
  const int hours = GetParam().offsetSeconds / 3600;
  std::mt19937 rnd(7);
  std::uniform_int_distribution<int> msOfDay(0, 86399999);
  // Both years are included. The Late range ends when a step lands in year 10000, which QDate can
  // hold and which is not formatted.
  for (QDate day(GetParam().firstYear, 1, 1); day.year() <= GetParam().lastYear;
       day = day.addDays(13)) {
    const int ms = msOfDay(rnd);
    const TDateTime value = EncodeDate(day) + ms / 86400000.0;
    QDate date;
    // Truncation goes towards zero and the fraction is taken without its sign. A negative value
    // such as -5 + 0.25 = -4.75 is therefore expected as day -4 at 18:00, not as day -5 at 06:00.
    const double whole = std::trunc(value);
    const qint64 rounded = std::llround(std::fabs(value - whole) * 86400000.0);
    // The cap keeps a fraction that rounds up to 86400000 ms at 23:59:59 instead of 24:00:00. The
    // division then drops the milliseconds, which the text shows as 000.
    const int seconds = static_cast<int>(qMin<qint64>(rounded, 86399999) / 1000);
    date = DecodeDate(whole);
    char expected[64];
    // Offsets above 12 hours are written as 12: the Late case has 14 * 3600 seconds and expects
    // "[12]", the Modern case expects "[-5]".
    std::snprintf(expected, sizeof expected, "%04d%02d%02d%02d%02d%02d.000[%d]", date.year(),
                  date.month(), date.day(), seconds / 3600, seconds / 60 % 60, seconds % 60,
                  hours > 12 ? 12 : hours);
    ASSERT_EQ(TOFXParser::OFXDateToStr(value, clock), QString::fromLatin1(expected)) << value;
  }
}

INSTANTIATE_TEST_SUITE_P(Years, DateDigitsTest,
                         ::testing::Values(DateDigitsCase{"Early", 1, 40, 0},
                                           DateDigitsCase{"Modern", 1990, 2040, -5 * 3600},
                                           DateDigitsCase{"Late", 9990, 9999, 14 * 3600}),
                         CaseName());

// --- Amount texts -----------------------------------------------------------------

namespace {

// The amount text built the plain way: printf's digits, byte arrays and
// string pieces. FormatAmount must give the same text.
QString ReferenceAmountText(double value, int decimals) {
  if (!std::isfinite(value))
    value = 0;
  char buf[40];
  // The text has a fixed layout: one digit, the point, 14 digits, "e", then the signed exponent
  // from index 17. 1234.5 gives "1.23450000000000e+03", so the digits are "123450000000000" and
  // intDigits is 3 + 1 = 4.
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  QByteArray digits;
  digits.append(buf[0]);
  digits.append(buf + 2, 14);
  int intDigits = std::atoi(buf + 17) + 1;
  int keep = intDigits + decimals;
  // A negative count means that even the first digit lies beyond the place that decides the
  // rounding. 0.00012 with 2 decimals has intDigits -3 and keep -1, so no digit is left.
  if (keep < 0) {
    digits = QByteArray();
  } else {
    if (keep < digits.size()) {
      // Halves are rounded up on the 15 printed digits, not on the binary value. 1.005 is stored
      // slightly below itself, yet its digits "1005..." give 1.01, where printf's "%.2f" gives
      // 1.00.
      const bool up = digits.at(keep) >= '5';
      digits.truncate(keep);
      if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
          if (digits[i] == '9') {
            digits[i] = '0';
          } else {
            digits[i] = static_cast<char>(digits[i] + 1);
            break;
          }
        }
        // The carry ran past the first digit. 9.995 keeps "999", which turns to "000" and then
        // "1000" with two integer digits, giving 10.00. With keep 0 the loop does not run at all:
        // 0.005 becomes the single digit "1" with intDigits -1, giving 0.01.
        if (i < 0) {
          digits.prepend('1');
          ++intDigits;
          ++keep;
        }
      }
    }
    while (digits.size() < keep)
      digits.append('0');
  }
  QString intPart;
  QString fracPart;
  if (intDigits > 0) {
    intPart = QString::fromLatin1(digits.left(intDigits));
    fracPart = QString::fromLatin1(digits.mid(intDigits));
  } else {
    // Below 0.1 the exponent supplies the zeros after the point: intDigits -1 puts one zero before
    // the digits.
    fracPart = QString(qMin(-intDigits, decimals), QLatin1Char('0')) + QString::fromLatin1(digits);
  }
  fracPart = fracPart.left(decimals);
  while (fracPart.size() < decimals)
    fracPart.append(QLatin1Char('0'));
  while (intPart.size() > 1 && intPart.at(0) == QLatin1Char('0'))
    intPart.remove(0, 1);
  if (intPart.isEmpty())
    intPart = QStringLiteral("0");
  // An empty digit string counts as zero too, so -0.001 with 2 decimals gives "0.00" without a
  // minus sign.
  const bool zero = digits.count('0') == digits.size();
  QString text = (value < 0 && !zero) ? QStringLiteral("-") + intPart : intPart;
  if (decimals > 0)
    text += Regional().DecimalSeparator + fracPart;
  return text;
}

} // namespace

struct AmountTextShortcutCase {
  const char *name;
  double low;
  double high;
  int decimals;
  char separator;
};

class AmountTextShortcutTest : public ::testing::TestWithParam<AmountTextShortcutCase> {};

TEST_P(AmountTextShortcutTest, SameAsThePlainWay) {
  const TOwnConversion conversion;
  TRegionalScope scope;
  Regional().DecimalSeparator = QLatin1Char(GetParam().separator);
  const QString format =
      TAmountHelper::PrepareAmountFormat(static_cast<quint8>(GetParam().decimals));
  std::mt19937_64 rnd(99);
  std::uniform_real_distribution<double> dist(GetParam().low, GetParam().high);
  for (int i = 0; i < 50000; ++i) {
    // Half of the values stay as drawn, a quarter are whole cents and a quarter end in a 5 at the
    // fourth decimal. In the Tiny range the last kind is 0.0005, which must round up to 0.001 at 3
    // decimals.
    double v = dist(rnd);
    if (i % 4 == 0)
      v = std::round(v * 100) / 100;
    else if (i % 4 == 1)
      v = std::round(v * 1000) / 1000 + 0.0005;
    ASSERT_EQ(TOFXParser::FormatAmount(v, format), ReferenceAmountText(v, GetParam().decimals))
        << v;
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, AmountTextShortcutTest,
                         ::testing::Values(AmountTextShortcutCase{"Cents", -1, 1, 2, '.'},
                                           AmountTextShortcutCase{"Everyday", -5000, 5000, 2, '.'},
                                           AmountTextShortcutCase{"EverydayComma", -5000, 5000, 2,
                                                                  ','},
                                           AmountTextShortcutCase{"NoDecimals", -100, 100, 0, '.'},
                                           AmountTextShortcutCase{"FourDecimals", -10, 10, 4, '.'},
                                           AmountTextShortcutCase{"Large", -1e12, 1e12, 2, '.'},
                                           AmountTextShortcutCase{"Huge", 1e15, 1e300, 2, '.'},
                                           AmountTextShortcutCase{"Tiny", -1e-6, 1e-6, 3, '.'}),
                         CaseName());
