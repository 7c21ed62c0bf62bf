#include "recognition/DateHelper.h"

#include "infra/ConversionParts.h"
#include "recognition/DateState.h"

#include "infra/Regional.h"
#include "infra/StrUtils.h"
#include "recognition/MonthNames.h"

#include <QDate>
#include <QHash>
#include <QTime>

#include <array>
#include <ctime>

namespace {

// ---------------------------------------------------------------------------
// Unit state
// ---------------------------------------------------------------------------

const char16_t *const kOrderKeys[3] = {u"M/D/Y", u"D/M/Y", u"Y/M/D"};

// The calendar year of the clock. Reading the local date consults the time
// zone files, far too slow for every cell of a large statement, so the year
// is read again only once a minute.
int ClockYear() {
  thread_local std::time_t nextRead = 0;
  thread_local int year = 0;
  const std::time_t now = std::time(nullptr);
  if (year == 0 || now >= nextRead || now < nextRead - 60) {
    year = QDate::currentDate().year();
    nextRead = now + 60;
  }
  return year;
}

QString PreferredFromRegional() {
  // A year-first regional format starts with "m/d/y" instead.
  const QString fmt = Trim(Regional().ShortDateFormat);
  const char16_t first = fmt.isEmpty() ? u'\0' : fmt[0].unicode();
  if (first == u'd' || first == u'D')
    return QStringLiteral("d/m/y");
  return QStringLiteral("m/d/y");
}

void ResetState(TDateState &st) {
  st.CurrentYear = ClockYear();
  st.DefaultYear = st.CurrentYear;
  st.FixedCalendarYear = 0;
  st.Preferred = PreferredFromRegional();
  st.Confirmed = st.Preferred;
  st.Weights = {0, 0, 0};
  st.LastProved = -1;
  st.DotAsSeparator = true;
  st.DotConfirmed = false;
  st.SeparatorsBuilt = false;
}

TDateState &State() {
  return BoundDateState();
}

int OrderKeyIndex(const QString &s) {
  for (int i = 0; i < 3; ++i)
    if (s.compare(QStringView(kOrderKeys[i]), Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// Records the default order k ("m/d/y", "d/m/y", "y/m/d") as confirmed, as
// SetConfirmedDateFormat does with that format, without upper-casing it anew:
// the order keys are the upper-cased default formats, in the same order.
void ConfirmOrder(int k) {
  static const std::array<QString, 3> keys = {QString::fromUtf16(kOrderKeys[0]),
                                              QString::fromUtf16(kOrderKeys[1]),
                                              QString::fromUtf16(kOrderKeys[2])};
  TDateState &st = State();
  st.Confirmed = keys[k];
  ++st.Weights[k];
  st.LastProved = k;
}

// ---------------------------------------------------------------------------
// Text helpers
// ---------------------------------------------------------------------------

// Reads s as an optional sign followed by ASCII decimal digits, within the
// range of a 32-bit integer.
bool TryReadInt(QStringView s, int &value) {
  qsizetype i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  if (i >= s.size())
    return false;
  qint64 v = 0;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if (c < u'0' || c > u'9')
      return false;
    v = v * 10 + (c - u'0');
    if (v > 2147483648LL)
      return false;
  }
  if (negative)
    v = -v;
  if (v > 2147483647LL || v < -2147483648LL)
    return false;
  value = static_cast<int>(v);
  return true;
}

int ReadInt(QStringView s, int fallback) {
  int v = 0;
  return TryReadInt(s, v) ? v : fallback;
}

inline bool IsAsciiDigit(QChar c) {
  return c.unicode() >= u'0' && c.unicode() <= u'9';
}

inline bool IsAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// Upper-case ASCII letters present in a text, bit n for 'A' + n. The clean-up
// steps only remove or move letters, so the mask taken once stays a superset
// and lets letter patterns that cannot occur be passed over.
using TUpperMask = quint32;

TUpperMask UpperMask(QStringView s) {
  TUpperMask m = 0;
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
      m |= TUpperMask(1) << (u - u'A');
  }
  return m;
}

struct TPattern {
  QLatin1StringView Text;
  TUpperMask Needed;
};

template <size_t N> std::array<TPattern, N> Patterns(const std::array<const char *, N> &texts) {
  std::array<TPattern, N> out{};
  for (size_t i = 0; i < N; ++i) {
    out[i].Text = QLatin1StringView(texts[i]);
    out[i].Needed = UpperMask(QString(out[i].Text));
  }
  return out;
}

inline bool Possible(TUpperMask have, const TPattern &p) {
  return (have & p.Needed) == p.Needed;
}

void RemoveFirst(QString &t, QLatin1StringView pat) {
  const qsizetype at = t.indexOf(pat);
  if (at >= 0)
    t.remove(at, pat.size());
}

void ReplaceFirst(QString &t, QLatin1StringView pat, QLatin1StringView by) {
  const qsizetype at = t.indexOf(pat);
  if (at >= 0)
    t.replace(at, pat.size(), by);
}

void ReplaceAll(QString &t, QLatin1StringView pat, QLatin1StringView by) {
  if (t.contains(pat))
    t.replace(pat, by);
}

void ReplaceAllChar(QString &t, QChar c, QChar by) {
  if (t.contains(c))
    t.replace(c, by);
}

void RemoveAllChar(QString &t, QChar c) {
  if (t.contains(c))
    t.remove(c);
}

// Month tests of the clean-up steps: a whole English month word ("MAR",
// "MARCH", not "SEPT") after translation.
bool IsMonthName(const QString &s) {
  return IsMonthWord(s);
}

// A text shorter than three characters once trimmed names no month in any
// language: the month search answers 0 for it without reading the regional
// names, so it is not asked.
int LookUpMonth(const QString &s) {
  if (TrimView(s).size() < 3)
    return 0;
  return TDateHelper::LocateMonth(s);
}

// One run of the parser. The first run follows the rules as they are; a text
// that fails it and that met a month shortened by its ending ("SEPT", or
// "AUGU", what "AUGUST" keeps after the ordinal "ST" is removed) where spaces
// may separate the fields runs a second time with such words counting as
// months there, so that 'August 5 2020' and 'Sept 5 2020' are read while
// every text the first run accepts keeps its result.
struct TPass {
  bool Widen = false;           // second run: shortened months count
  bool WideWouldDiffer = false; // set by the first run
  int SixCharCode = -1;         // the first run's answer for the 6-character code
  int Confirmed = -1;           // the default order a success confirmed
  bool Nested = false;          // a conversion of part of the text was made
};

// A word of three letters or more that names a month by its beginning.
bool IsShortenedMonth(const QString &s) {
  if (s.size() < 3)
    return false;
  for (QChar c : s)
    if (!c.isLetter())
      return false;
  return LookUpMonth(s) > 0;
}

// The month test where spaces may separate the fields.
bool IsSpacedMonth(const QString &s, TPass &pass) {
  if (IsMonthWord(s))
    return true;
  if (!IsShortenedMonth(s))
    return false;
  pass.WideWouldDiffer = true;
  return pass.Widen;
}

// The positions of day, month and year in each default format.
struct TFieldOrder {
  int Day, Month, Year;
};

TFieldOrder FieldOrder(const QString &fmt) {
  TFieldOrder o{0, 1, 2};
  const QStringList letters = fmt.split(QLatin1Char('/'));
  for (int i = 0; i < letters.size() && i < 3; ++i) {
    const QString l = letters[i].toLower();
    if (l == QLatin1String("d"))
      o.Day = i;
    else if (l == QLatin1String("m"))
      o.Month = i;
    else if (l == QLatin1String("y"))
      o.Year = i;
  }
  return o;
}

const std::array<TFieldOrder, 3> &DefaultFieldOrders() {
  static const std::array<TFieldOrder, 3> orders = [] {
    std::array<TFieldOrder, 3> o{};
    const QStringList &formats = TDateHelper::GetDefaultDateFormats();
    for (int i = 0; i < 3; ++i)
      o[i] = FieldOrder(formats[i]);
    return o;
  }();
  return orders;
}

// Reads the three fields in one order. On success sets the date and the year
// as written (before a two-digit year is expanded).
bool TryFieldOrder(const std::array<QStringView, 3> &fields, const TFieldOrder &order,
                   int currentYear, QDate &date, int &yearAsWritten, int &dayOut) {
  const QStringView day = TrimView(fields[order.Day]);
  if (day.size() > 2)
    return false;
  const int d = ReadInt(day, 0);
  if (d < 1)
    return false;

  const QStringView year = TrimView(fields[order.Year]);
  if (year.isEmpty() || year.size() >= 5)
    return false;
  const int y = ReadInt(year, -1);
  if (y < 0 || y >= 9999)
    return false;
  const bool inWindow = y > 1901 || (y < 70 && y + 2000 < currentYear + 30) ||
                        (y >= 70 && y + 1900 < currentYear + 30);
  if (!inWindow)
    return false;
  int fullYear = y;
  if (y < 50)
    fullYear = 2000 + y;
  else if (y < 100)
    fullYear = 1900 + y;

  const QStringView month = TrimView(fields[order.Month]);
  if (month.isEmpty())
    return false;
  int m = 0;
  if (!TryReadInt(month, m))
    m = LookUpMonth(month.toString());
  if (m < 1)
    return false;

  if (QDate::isValid(fullYear, m, d)) {
    date = QDate(fullYear, m, d);
  } else if (d == 29 && m == 2) {
    // An accepted 29 February of a year without one is read as the last day
    // of that February, so that the row keeps a date of its own.
    date = QDate(fullYear, 2, 28);
  } else {
    return false;
  }
  yearAsWritten = y;
  dayOut = d;
  return true;
}

// A date written with a closing dot ('2021.03.14.', '2021. 03. 14.'): the dot
// after the last digit ends the date and is dropped. Only a text of three
// numeric fields, or of a day and a month ('14.03.', read with the year to
// use), loses it, so an amount such as '12.' keeps its dot.
void DropClosingDot(QString &t) {
  if (t.size() < 4 || t.back() != u'.' || !IsAsciiDigit(t[t.size() - 2]))
    return;
  const QStringView body = QStringView(t).chopped(1);
  // Day and month without a year ('14.03.'): two fields of one or two digits.
  const qsizetype dot = body.indexOf(u'.');
  if (dot >= 1 && dot <= 2 && body.size() - dot - 1 >= 1 && body.size() - dot - 1 <= 2) {
    bool digits = true;
    for (qsizetype i = 0; i < body.size(); ++i)
      digits = digits && (i == dot || IsAsciiDigit(body[i]));
    if (digits) {
      t.chop(1);
      return;
    }
  }
  if (t.size() < 6)
    return;
  for (QChar sep : {QLatin1Char('.'), QLatin1Char('/'), QLatin1Char('-')}) {
    if (body.count(sep) != 2)
      continue;
    bool numeric = true;
    for (QChar c : body)
      numeric = numeric && (IsAsciiDigit(c) || c == sep || c == u' ');
    if (numeric) {
      t.chop(1);
      return;
    }
  }
}

// A complete numeric date followed by text ('03/14/2021 AS OF 03/12/2021',
// '14.03.2021 CARD 1234'): the leading date is the cell's date and the text
// after it is dropped. The date must have three fields of digits joined by
// one separator ("/", "-" or "."), and the text after it must hold a letter.
void KeepLeadingDate(QString &t) {
  const qsizetype space = t.indexOf(QLatin1Char(' '));
  if (space < 5)
    return;
  const QStringView head = QStringView(t).left(space);
  QChar sep;
  int fields = 1;
  int digits = 0;
  for (QChar c : head) {
    if (IsAsciiDigit(c)) {
      if (++digits > 4)
        return;
      continue;
    }
    if (c != u'/' && c != u'-' && c != u'.')
      return;
    if (digits == 0 || (!sep.isNull() && c != sep))
      return;
    sep = c;
    ++fields;
    digits = 0;
  }
  if (fields != 3 || digits == 0)
    return;
  bool letter = false;
  for (QChar c : QStringView(t).mid(space + 1))
    letter = letter || c.isLetter();
  if (letter)
    t.truncate(space);
}

// Whether a date of this year (as written) may prove a day-month order. A
// two-digit year proves it whatever its age: a statement's own dates are its
// best evidence of their order. A four-digit year must be past 2000.
bool ConfirmsByYear(int yearAsWritten) {
  return yearAsWritten > 2000 || yearAsWritten < 100;
}

} // namespace

// ---------------------------------------------------------------------------
// Conversion
// ---------------------------------------------------------------------------

namespace {

// The stages of one conversion pass, in the order ConvertPass runs them.
// Each works on the upper-cased text; the letters mask is the one taken of
// that text before the clean-up. A stage answering false has found that the
// text is no date.

// Balance lines are never dates.
bool IsBalanceLine(const QString &t, TUpperMask letters) {
  static const auto kBalance = Patterns<1>({"BALANCE"});
  return Possible(letters, kBalance[0]) && t.contains(kBalance[0].Text);
}

// A time of day at the end ("... 10:30", "...T10:30:00") is cut off with
// everything after it.
void CutTimeOfDay(QString &t) {
  const qsizetype colon = t.indexOf(QLatin1Char(':'));
  if (colon < 0)
    return;
  qsizetype c = -1; // position of the last space or "T" before the colon
  for (qsizetype i = colon - 1; i >= 0; --i) {
    if (t[i] == u' ' || t[i] == u'T') {
      c = i;
      break;
    }
  }
  if (colon - c <= 3)
    t.truncate(c < 0 ? 0 : c);
}

// A date whose fields are joined by colons, year first ('2012:03:01',
// '2012:03:01 10:30'): four digits, two, two, then the end or a space or
// "T". Its colons become dashes, so that the time-of-day steps after it
// leave it alone; a time such as '10:30:00' has no four-digit first field.
void ColonDateToDashes(QString &t) {
  if (t.size() < 10 || t[4] != u':' || t[7] != u':')
    return;
  for (const qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!IsAsciiDigit(t[i]))
      return;
  if (t.size() > 10 && t[10] != u' ' && t[10] != u'T')
    return;
  t[4] = QLatin1Char('-');
  t[7] = QLatin1Char('-');
}

// A short text with a comma before two last digits ("12,50") is an amount.
bool IsShortAmount(const QString &t) {
  if (t.size() > 5)
    return false;
  const qsizetype comma = t.indexOf(QLatin1Char(','));
  return comma >= 0 && comma + 1 == t.size() - 2;
}

// A zone note in brackets ("... (UTC+01:00)") ends the text at its first
// space.
void CutZoneNote(QString &t, TUpperMask letters) {
  static const auto kUtc = Patterns<1>({"UTC"});
  if (!Possible(letters, kUtc[0]))
    return;
  const qsizetype space = t.indexOf(QLatin1Char(' '));
  const qsizetype paren = t.indexOf(QLatin1Char('('));
  const qsizetype utc = t.indexOf(kUtc[0].Text);
  if (space >= 0 && paren > space && utc > paren)
    t.truncate(space);
}

void RemoveWeekdays(QString &t, TUpperMask letters) {
  static const auto kWeekdays =
      Patterns<14>({"MONDAY", "MON", "TUESDAY", "TUE", "WEDNESDAY", "WED", "THURSDAY", "THU",
                    "FRIDAY", "FRI", "SATURDAY", "SAT", "SUNDAY", "SUN"});
  if (letters == 0)
    return;
  for (const TPattern &p : kWeekdays)
    if (Possible(letters, p))
      RemoveFirst(t, p.Text);
}

// An embedded time hh:mm:ss becomes one space.
void RemoveEmbeddedTime(QString &t) {
  const qsizetype colon = t.indexOf(QLatin1Char(':'));
  if (colon < 2 || t.indexOf(QLatin1Char(':'), colon + 1) != colon + 3)
    return;
  const QStringView v(t);
  if (ReadInt(v.mid(colon - 2, 2), -1) >= 0 && ReadInt(v.mid(colon + 1, 2), -1) >= 0 &&
      ReadInt(v.mid(colon + 4, 2), -1) >= 0)
    t.replace(colon - 2, 8, QLatin1String(" "));
}

// North American time-zone names become a space.
void RemoveTimeZones(QString &t, TUpperMask letters) {
  static const auto kZones =
      Patterns<17>({"AST", "EST", "EDT", "CST", "CDT", "MST", "MDT", "PST", "PDT", "AKST", "AKDT",
                    "HST", "HAST", "HADT", "SST", "SDT", "CHST"});
  if (letters == 0)
    return;
  for (const TPattern &p : kZones)
    if (Possible(letters, p))
      ReplaceFirst(t, p.Text, QLatin1StringView(" "));
}

// Number signs go; dashes (with or without spaces around) become slashes.
void DashesToSlashes(QString &t) {
  RemoveAllChar(t, QLatin1Char('#'));
  if (t.contains(QLatin1Char('-'))) {
    ReplaceAll(t, QLatin1StringView(" - "), QLatin1StringView("/"));
    ReplaceAllChar(t, QLatin1Char('-'), QLatin1Char('/'));
  }
  ReplaceFirst(t, QLatin1StringView("/ "), QLatin1StringView("/"));
}

// Ordinal endings ("5TH", "1ST") and filler words ("DE", a stray "THU")
// go; "DE C" is read as "DEC".
void RemoveOrdinalsAndFillers(QString &t, TUpperMask letters) {
  static const auto kFillers =
      Patterns<9>({"ST", "DE C", "DE ", "ND", "RD", "THURSDAY", "THUR", "THU", "TH"});
  if (letters == 0)
    return;
  if (Possible(letters, kFillers[0]))
    RemoveFirst(t, kFillers[0].Text);
  if (Possible(letters, kFillers[1]))
    ReplaceAll(t, kFillers[1].Text, QLatin1StringView("DEC"));
  for (size_t i = 2; i < kFillers.size(); ++i)
    if (Possible(letters, kFillers[i]))
      RemoveFirst(t, kFillers[i].Text);
}

// Apostrophes ('20 for 2020) separate the fields.
void ApostrophesToSlashes(QString &t) {
  if (!t.contains(QLatin1Char('\'')))
    return;
  ReplaceFirst(t, QLatin1StringView("' "), QLatin1StringView("/"));
  ReplaceFirst(t, QLatin1StringView("'"), QLatin1StringView("/"));
  ReplaceFirst(t, QLatin1StringView("'"), QLatin1StringView("/"));
}

// Stray characters: the lead byte of a mis-decoded no-break space, the
// no-break space itself, asterisks, and a space after a comma.
void RemoveStrayCharacters(QString &t) {
  RemoveAllChar(t, QChar(0x00C2));
  RemoveAllChar(t, QChar(0x00A0));
  RemoveAllChar(t, QLatin1Char('*'));
  ReplaceAll(t, QLatin1StringView(", "), QLatin1StringView(","));
}

// A six-character code whose first five characters are a date keeps those
// five. The second pass reuses the first pass's answer, so that a date
// confirmed by the inner conversion is counted once.
void CutSixCharacterCode(QString &t, TPass &pass) {
  if (t.size() != 6 || !IsAsciiLetter(t[5]) || !IsAsciiDigit(t[4]))
    return;
  if (pass.SixCharCode < 0) {
    pass.SixCharCode = TDateHelper::IsDate(t.left(5)) ? 1 : 0;
    pass.Nested = true;
  }
  if (pass.SixCharCode == 1)
    t.truncate(5);
}

// Dots separate the fields when what stands before the first one is a month
// name, or a number below 13 where dots are date separators, and what
// follows is no number of 32 or more: ". " ('5. Mai 2020') in a text without
// slashes or commas, then "."; a dot after a month name always does.
void DotsToSlashes(QString &t) {
  using H = TDateHelper;
  const bool hasSlash = t.contains(QLatin1Char('/'));
  const bool hasComma = t.contains(QLatin1Char(','));
  {
    const qsizetype at = t.indexOf(QLatin1StringView(". "));
    if (at >= 1 && !hasSlash && !hasComma) {
      const QString p = t.left(at);
      const bool first = IsMonthName(p) || (ReadInt(p, 99) < 13 && H::IsDotConsideredAsSeparator());
      if (first && !(ReadInt(Trim(t.mid(at + 2)), 0) >= 32))
        t.replace(QLatin1StringView(". "), QLatin1StringView("/"));
    }
  }
  {
    const qsizetype at = t.indexOf(QLatin1Char('.'));
    if (at >= 1 && !t.contains(QLatin1Char('/')) && !t.contains(QLatin1Char(','))) {
      const QString p = t.left(at);
      const bool first = IsMonthName(p) || (ReadInt(p, 99) < 13 && H::IsDotConsideredAsSeparator());
      if (first && !(ReadInt(Trim(t.mid(at + 1)), 0) >= 32))
        ReplaceAllChar(t, QLatin1Char('.'), QLatin1Char('/'));
    }
  }
  {
    const qsizetype at = t.indexOf(QLatin1Char('.'));
    if (at >= 1 && IsMonthName(t.left(at)))
      ReplaceAllChar(t, QLatin1Char('.'), QLatin1Char('/'));
  }
}

// Spaces separate the fields when the words around the first space read as
// day, month and year: a month or small number after it (in a text without
// slashes or commas), a month or small number before it with a number at the
// end, or a month next to a day on either side.
void SpacesToSlashes(QString &t, TPass &pass) {
  {
    const qsizetype sp = t.indexOf(QLatin1Char(' '));
    if (sp >= 1 && !t.contains(QLatin1Char('/')) && !t.contains(QLatin1Char(','))) {
      const QString p = t.left(sp);
      const QString r = t.mid(sp + 1);
      if ((IsSpacedMonth(r, pass) || ReadInt(r, 99) < 13) &&
          (r.indexOf(QLatin1Char(' ')) >= 1 || ReadInt(p, 99) < 32))
        ReplaceAllChar(t, QLatin1Char(' '), QLatin1Char('/'));
    }
  }
  {
    const qsizetype sp = t.indexOf(QLatin1Char(' '));
    if (sp >= 1) {
      const QString p = t.left(sp);
      const QString r = t.mid(sp + 1);
      const qsizetype rsp = r.indexOf(QLatin1Char(' '));
      if ((IsSpacedMonth(p, pass) || ReadInt(p, 99) < 13) && rsp >= 0 &&
          ReadInt(QStringView(r).mid(rsp + 1), 0) > 0)
        ReplaceAllChar(t, QLatin1Char(' '), QLatin1Char('/'));
    }
  }
  {
    const qsizetype sp = t.indexOf(QLatin1Char(' '));
    if (sp >= 1) {
      const QString p = t.left(sp);
      const QString r = t.mid(sp + 1);
      if (((IsSpacedMonth(p, pass) || ReadInt(p, 99) < 13) && ReadInt(r, 99) < 32) ||
          ((IsSpacedMonth(r, pass) || ReadInt(r, 99) < 13) && ReadInt(p, 99) < 32))
        ReplaceAllChar(t, QLatin1Char(' '), QLatin1Char('/'));
    }
  }
}

// Two big numbers ('12345 67890') are no date.
bool AreTwoBigNumbers(const QString &t, int calendarYear) {
  const qsizetype sp = t.indexOf(QLatin1Char(' '));
  if (sp < 1)
    return false;
  const QStringView v(t);
  return ReadInt(v.left(sp), 0) > calendarYear + 100 ||
         ReadInt(v.mid(sp + 1), 0) > calendarYear + 100;
}

// A month written twice ("MAR12/MAR/2020"-like codes) keeps the first part.
void CutRepeatedMonth(QString &t) {
  const qsizetype slash = t.indexOf(QLatin1Char('/'));
  if (slash >= 4 && slash <= 6 && t.size() >= slash + 4 &&
      QStringView(t).left(3) == QStringView(t).mid(slash + 1, 3) && IsMonthName(t.left(3)))
    t.truncate(slash);
}

// A date has a digit 1-9; a currency sign or plus before the first such
// digit makes an amount.
bool HasDateDigit(const QString &t) {
  for (QChar c : t) {
    const char16_t u = c.unicode();
    if (u >= u'1' && u <= u'9')
      return true;
    if (u == u'$' || u == u'+' || u == 0x0080 || u == 0x00A3 || u == 0x00A4 || u == 0x00A5)
      return false;
  }
  return false;
}

// A "/" between digits and letters ('12MAR2020' -> '12/MAR/2020').
void SlashesBetweenDigitsAndLetters(QString &t) {
  auto kind = [](QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
      return 0;
    if (u == u' ' || u == u',' || u == u'-' || u == u'.' || u == u'/')
      return 1;
    return 2;
  };
  auto boundary = [&](qsizetype i) {
    const int a = kind(t[i]);
    const int b = kind(t[i + 1]);
    return (a == 0 && b == 2) || (a == 2 && b == 0);
  };
  bool needed = false;
  for (qsizetype i = 0; i + 1 < t.size() && !needed; ++i)
    needed = boundary(i);
  if (!needed)
    return;
  QString out;
  out.reserve(t.size() + 4);
  for (qsizetype i = 0; i < t.size(); ++i) {
    out.append(t[i]);
    if (i + 1 < t.size() && boundary(i))
      out.append(QLatin1Char('/'));
  }
  t = out;
}

// Dots left over: no date where dots are no date separators; otherwise a
// dot after a month name, and dots from the third character on, become
// slashes.
bool LeftoverDotsToSlashes(QString &t) {
  if (!t.contains(QLatin1Char('.')))
    return true;
  if (!TDateHelper::IsDotConsideredAsSeparator())
    return false;
  const qsizetype at = t.indexOf(QLatin1Char('.'));
  if (LookUpMonth(t.left(at)) > 0)
    t[at] = QLatin1Char('/');
  if (t.indexOf(QLatin1Char('.')) == 2)
    ReplaceAllChar(t, QLatin1Char('.'), QLatin1Char('/'));
  return true;
}

// Commas and the regional date separators become slashes, and a compact ISO
// date 'yyyymmdd' is split.
void UnifySeparators(QString &t) {
  ReplaceAll(t, QLatin1StringView(", "), QLatin1StringView("/"));
  ReplaceAllChar(t, QLatin1Char(','), QLatin1Char('/'));
  for (const QString &sep : TDateHelper::GetDateSeparators())
    if (sep != QLatin1String("/") && t.contains(sep))
      t.replace(sep, QLatin1String("/"));
  if (t.size() == 8 && !t.contains(QLatin1Char('/')) && ReadInt(QStringView(t).left(4), -1) > 1900)
    t = t.left(4) + QLatin1Char('/') + t.mid(4, 2) + QLatin1Char('/') + t.mid(6, 2);
}

// The three fields: two or three parts between slashes (two take the year
// to use, which must be set), or six or eight digits cut by position (eight
// as yyyymmdd when the format starts with the year).
bool SplitFields(const QString &t, int yearToUse, const QString &fmt,
                 std::array<QStringView, 3> &fields, QString &appendedYear) {
  const QStringView v(t);
  const qsizetype count = t.isEmpty() ? 0 : t.count(QLatin1Char('/')) + 1;
  if (count == 2 || count == 3) {
    const qsizetype s1 = t.indexOf(QLatin1Char('/'));
    fields[0] = v.left(s1);
    if (count == 2) {
      if (yearToUse < 1)
        return false;
      appendedYear = QString::number(yearToUse);
      fields[1] = v.mid(s1 + 1);
      fields[2] = appendedYear;
    } else {
      const qsizetype s2 = t.indexOf(QLatin1Char('/'), s1 + 1);
      fields[1] = v.mid(s1 + 1, s2 - s1 - 1);
      fields[2] = v.mid(s2 + 1);
    }
    return true;
  }
  if (t.size() == 6) {
    fields = {v.mid(0, 2), v.mid(2, 2), v.mid(4, 2)};
    return true;
  }
  if (t.size() == 8) {
    if (!fmt.isEmpty() && fmt[0] == u'Y')
      fields = {v.mid(0, 4), v.mid(4, 2), v.mid(6, 2)};
    else
      fields = {v.mid(0, 2), v.mid(2, 2), v.mid(4, 4)};
    return true;
  }
  return false;
}

// A date read confirms its order when it is unambiguous (day 13 to 31), not
// bare digits, and of a year that may prove an order (a text without "/",
// "." or "-" needs a four-digit year).
bool ConfirmsOrder(int day, int yearAsWritten, const QString &original, const QString &cleaned,
                   int calendarYear) {
  int plain = 0;
  bool confirm = day >= 13 && day <= 31 && !TryReadInt(cleaned, plain);
  if (confirm && !original.contains(QLatin1Char('/')) && !original.contains(QLatin1Char('.')) &&
      !original.contains(QLatin1Char('-')))
    confirm = yearAsWritten > 2000 && yearAsWritten < calendarYear + 100;
  if (confirm)
    confirm = ConfirmsByYear(yearAsWritten);
  return confirm;
}

// Reads the fields in the default orders, starting with the requested
// format's. The first that gives a date sets aDate to that day at 13:00 and,
// when the date confirms its order, records the order as confirmed.
bool ReadInFieldOrders(const std::array<QStringView, 3> &fields, const QString &fmt,
                       const QString &original, const QString &cleaned, int calendarYear,
                       TPass &pass, TDateTime &aDate) {
  using H = TDateHelper;
  const QStringList &formats = H::GetDefaultDateFormats();
  int start = 0;
  for (int i = 0; i < formats.size(); ++i)
    if (formats[i].compare(fmt, Qt::CaseInsensitive) == 0) {
      start = i;
      break;
    }
  const std::array<TFieldOrder, 3> &orders = DefaultFieldOrders();
  for (int k = 0; k < 3; ++k) {
    const int f = (start + k) % 3;
    QDate date;
    int yearAsWritten = 0;
    int day = 0;
    if (!TryFieldOrder(fields, orders[f], State().CurrentYear, date, yearAsWritten, day))
      continue;
    aDate = EncodeDate(date, QTime(13, 0));
    if (ConfirmsOrder(day, yearAsWritten, original, cleaned, calendarYear)) {
      ConfirmOrder(f);
      pass.Confirmed = f;
    }
    return true;
  }
  aDate = 0;
  return false;
}

// One run of the parser over s: the text is cleaned up stage by stage into
// "field/field/field" and read in the default field orders.
bool ConvertPass(const QString &s, TDateTime &aDate, const QString &aDateFormat, int YearToUse,
                 TPass &pass) {
  using H = TDateHelper;
  TDateState &st = State();
  aDate = 0;
  QString t = s.toUpper();
  MonthWordsToEnglish(t);
  const TUpperMask letters = UpperMask(t);
  if (IsBalanceLine(t, letters))
    return false;

  const int yearToUse = YearToUse == 0 ? st.DefaultYear : YearToUse;
  const QString fmt = aDateFormat.isEmpty() ? st.Preferred : aDateFormat;
  const int calendarYear = H::CalendarYear();

  ColonDateToDashes(t);
  CutTimeOfDay(t);
  if (IsShortAmount(t))
    return false;
  CutZoneNote(t, letters);
  RemoveWeekdays(t, letters);
  t = Trim(t);
  DropClosingDot(t);
  KeepLeadingDate(t);
  RemoveEmbeddedTime(t);
  RemoveTimeZones(t, letters);
  DashesToSlashes(t);
  RemoveOrdinalsAndFillers(t, letters);
  ApostrophesToSlashes(t);
  RemoveStrayCharacters(t);
  CutSixCharacterCode(t, pass);
  DotsToSlashes(t);
  SpacesToSlashes(t, pass);
  if (AreTwoBigNumbers(t, calendarYear))
    return false;
  // Spaces left now separate nothing.
  RemoveAllChar(t, QLatin1Char(' '));
  CutRepeatedMonth(t);
  if (!HasDateDigit(t))
    return false;
  t = H::MonthToEnglish(t);
  SlashesBetweenDigitsAndLetters(t);
  if (!LeftoverDotsToSlashes(t))
    return false;
  UnifySeparators(t);

  std::array<QStringView, 3> fields;
  QString appendedYear;
  if (!SplitFields(t, yearToUse, fmt, fields, appendedYear))
    return false;
  return ReadInFieldOrders(fields, fmt, s, t, calendarYear, pass, aDate);
}

} // namespace

namespace {

bool ConvertBothPasses(const QString &s, TDateTime &aDate, const QString &aDateFormat,
                       int YearToUse, TPass &pass) {
  if (ConvertPass(s, aDate, aDateFormat, YearToUse, pass))
    return true;
  if (!pass.WideWouldDiffer)
    return false;
  pass.Widen = true;
  pass.Confirmed = -1;
  return ConvertPass(s, aDate, aDateFormat, YearToUse, pass);
}

// Answers of the conversion for short ASCII texts (the date cells of nearly
// every statement, and the words description clean-up asks about). Unless a
// conversion converted a part of the text (with effects of its own) or read
// shortened month names in a second run, its answer depends only on the text
// and on the values kept in TMemoState: the word lists it uses are fixed, and
// the month search answers from the text and the regional month names alone.
// A remembered answer repeats the confirmation of the order it made, so the
// order statistics come out as if the text were converted again.
struct TMemoState {
  QString Format;
  int YearToUse = 0;
  int CurrentYear = 0;
  int CalendarYear = 0;
  bool Dot = false;
  QChar RegionalSeparator;
  // Copies share the regional lists' data, so that comparing them is
  // comparing two pointers until the regional names change.
  QStringList ShortMonths;
  QStringList LongMonths;
  bool Matches(const QString &format, int yearToUse, int currentYear, int calendarYear, bool dot,
               const TRegionalSettings &regional) const {
    return YearToUse == yearToUse && CurrentYear == currentYear && CalendarYear == calendarYear &&
           Dot == dot && RegionalSeparator == regional.DateSeparator && Format == format &&
           ShortMonths == regional.ShortMonthNames && LongMonths == regional.LongMonthNames;
  }
};

struct TMemoAnswer {
  bool Ok = false;
  TDateTime Date = 0;
  int Confirmed = -1;
};

struct TConversionMemo {
  TMemoState State;
  QHash<QString, TMemoAnswer> Answers;
  // The text last answered from or put into Answers, with its answer: the
  // date cells of a statement repeat row after row, and comparing with the
  // last one is cheaper than hashing.
  QString LastText;
  TMemoAnswer LastAnswer;
  bool HasLast = false;

  void Clear() {
    Answers.clear();
    HasLast = false;
  }
  void NoteLast(const QString &text, const TMemoAnswer &answer) {
    LastText = text;
    LastAnswer = answer;
    HasLast = true;
  }
};

// One table of answers for each of the last few states asked under: the
// row loop and the cell tests around it ask with different orders, and a
// single table would be emptied at every change between them. The table
// unused longest makes way for a new state.
constexpr int kMemoStates = 4;

struct TConversionMemos {
  std::array<TConversionMemo, kMemoStates> Tables;
  std::array<quint64, kMemoStates> LastUse{};
  std::array<bool, kMemoStates> InUse{};
  quint64 Uses = 0;
  int Current = 0;
};

TConversionMemo &Memo(const QString &format, int yearToUse, int currentYear, int calendarYear,
                      bool dot, const TRegionalSettings &regional) {
  // Each thread keeps its own tables: an answer depends only on the text and
  // the state it is kept under, never on the thread that found it.
  thread_local TConversionMemos memos;
  const auto matches = [&](int i) {
    return memos.InUse[i] && memos.Tables[i].State.Matches(format, yearToUse, currentYear,
                                                           calendarYear, dot, regional);
  };
  // Equal regional lists that no longer share their data (assigned anew)
  // are shared again, so that the next comparisons stay cheap.
  const auto share = [&](int i) -> TConversionMemo & {
    TMemoState &state = memos.Tables[i].State;
    if (state.ShortMonths.constData() != regional.ShortMonthNames.constData())
      state.ShortMonths = regional.ShortMonthNames;
    if (state.LongMonths.constData() != regional.LongMonthNames.constData())
      state.LongMonths = regional.LongMonthNames;
    return memos.Tables[i];
  };
  // Most calls ask under the state of the call before.
  if (matches(memos.Current))
    return share(memos.Current);
  int slot = -1;
  for (int i = 0; i < kMemoStates && slot < 0; ++i)
    if (matches(i))
      slot = i;
  if (slot < 0) {
    slot = 0;
    for (int i = 1; i < kMemoStates; ++i)
      if (memos.LastUse[i] < memos.LastUse[slot])
        slot = i;
    TConversionMemo &memo = memos.Tables[slot];
    memo.Clear();
    memo.State = {format,
                  yearToUse,
                  currentYear,
                  calendarYear,
                  dot,
                  regional.DateSeparator,
                  regional.ShortMonthNames,
                  regional.LongMonthNames};
    memos.InUse[slot] = true;
  }
  // The table last used stays in use until another state is asked for, so
  // recording its use once, when it becomes current, keeps the order right.
  memos.LastUse[slot] = ++memos.Uses;
  memos.Current = slot;
  return share(slot);
}

constexpr qsizetype kLongestMemorable = 40;
constexpr qsizetype kMemoCapacity = 4096;

bool Memorable(const QString &s) {
  if (s.size() > kLongestMemorable)
    return false;
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (u >= 128)
      return false;
  }
  return true;
}

// A remembered answer given again, with the confirmation it made.
bool Repeat(const TMemoAnswer &answer, TDateTime &aDate) {
  aDate = answer.Date;
  if (answer.Confirmed >= 0)
    ConfirmOrder(answer.Confirmed);
  return answer.Ok;
}

} // namespace

bool TDateHelper::ConvertDate(const QString &s, TDateTime &aDate, const QString &aDateFormat,
                              int YearToUse) {
  if (!Memorable(s))
    return ConvertDateUncached(s, aDate, aDateFormat, YearToUse);
  const TDateState &st = State();
  const QString &format = aDateFormat.isEmpty() ? st.Preferred : aDateFormat;
  const int yearToUse = YearToUse == 0 ? st.DefaultYear : YearToUse;
  const int calendarYear = CalendarYear();
  const bool dot = IsDotConsideredAsSeparator();
  TConversionMemo &memo = Memo(format, yearToUse, st.CurrentYear, calendarYear, dot, Regional());
  if (memo.HasLast && memo.LastText == s)
    return Repeat(memo.LastAnswer, aDate);
  const auto it = memo.Answers.constFind(s);
  if (it != memo.Answers.constEnd()) {
    const TMemoAnswer answer = *it;
    memo.NoteLast(s, answer);
    return Repeat(answer, aDate);
  }
  TPass pass;
  TMemoAnswer answer;
  answer.Ok = ConvertBothPasses(s, aDate, aDateFormat, YearToUse, pass);
  // A conversion of part of the text may have asked under another state, so
  // the answer is not kept, and the table in hand is still this state's.
  if (pass.Nested || pass.Widen)
    return answer.Ok;
  answer.Date = aDate;
  answer.Confirmed = pass.Confirmed;
  if (memo.Answers.size() >= kMemoCapacity)
    memo.Clear();
  memo.Answers.insert(s, answer);
  memo.NoteLast(s, answer);
  return answer.Ok;
}

bool TDateHelper::ConvertDateUncached(const QString &s, TDateTime &aDate,
                                      const QString &aDateFormat, int YearToUse) {
  TPass pass;
  return ConvertBothPasses(s, aDate, aDateFormat, YearToUse, pass);
}

bool TDateHelper::ConvertDate(const QString &s, TDateTime &aDate, int YearToUse) {
  return ConvertDate(s, aDate, GetCurrentDateFormat(), YearToUse);
}

bool TDateHelper::IsDate(const QString &s) {
  TDateTime scratch = 0;
  return ConvertDate(s, scratch, 0);
}

bool TDateHelper::MayBeDate(QStringView s) {
  // Every clean-up stage before the fields are read only removes characters
  // or writes separators and month words, and a text left without such a
  // digit is turned away before its fields are read; a part of the text
  // converted on its own has none either.
  for (QChar c : s)
    if (c.unicode() >= u'1' && c.unicode() <= u'9')
      return true;
  return false;
}

// ---------------------------------------------------------------------------
// Formats and the order state
// ---------------------------------------------------------------------------

const QStringList &TDateHelper::GetDefaultDateFormats() {
  static const QStringList formats = QStringLiteral("m/d/y,d/m/y,y/m/d").split(QLatin1Char(','));
  return formats;
}

const QStringList &TDateHelper::GetDateSeparators() {
  TDateState &st = State();
  const QChar regional = Regional().DateSeparator;
  const bool dot = IsDotConsideredAsSeparator();
  if (!st.SeparatorsBuilt || st.SeparatorsRegional != regional || st.SeparatorsDot != dot) {
    QStringList list;
    list.append(QString(regional));
    const char *const others[] = {"/", "-", ".", "'"};
    for (const char *o : others) {
      const QString sep = QString::fromLatin1(o);
      if (sep == QLatin1String(".") && !dot)
        continue;
      if (!list.contains(sep))
        list.append(sep);
    }
    st.Separators = list;
    st.SeparatorsRegional = regional;
    st.SeparatorsDot = dot;
    st.SeparatorsBuilt = true;
  }
  return st.Separators;
}

int TDateHelper::GetDateFormatIndex(const QString &aShortDateFormat) {
  const QString f = aShortDateFormat.isEmpty() ? Trim(State().Preferred) : aShortDateFormat;
  if (f.isEmpty())
    return -1;
  const QStringList &formats = GetDefaultDateFormats();
  const QChar first = f[0].toLower();
  for (int i = 0; i < formats.size(); ++i)
    if (!formats[i].isEmpty() && formats[i][0] == first)
      return i;
  return -1;
}

QString TDateHelper::GetDateFormatByIndex(int i) {
  return GetDateFormatByIndex(i, GetDefaultDateFormats());
}

QString TDateHelper::GetDateFormatByIndex(int i, const QStringList &list) {
  if (i < 0)
    i = 0;
  if (i >= list.size())
    return QString();
  return list[i];
}

QString TDateHelper::GetCurrentDateFormat() {
  return GetDateFormatByIndex(GetDateFormatIndex(State().Preferred));
}

void TDateHelper::SetPreferredDateFormat(const QString &s) {
  TDateState &st = State();
  if (!s.isEmpty()) {
    const int i = GetDateFormatIndex(s);
    st.Preferred = i < 0 ? GetDefaultDateFormats()[0] : GetDefaultDateFormats()[i];
  }
  st.Confirmed = st.Preferred;
  st.Weights = {0, 0, 0};
}

QString TDateHelper::PreferredDateFormat() {
  return State().Preferred;
}

QString TDateHelper::ConfirmedDateFormat() {
  return State().Confirmed;
}

void TDateHelper::SetConfirmedDateFormat(const QString &s) {
  TDateState &st = State();
  st.Confirmed = AsciiUpper(s);
  const int k = OrderKeyIndex(st.Confirmed);
  if (k >= 0 && st.Confirmed == QStringView(kOrderKeys[k]))
    ++st.Weights[k];
}

void TDateHelper::SetConfirmedAsPreferredDateFormat() {
  TDateState &st = State();
  st.Preferred = st.Confirmed;
  int best = 0;
  for (int k = 0; k < 3; ++k) {
    if (st.Weights[k] > best) {
      best = st.Weights[k];
      st.Preferred = QString::fromUtf16(kOrderKeys[k]);
      st.Confirmed = st.Preferred;
    }
  }
}

bool TDateHelper::RescanNeeded() {
  const TDateState &st = State();
  return GetDateFormatIndex(st.Preferred) != GetDateFormatIndex(st.Confirmed);
}

void TDateHelper::ResetDateFormatWeights() {
  State().Weights = {0, 0, 0};
}

int TDateHelper::DateFormatWeight(const QString &order) {
  const int k = OrderKeyIndex(order);
  return k < 0 ? 0 : State().Weights[k];
}

void TDateHelper::ConsiderDotAsSeparator(bool value) {
  TDateState &st = State();
  st.DotAsSeparator = value;
  st.SeparatorsBuilt = false;
}

void TDateHelper::DateDotSeparatorConfirmed(bool value) {
  State().DotConfirmed = value;
}

bool TDateHelper::IsDotConsideredAsSeparator() {
  const TDateState &st = State();
  return st.DotAsSeparator || st.DotConfirmed;
}

// ---------------------------------------------------------------------------
// Years
// ---------------------------------------------------------------------------

int TDateHelper::CurrentYear() {
  return State().CurrentYear;
}

void TDateHelper::SetCurrentYear(int y) {
  State().CurrentYear = y;
}

void TDateHelper::InitCurrentYear() {
  State().CurrentYear = ClockYear();
}

int TDateHelper::DefaultYear() {
  return State().DefaultYear;
}

void TDateHelper::SetDefaultYear(int y) {
  State().DefaultYear = y;
}

int TDateHelper::CalendarYear() {
  const int fixed = State().FixedCalendarYear;
  return fixed != 0 ? fixed : ClockYear();
}

void TDateHelper::SetCalendarYear(int y) {
  State().FixedCalendarYear = y;
}

void TDateHelper::InitDateState() {
  ResetState(State());
}

TDateState TDateState::Fresh() {
  TDateState st;
  ResetState(st);
  return st;
}

TDateState TDateState::WithoutEvidence() const {
  TDateState chunk = *this;
  chunk.Weights = {0, 0, 0};
  chunk.LastProved = -1;
  return chunk;
}

void TDateState::MergeEvidence(const TDateState &chunk) {
  for (size_t k = 0; k < Weights.size(); ++k)
    Weights[k] += chunk.Weights[k];
  if (chunk.LastProved >= 0) {
    Confirmed = chunk.Confirmed;
    LastProved = chunk.LastProved;
  }
}

TDateState &BoundDateState() {
  TDateState *bound = BoundParts().Dates;
  if (bound)
    return *bound;
  thread_local TDateState unbound = TDateState::Fresh();
  return unbound;
}

// ---------------------------------------------------------------------------
// Display
// ---------------------------------------------------------------------------

QString TDateHelper::NormalizeDateFormat(const QString &s) {
  QString out;
  out.reserve(s.size() * 3);
  for (QChar c : s) {
    if (c == u'"')
      continue;
    const char16_t u = c.unicode();
    if (u == u'D' || u == u'd' || u == u'M' || u == u'm' || u == u'Y' || u == u'y') {
      out.append(c);
    } else {
      out.append(QLatin1Char('"'));
      out.append(c);
      out.append(QLatin1Char('"'));
    }
  }
  return out;
}
