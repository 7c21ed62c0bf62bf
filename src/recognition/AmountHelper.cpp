#include "recognition/AmountHelper.h"

#include "infra/ConversionParts.h"
#include "infra/Regional.h"
#include "infra/StrUtils.h"
#include "recognition/AmountState.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bitset>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The currency codes, in the order in which the clean-up removes them. The
// first seven appear again in their alphabetical place.
const char kCurrencyCodes[] =
    "USD,GBP,EUR,AUD,CAD,NZD,BRL,AED,AFN,ALL,AMD,ANG,AOA,ARS,AUD,AWG,AZN,BAM,BBD,BDT,BGN,BHD,BIF,"
    "BMD,BND,BOB,BRL,BSD,BTN,BWP,BYR,BZD,CAD,CDF,CHF,CLP,CNY,COP,CRC,CUC,CUP,CVE,CZK,DJF,DKK,DOP,"
    "DZD,EGP,ERN,ETB,EUR,FJD,FKP,GBP,GEL,GGP,GHS,GIP,GMD,GNF,GTQ,GYD,HKD,HNL,HRK,HTG,HUF,IDR,ILS,"
    "IMP,INR,IQD,IRR,ISK,JAD,JEP,JMD,JOD,JPY,KES,KGS,KHR,KMF,KPW,KRW,KWD,KYD,KZT,LAK,LBP,LKR,LRD,"
    "LSL,LTL,LVL,LYD,MAD,MDL,MGA,MKD,MMK,MNT,MOP,MRO,MUR,MVR,MWK,MXN,MXP,MYR,MZN,NAD,NGN,NIO,NOK,"
    "NPR,NZD,OMR,PAB,PEN,PGK,PHP,PKR,PLN,PLZ,PYG,QAR,RON,RSD,RUB,RWF,SAR,SBD,SCR,SDG,SEK,SGD,SHP,"
    "SLL,SOS,SPL,SRD,STD,SVC,SYP,SZL,THB,TJS,TMT,TND,TOP,TRY,TTD,TVD,TWD,TZS,UAH,UGX,USD,UYU,UZS,"
    "VEF,VND,VUV,WST,XAF,XCD,XDR,XOF,XPF,YER,ZAR,ZMK,ZWD,BTC,ETH";

inline bool IsAsciiUpperLetter(QChar c) {
  return c.unicode() >= 'A' && c.unicode() <= 'Z';
}

inline bool IsDigit(QChar c) {
  return c.unicode() >= '0' && c.unicode() <= '9';
}

// Upper-cases the ASCII letters in place, copying the text only when it holds
// a lower-case letter.
void UpperAsciiInPlace(QString &s) {
  const QChar *p = s.constData();
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n && !(p[i].unicode() >= 'a' && p[i].unicode() <= 'z'))
    ++i;
  if (i == n)
    return;
  QChar *w = s.data();
  for (; i < n; ++i)
    if (w[i].unicode() >= 'a' && w[i].unicode() <= 'z')
      w[i] = QChar(w[i].unicode() - 32);
}

// Replaces the first occurrence of what by with.
void ReplaceFirst(QString &s, QLatin1StringView what, QLatin1StringView with) {
  const qsizetype i = s.indexOf(what);
  if (i >= 0)
    s.replace(i, what.size(), with);
}

// Replaces every occurrence of what by with; the text is copied only when it
// holds one.
void ReplaceAll(QString &s, const QString &what, QLatin1StringView with) {
  if (s.contains(what))
    s.replace(what, with);
}

// Index of a three-letter code A..Z in a table of 26^3 entries.
constexpr int kCodeSpace = 26 * 26 * 26;
inline int CodeKey(QChar a, QChar b, QChar c) {
  return ((a.unicode() - 'A') * 26 + (b.unicode() - 'A')) * 26 + (c.unicode() - 'A');
}

inline bool IsCodeShaped(const QString &code) {
  return code.size() == 3 && IsAsciiUpperLetter(code[0]) && IsAsciiUpperLetter(code[1]) &&
         IsAsciiUpperLetter(code[2]);
}

// The codes of the list as keys, in list order, and as a set.
struct TCodeKeys {
  std::vector<int> ordered;
  std::bitset<kCodeSpace> set;
};

const TCodeKeys &CodeKeys() {
  static const TCodeKeys keys = [] {
    TCodeKeys k;
    for (const QString &code : TAmountHelper::Currencies()) {
      // Every code has the shape; a key of -1 would send that code down the
      // plain removal.
      const int key = IsCodeShaped(code) ? CodeKey(code[0], code[1], code[2]) : -1;
      k.ordered.push_back(key);
      if (key >= 0)
        k.set.set(key);
    }
    return k;
  }();
  return keys;
}

using TKeyList = QVarLengthArray<int, 16>;

// Collects the keys of the codes that occur in s: every run of three ASCII
// capitals that is a code. One scan over s.
void CollectCodes(const QString &s, TKeyList &found) {
  const std::bitset<kCodeSpace> &set = CodeKeys().set;
  found.clear();
  const QChar *p = s.constData();
  const qsizetype n = s.size();
  int run = 0; // ASCII capitals ending at p[i]
  for (qsizetype i = 0; i < n; ++i) {
    if (!IsAsciiUpperLetter(p[i])) {
      run = 0;
      continue;
    }
    if (++run >= 3) {
      const int key = CodeKey(p[i - 2], p[i - 1], p[i]);
      if (set.test(key))
        found.append(key);
    }
  }
}

// Removes every occurrence of each code, code by code in list order. A removal
// can join letters into a new code that a later code of the list then takes.
void RemoveCurrencyCodesInOrder(QString &s) {
  for (const QString &code : TAmountHelper::Currencies())
    s.remove(code);
}

// The same result as RemoveCurrencyCodesInOrder with far less work. Removing a
// code changes the text exactly when the code occurs in it, and a code occurs
// exactly when one of the text's runs of three capitals is that code. So the
// codes present are collected once, the list is walked comparing keys only,
// and they are collected again after each removal (which may join letters into
// a new code). When none is present the rest of the walk cannot change the
// text. Most cells (numbers, and words without a code) end at the first scan.
void RemoveCurrencyCodes(QString &s) {
  TKeyList found;
  CollectCodes(s, found);
  if (found.isEmpty())
    return;
  const QStringList &codes = TAmountHelper::Currencies();
  const std::vector<int> &ordered = CodeKeys().ordered;
  for (qsizetype i = 0; i < codes.size(); ++i) {
    const int key = ordered[static_cast<size_t>(i)];
    if (key >= 0 && !found.contains(key))
      continue;
    const qsizetype before = s.size();
    s.remove(codes.at(i));
    if (s.size() != before) {
      CollectCodes(s, found);
      if (found.isEmpty())
        return;
    }
  }
}

// Leading characters that may start a number; everything else before them is
// discarded when words are not kept.
inline bool IsNumberStart(QChar c) {
  const char16_t u = c.unicode();
  return u == '+' || u == ',' || u == '-' || u == '.' || (u >= '0' && u <= '9');
}

// Trailing characters that may end a number (the regional separator R too).
inline bool IsNumberEnd(QChar c, QChar r) {
  const char16_t u = c.unicode();
  return u == '-' || (u >= '0' && u <= '9') || u == 'E' || u == 'e' || c == r;
}

// Converts an optional sign, digits and at most one decimal separator r (at
// least one digit; "5." and ".5" are read as 5 and 0.5). Nothing else is
// allowed, not even spaces.
bool ParseDecimal(const QString &s, QChar r, double &v) {
  const qsizetype n = s.size();
  qsizetype i = 0;
  bool negative = false;
  if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
    negative = s[i] == QLatin1Char('-');
    ++i;
  }
  std::string buf;
  buf.reserve(static_cast<size_t>(n - i));
  bool digits = false, separator = false;
  for (; i < n; ++i) {
    const QChar c = s[i];
    if (IsDigit(c)) {
      buf.push_back(static_cast<char>(c.unicode()));
      digits = true;
    } else if (c == r && !separator) {
      buf.push_back('.');
      separator = true;
    } else {
      return false;
    }
  }
  if (!digits)
    return false;
  double value = 0;
  const auto [ptr, ec] =
      std::from_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || ptr != buf.data() + buf.size())
    return false;
  v = negative ? -value : value;
  return true;
}

// Converts a floating-point number in the regional notation with decimal
// separator r, exponent allowed: surrounding spaces, an optional sign, digits
// with at most one separator, then optionally "E" or "e", an optional sign and
// digits. A value too large for a double reads as infinity, one too small as 0.
bool ParseFloat(const QString &s, QChar r, double &v) {
  qsizetype i = 0, n = s.size();
  while (i < n && s[i] == QLatin1Char(' '))
    ++i;
  while (n > i && s[n - 1] == QLatin1Char(' '))
    --n;
  bool negative = false;
  if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
    negative = s[i] == QLatin1Char('-');
    ++i;
  }
  std::string buf;
  buf.reserve(static_cast<size_t>(n - i));
  // Decimal magnitude of the mantissa: digits before the point counted from
  // the first non-zero one, or minus the zeros after the point before it.
  long long magnitude = 0;
  bool digits = false, separator = false, nonZero = false;
  for (; i < n; ++i) {
    const QChar c = s[i];
    if (IsDigit(c)) {
      buf.push_back(static_cast<char>(c.unicode()));
      digits = true;
      if (!separator && (nonZero || c != QLatin1Char('0')))
        ++magnitude;
      else if (separator && !nonZero && c == QLatin1Char('0'))
        --magnitude;
      if (c != QLatin1Char('0'))
        nonZero = true;
    } else if (c == r && !separator) {
      buf.push_back('.');
      separator = true;
    } else {
      break;
    }
  }
  if (!digits)
    return false;
  long long exponent = 0;
  if (i < n && (s[i] == QLatin1Char('E') || s[i] == QLatin1Char('e'))) {
    buf.push_back('e');
    ++i;
    bool expNegative = false;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
      expNegative = s[i] == QLatin1Char('-');
      buf.push_back(static_cast<char>(s[i].unicode()));
      ++i;
    }
    bool expDigits = false;
    for (; i < n && IsDigit(s[i]); ++i) {
      buf.push_back(static_cast<char>(s[i].unicode()));
      expDigits = true;
      if (exponent < 1000000)
        exponent = exponent * 10 + (s[i].unicode() - '0');
    }
    if (!expDigits)
      return false;
    if (expNegative)
      exponent = -exponent;
  }
  if (i != n)
    return false;
  double value = 0;
  const auto [ptr, ec] =
      std::from_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range)
    value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  else if (ec != std::errc() || ptr != buf.data() + buf.size())
    return false;
  v = negative ? -value : value;
  return true;
}

// A comma before the last two characters is a decimal comma: the dots are
// thousands marks. The dots removed may have been among the last three
// characters, so the text is checked again before the point is written.
void DecimalCommaStep(QString &s) {
  if (s.size() > 2 && s[s.size() - 3] == QLatin1Char(',')) {
    s.remove(QLatin1Char('.'));
    if (s.size() >= 3)
      s[s.size() - 3] = QLatin1Char('.');
  }
}

// True when s holds only digits, ".", ",", spaces and minus signs, no two
// minus signs in a row.
bool IsPlainNumberText(const QString &s) {
  const QChar *p = s.constData();
  const qsizetype n = s.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = p[i].unicode();
    if (u == '-') {
      if (i > 0 && p[i - 1].unicode() == '-')
        return false;
    } else if (!((u >= '0' && u <= '9') || u == '.' || u == ',' || u == ' ')) {
      return false;
    }
  }
  return true;
}

// The amount texts of nearly every statement: an optional minus, digits, and
// then either nothing, a point followed by digits, or a comma followed by two
// digits, with blanks (characters 0 to 32) around. For these the clean-up
// and separator steps of TryConvertAmount come down to reading the digits
// with the point or comma as the decimal separator, as long as the forced
// separator is not "," and the regional one is "." or ",". Answers false when
// the text is not of that shape or those settings do not hold; the reading
// is the one ParseDecimal makes of the cleaned text.
bool TryPlainAmount(const QString &text, double &value) {
  if (!(BoundAmountState().ForcedDecimalSeparator.isEmpty() ||
        BoundAmountState().ForcedDecimalSeparator == QLatin1StringView(".")))
    return false;
  const QChar r = Regional().DecimalSeparator;
  if (r != QLatin1Char('.') && r != QLatin1Char(','))
    return false;
  const QChar *p = text.constData();
  qsizetype b = 0, e = text.size();
  while (b < e && p[b].unicode() <= 32)
    ++b;
  while (e > b && p[e - 1].unicode() <= 32)
    --e;
  constexpr qsizetype kLongest = 40;
  if (e - b > kLongest)
    return false;
  const bool negative = b < e && p[b] == QLatin1Char('-');
  if (negative)
    ++b;
  char buf[kLongest];
  qsizetype n = 0;
  qsizetype i = b;
  while (i < e && IsDigit(p[i]))
    buf[n++] = static_cast<char>(p[i++].unicode());
  if (n == 0)
    return false;
  if (i < e) {
    const char16_t separator = p[i].unicode();
    const qsizetype decimals = e - i - 1;
    if (!(separator == u'.' && decimals >= 1) && !(separator == u',' && decimals == 2))
      return false;
    buf[n++] = '.';
    for (++i; i < e; ++i) {
      if (!IsDigit(p[i]))
        return false;
      buf[n++] = static_cast<char>(p[i].unicode());
    }
  }
  double v = 0;
  const auto [ptr, ec] = std::from_chars(buf, buf + n, v, std::chars_format::fixed);
  if (ec != std::errc() || ptr != buf + n)
    return false;
  value = negative ? -v : v;
  return true;
}

} // namespace

namespace AmountDetail {

QString Cleanup(const QString &sAmount, bool fast) {
  // Trim, then upper-case the ASCII letters.
  QString s = Trim(sAmount);
  UpperAsciiInPlace(s);

  // A plain number (digits, ".", ",", spaces and single minus signs) holds
  // nothing that the marker steps below look for, and they add nothing to it,
  // so only the decimal-comma step applies.
  if (fast && IsPlainNumberText(s)) {
    DecimalCommaStep(s);
    return s;
  }

  // Parentheses make the value negative.
  if (s.contains(QLatin1Char('(')) && s.contains(QLatin1Char(')'))) {
    s.remove(s.indexOf(QLatin1Char(')')), 1);
    s.remove(s.indexOf(QLatin1Char('(')), 1);
    s.prepend(QLatin1Char('-'));
  }

  // Minus signs written as a macron or underscore before "$", or as the
  // Windows-1252 en dash read as a C1 control character.
  ReplaceAll(s, QStringLiteral(u"\u00AF$"), QLatin1StringView("-"));
  ReplaceAll(s, QStringLiteral("_$"), QLatin1StringView("-"));
  s.replace(QChar(0x0096), QLatin1Char('-'));

  // Double minus, plus, number sign, parentheses and "US$".
  s.remove(QLatin1StringView("--"));
  s.remove(QLatin1Char('+'));
  s.remove(QLatin1Char('#'));
  s.remove(QLatin1Char('('));
  s.remove(QLatin1Char(')'));
  s.remove(QLatin1StringView("US$"));

  // Currency codes.
  if (fast)
    RemoveCurrencyCodes(s);
  else
    RemoveCurrencyCodesInOrder(s);

  // Currency symbols (also the euro sign as mis-decoded UTF-8) and "POS".
  s.remove(QLatin1StringView("RD"));
  s.remove(QStringLiteral(u"\u00E2\u201A\u00AC"));
  s.remove(QLatin1Char('$'));
  s.remove(QChar(0x20AC));
  s.remove(QChar(0x00A3));
  s.remove(QChar(0x00A5));
  s.remove(QChar(0x00C2));
  s.remove(QChar(0x00A8));
  s.remove(QChar(0x00A4));
  s.remove(QLatin1StringView("POS"));

  // Debit markers become a minus.
  if (s.size() > 2 && s.endsWith(QLatin1StringView(" DR")))
    ReplaceAll(s, QStringLiteral(" DR"), QLatin1StringView("-"));
  if (s.size() > 1 && s.endsWith(QLatin1StringView("OD")))
    ReplaceAll(s, QStringLiteral("OD"), QLatin1StringView("-"));
  if (s.size() > 1 && s.endsWith(QLatin1StringView(" D")))
    ReplaceAll(s, QStringLiteral(" D"), QLatin1StringView("-"));
  if (s.endsWith(QLatin1Char('D'))) {
    s.chop(1);
    s.prepend(QLatin1Char('-'));
  }
  // A lone final "C" only goes away.
  if (s.endsWith(QLatin1Char('C')))
    s.chop(1);
  // Every "CR" marker makes the value negative.
  ReplaceFirst(s, QLatin1StringView(" CR"), QLatin1StringView("-"));
  ReplaceFirst(s, QLatin1StringView("CR "), QLatin1StringView("-"));
  if (s.size() > 1 && s.endsWith(QLatin1StringView("CR")))
    ReplaceFirst(s, QLatin1StringView("CR"), QLatin1StringView("-"));
  if (s.size() > 1 && s.endsWith(QLatin1StringView("DB")))
    ReplaceFirst(s, QLatin1StringView("DB"), QLatin1StringView("-"));

  // Stray letters, no-break spaces and apostrophes used as thousands marks.
  s.remove(QLatin1Char('R'));
  s.remove(QLatin1StringView("KT"));
  s.remove(QChar(0x00A0));
  s.remove(QLatin1Char('\''));

  DecimalCommaStep(s);
  return s;
}

} // namespace AmountDetail

QString TAmountHelper::AmountCleanup(const QString &sAmount) {
  return AmountDetail::Cleanup(sAmount, true);
}

double TAmountHelper::ConvertAmount(const QString &s) {
  double d = 0;
  TryConvertAmount(s, d, false);
  return d;
}

bool TAmountHelper::TryConvertAmount(const QString &sValue, double &d, bool keepalphas) {
  if (sValue.size() > MaxAmountTextLength)
    return false;
  // A blank text (empty cells) cleans up to nothing, which reads as no
  // amount whatever the separators.
  if (std::all_of(sValue.cbegin(), sValue.cend(), [](QChar c) { return c.unicode() <= 32; })) {
    d = 0;
    return false;
  }
  if (double value = 0; TryPlainAmount(sValue, value)) {
    if (!(value <= MaxAmount)) {
      d = 0;
      return false;
    }
    d = value;
    return true;
  }
  try {
    QString s = AmountCleanup(sValue);

    // A dotted date such as '12.03.20': a dot third from the end with another
    // dot before it and no comma after the first dot.
    if (s.size() >= 3 && s[s.size() - 3] == QLatin1Char('.')) {
      const qsizetype p = s.size() - 3;
      const qsizetype comma = s.indexOf(QLatin1Char(','));
      const qsizetype dot = s.indexOf(QLatin1Char('.'));
      if ((comma < 0 || comma < p) && dot < p)
        return false;
    }

    // A trailing minus moves to the front.
    if (s.size() >= 1 && s.size() <= 119 && s.endsWith(QLatin1Char('-'))) {
      s.chop(1);
      s.prepend(QLatin1Char('-'));
    }

    if (!keepalphas) {
      qsizetype i = 0;
      while (i < s.size() && !IsNumberStart(s[i]))
        ++i;
      if (i > 0)
        s.remove(0, i);
    }
    s = Trim(s);

    // Bring the text to "." as decimal point.
    if (BoundAmountState().ForcedDecimalSeparator == QLatin1StringView(",")) {
      s.remove(QLatin1Char('.'));
      s.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (BoundAmountState().ForcedDecimalSeparator == QLatin1StringView(".")) {
      s.remove(QLatin1Char(','));
    } else if (BoundAmountState().ForcedDecimalSeparator.isEmpty()) {
      const qsizetype n = s.size();
      const qsizetype e = s.indexOf(QLatin1Char('.')) + 1;
      const qsizetype f = s.indexOf(QLatin1Char(',')) + 1;
      const qsizetype g = s.indexOf(QLatin1Char(' ')) + 1;
      if (e > 0 && f > 0 && f < e) {
        // '1,234.56'
        s.remove(QLatin1Char(','));
      } else if (e > 0 && f > 0 && e < f) {
        // '1.234,56'
        s.remove(QLatin1Char('.'));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
      } else if (g > 0 && f > 0 && g < f) {
        // '1 234,56'
        s.remove(QLatin1Char(' '));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
      } else if (f > 0 && e == 0) {
        // Commas only: one, two or four characters after the first comma make
        // it a decimal comma; three keep it a thousands separator.
        if (n == f + 1 || n == f + 2 || n == f + 4)
          s.replace(QLatin1Char(','), QLatin1Char('.'));
      }
    }

    // Map to the regional decimal separator, read afresh at each call.
    const QChar r = Regional().DecimalSeparator;
    if (r != QLatin1Char(' '))
      s.remove(QLatin1Char(' '));
    if (r != QLatin1Char(','))
      s.remove(QLatin1Char(','));
    if (r != QLatin1Char('.')) {
      const qsizetype i = s.indexOf(QLatin1Char('.'));
      if (i >= 0)
        s[i] = r;
    }

    if (!keepalphas) {
      qsizetype n = s.size();
      while (n > 0 && !IsNumberEnd(s[n - 1], r))
        --n;
      s.truncate(n);
    }

    double value = 0;
    if (s.isEmpty() || (s.size() == 1 && s[0] == r) || s.contains(QLatin1Char('E')) ||
        s.contains(QLatin1Char('e')) || !ParseDecimal(s, r, value) || !(value <= MaxAmount)) {
      d = 0;
      return false;
    }
    d = value;
    return true;
  } catch (...) {
    d = 0;
    return false;
  }
}

bool TAmountHelper::isThisAmount(const QString &s) {
  if (s.isEmpty())
    return false;
  double scratch = 0;
  return TryConvertAmount(s, scratch, true);
}

bool TAmountHelper::isThisEAmount(const QString &s) {
  // Upper-casing only the ASCII letters, the copy holds "E" exactly when s
  // holds "E" or "e".
  if (!s.contains(QLatin1Char('E')) && !s.contains(QLatin1Char('e')))
    return false;
  try {
    double v = 0;
    if (!ParseFloat(s, Regional().DecimalSeparator, v))
      return false;
    return !(v <= MaxAmount);
  } catch (...) {
    return false;
  }
}

void TAmountHelper::SetDecimalSeparator(const QString &decimal) {
  BoundAmountState().ForcedDecimalSeparator = decimal;
}

TAmountState &BoundAmountState() {
  TAmountState *bound = BoundParts().Amounts;
  if (bound)
    return *bound;
  thread_local TAmountState unbound;
  return unbound;
}

QString TAmountHelper::PrepareAmountFormat(quint8 Decimals) {
  const QString half = QStringLiteral("0.") + QString(qMin<int>(Decimals, 13), QLatin1Char('0'));
  return half + QStringLiteral(";-") + half;
}

QString TAmountHelper::NormalizeAmountFormat(const QString &s) {
  if (s.contains(QLatin1Char(';')))
    return s;
  return s + QStringLiteral(";-") + s;
}

const QStringList &TAmountHelper::Currencies() {
  static const QStringList list = QString::fromLatin1(kCurrencyCodes).split(QLatin1Char(','));
  return list;
}

void TAmountHelper::FillCurrencies(QStringList &list) {
  list = Currencies();
}

const QStringList &TAmountHelper::ChoosableCurrencies() {
  static const QStringList list = [] {
    // Replaced by another code (BYN, MRU, STN, VES, ZMW, ZWL, old peso and
    // zloty) or by the euro (HRK, LTL, LVL); CUC is no longer issued.
    static const char *const kWithdrawn[] = {"BYR", "CUC", "HRK", "LTL", "LVL", "MRO",
                                             "MXP", "PLZ", "STD", "VEF", "ZMK", "ZWD"};
    QStringList out;
    for (const QString &code : Currencies()) {
      const bool withdrawn =
          std::any_of(std::begin(kWithdrawn), std::end(kWithdrawn),
                      [&code](const char *w) { return code == QLatin1String(w); });
      if (!withdrawn && !out.contains(code))
        out.append(code);
    }
    return out;
  }();
  return list;
}
