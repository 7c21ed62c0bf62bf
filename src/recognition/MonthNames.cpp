#include "recognition/MonthNames.h"

#include "infra/Regional.h"
#include "infra/StrUtils.h"
#include "recognition/MatchHelper.h"

#include <QHash>

#include <vector>

namespace {

// Texts up to this length have their month answers remembered.
constexpr qsizetype kLongestRemembered = 40;

// Bit n stands for the letter 'a' + n.
using TLetterMask = quint32;

inline TLetterMask LetterBit(char16_t folded) {
  return (folded >= u'a' && folded <= u'z') ? (TLetterMask(1) << (folded - u'a')) : 0;
}

// The ASCII letters that the characters of s fold to, as case-insensitive
// matching compares them (a few other characters, such as the Kelvin sign,
// fold to ASCII letters too).
TLetterMask FoldedLetterMask(QStringView s) {
  TLetterMask m = 0;
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if (u < 0x80)
      m |= LetterBit(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
    else
      m |= LetterBit(c.toCaseFolded().unicode());
  }
  return m;
}

// One rule of the translation table: the first occurrence of From, compared
// ignoring case, becomes To. A rule with Unless set does not fire when the
// text, ASCII upper-cased, already contains that word.
struct TMonthRule {
  QString From;
  QString To;
  QString Unless;
  // Letters every match needs; a text lacking one of them cannot match.
  TLetterMask Needed = 0;
  TLetterMask Gives = 0;
};

std::vector<TMonthRule> BuildRules() {
  struct TRaw {
    const char16_t *From;
    const char16_t *To;
    const char16_t *Unless;
  };
  static const TRaw raw[] = {
      // Afrikaans
      {u"Januarie", u"January", nullptr},
      {u"Februarie", u"February", nullptr},
      {u"Maart", u"March", nullptr},
      {u"Mei", u"May", nullptr},
      {u"Junie", u"June", nullptr},
      {u"Julie", u"July", nullptr},
      {u"Augustus", u"August", nullptr},
      {u"Desember", u"December", nullptr},
      // Portuguese
      {u"janeiro", u"January", nullptr},
      {u"fevereiro", u"February", nullptr},
      {u"mar\u00E7o", u"March", nullptr},
      {u"abril", u"April", nullptr},
      {u"maio", u"May", nullptr},
      {u"junho", u"June", nullptr},
      {u"julho", u"July", nullptr},
      {u"agosto", u"August", nullptr},
      {u"setembro", u"September", nullptr},
      {u"outubro", u"October", nullptr},
      {u"novembro", u"November", nullptr},
      {u"dezembro", u"December", nullptr},
      // Spanish
      {u"enero", u"January", nullptr},
      {u"febrero", u"February", nullptr},
      {u"marzo", u"March", nullptr},
      {u"abril", u"April", nullptr},
      {u"mayo", u"May", nullptr},
      {u"junio", u"June", nullptr},
      {u"julio", u"July", nullptr},
      {u"agosto", u"August", nullptr},
      {u"septiembre", u"September", nullptr},
      {u"octubre", u"October", nullptr},
      {u"noviembre", u"November", nullptr},
      {u"diciembre", u"December", nullptr},
      // French
      {u"janvier", u"January", nullptr},
      {u"f\u00E9vrier", u"February", nullptr},
      {u"mars", u"March", nullptr},
      {u"avril", u"April", nullptr},
      {u"mai", u"May", nullptr},
      {u"juin", u"June", nullptr},
      {u"juillet", u"July", nullptr},
      {u"ao\u00FBt", u"August", nullptr},
      {u"septembre", u"September", nullptr},
      {u"octobre", u"October", nullptr},
      {u"novembre", u"November", nullptr},
      {u"d\u00E9cembre", u"December", nullptr},
      // Abbreviations, including French accents garbled by a Mac Roman to
      // Windows-1252 mix-up (U+017D for e-acute, U+017E for u-circumflex).
      {u"f\u017Dvr", u"Feb", nullptr},
      {u"f\u00E9v", u"Feb", nullptr},
      {u"fev", u"Feb", nullptr},
      {u"avr", u"Apr", nullptr},
      {u"ao\u00FB", u"Aug", nullptr},
      {u"ao\u017Et", u"Aug", nullptr},
      {u"aou", u"Aug", nullptr},
      {u"ago", u"Aug", nullptr},
      {u"ene", u"Jan", nullptr},
      {u"d\u00E9c", u"Dec", nullptr},
      {u"d\u017Dc", u"Dec", nullptr},
      {u"dic", u"Dec", nullptr},
      {u"juin", u"Jun", nullptr},
      {u"juil", u"Jul", nullptr},
      {u"abr", u"apr", nullptr},
      {u"marzo", u"mar", nullptr},
      // German and Dutch
      {u"Januar", u"January", u"JANUARY"},
      {u"Februar", u"February", u"FEBRUARY"},
      {u"M\u00E4rz", u"March", nullptr},
      {u"MYE", u"May", nullptr},
      {u"Juni", u"June", nullptr},
      {u"Juli", u"July", nullptr},
      {u"Oktober", u"October", nullptr},
      {u"Dezember", u"December", nullptr},
  };
  std::vector<TMonthRule> rules;
  rules.reserve(std::size(raw));
  for (const TRaw &r : raw) {
    TMonthRule rule;
    rule.From = QString::fromUtf16(r.From);
    rule.To = QString::fromUtf16(r.To);
    if (r.Unless)
      rule.Unless = QString::fromUtf16(r.Unless);
    rule.Needed = FoldedLetterMask(rule.From);
    rule.Gives = FoldedLetterMask(rule.To);
    rules.push_back(std::move(rule));
  }
  return rules;
}

const std::vector<TMonthRule> &MonthRules() {
  static const std::vector<TMonthRule> rules = BuildRules();
  return rules;
}

const QStringList &EnglishShortMonths() {
  static const QStringList names = {
      QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"), QStringLiteral("APR"),
      QStringLiteral("MAY"), QStringLiteral("JUN"), QStringLiteral("JUL"), QStringLiteral("AUG"),
      QStringLiteral("SEP"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC")};
  return names;
}

const QStringList &EnglishLongMonths() {
  static const QStringList names = {
      QStringLiteral("JANUARY"), QStringLiteral("FEBRUARY"), QStringLiteral("MARCH"),
      QStringLiteral("APRIL"),   QStringLiteral("MAY"),      QStringLiteral("JUNE"),
      QStringLiteral("JULY"),    QStringLiteral("AUGUST"),   QStringLiteral("SEPTEMBER"),
      QStringLiteral("OCTOBER"), QStringLiteral("NOVEMBER"), QStringLiteral("DECEMBER")};
  return names;
}

// The regional month names with ASCII letters upper-cased, rebuilt only when
// the regional settings have changed since the last call.
struct TRegionalMonths {
  QStringList SourceShort, SourceLong;
  QStringList Short, Long;
  // The first characters of all English and regional names: a text can only
  // be the beginning of a name that starts with its own first character.
  QString Initials;
  bool Built = false;
  // Grows at each rebuild, so that answers remembered for older names are
  // dropped.
  quint64 Generation = 0;
};

// Whether two lists are the same, cheaply when they still share their data.
bool SameList(const QStringList &a, const QStringList &b) {
  return a.constData() == b.constData() ? a.size() == b.size() : a == b;
}

const TRegionalMonths &RegionalMonths() {
  thread_local TRegionalMonths cache;
  const TRegionalSettings &reg = Regional();
  if (!cache.Built || !SameList(cache.SourceShort, reg.ShortMonthNames) ||
      !SameList(cache.SourceLong, reg.LongMonthNames)) {
    ++cache.Generation;
    cache.SourceShort = reg.ShortMonthNames;
    cache.SourceLong = reg.LongMonthNames;
    cache.Short.clear();
    cache.Long.clear();
    for (const QString &n : reg.ShortMonthNames)
      cache.Short.append(AsciiUpper(n));
    for (const QString &n : reg.LongMonthNames)
      cache.Long.append(AsciiUpper(n));
    cache.Initials.clear();
    for (const QStringList *names : std::initializer_list<const QStringList *>{
             &EnglishShortMonths(), &EnglishLongMonths(), &cache.Short, &cache.Long})
      for (const QString &n : *names)
        if (!n.isEmpty() && !cache.Initials.contains(n[0]))
          cache.Initials.append(n[0]);
    cache.Built = true;
  }
  return cache;
}

} // namespace

const QString &MonthWordList() {
  static const QString list = QStringLiteral(
      "\"JAN\",\"FEB\",\"MAR\",\"APR\",\"MAY\",\"JUN\",\"JUL\",\"AUG\",\"SEP\",\"OCT\",\"NOV\","
      "\"DEC\",\"JANUARY\",\"FEBRUARY\",\"MARCH\",\"APRIL\",\"JUNE\",\"JULY\",\"AUGUST\","
      "\"SEPTEMBER\",\"OCTOBER\",\"NOVEMBER\",\"DECEMBER\"");
  return list;
}

QString TDateHelper::MonthToEnglish(const QString &s) {
  // Every rule needs some ASCII letters (after case folding); a text without
  // the letters of a rule cannot contain its foreign word, so that rule is
  // passed over without a search. The mask only grows by the letters of the
  // English words put in, so it stays a superset of the text's letters.
  TLetterMask have = FoldedLetterMask(s);
  if (have == 0)
    return s;
  QString r = s;
  for (const TMonthRule &rule : MonthRules()) {
    if ((have & rule.Needed) != rule.Needed || r.size() < rule.From.size())
      continue;
    const qsizetype at = r.indexOf(rule.From, 0, Qt::CaseInsensitive);
    if (at < 0)
      continue;
    if (!rule.Unless.isEmpty() && AsciiUpper(r).contains(rule.Unless))
      continue;
    r.replace(at, rule.From.size(), rule.To);
    have |= rule.Gives;
  }
  return r;
}

namespace {

int FindMonth(const QString &s, const TRegionalMonths &reg) {
  // Translation never makes a text shorter than 3 characters, and no foreign
  // word fits into a trimmed text shorter than that.
  if (Trim(s).size() < 3)
    return 0;
  const QString t = Trim(AsciiUpper(TDateHelper::MonthToEnglish(s)));
  if (t.size() < 3 || !reg.Initials.contains(t[0]))
    return 0;
  const QStringList &engShort = EnglishShortMonths();
  const QStringList &engLong = EnglishLongMonths();
  for (int m = 0; m < 12; ++m) {
    if (engShort[m].startsWith(t) || engLong[m].startsWith(t))
      return m + 1;
    if (m < reg.Short.size() && reg.Short[m].startsWith(t))
      return m + 1;
    if (m < reg.Long.size() && reg.Long[m].startsWith(t))
      return m + 1;
  }
  return 0;
}

} // namespace

int TDateHelper::LocateMonth(const QString &s) {
  // The parser asks about the same few pieces of text row after row, so
  // answers are remembered until the regional names change.
  const TRegionalMonths &reg = RegionalMonths();
  thread_local QHash<QString, int> known;
  thread_local quint64 knownGeneration = 0;
  if (knownGeneration != reg.Generation || known.size() >= 4096) {
    known.clear();
    knownGeneration = reg.Generation;
  }
  // Long texts are not month names and are not worth keeping.
  if (s.size() > kLongestRemembered)
    return FindMonth(s, reg);
  const auto it = known.constFind(s);
  if (it != known.constEnd())
    return it.value();
  const int m = FindMonth(s, reg);
  known.insert(s, m);
  return m;
}

bool TDateHelper::HasMonth(const QString &s) {
  const int m = LocateMonth(s);
  return m >= 1 && m <= 12;
}

bool TDateHelper::MonthMatch(const QString &sValue, bool HasToBeExact, bool HastoStartWith,
                             const QString &ExtraValue) {
  return TMatchHelper::Match(MonthToEnglish(sValue), MonthWordList(), HasToBeExact, HastoStartWith,
                             ExtraValue);
}

bool IsMonthWord(const QString &s) {
  // A month word needs ASCII letters other than those that non-ASCII
  // characters upper-case into (F, I, L, S, T from ligatures, long s and
  // dotless i), and translation only puts in English words when the text has
  // ASCII letters. So a text without any ASCII letter is never a month word.
  bool anyLetter = false;
  for (QChar c : s) {
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')) {
      anyLetter = true;
      break;
    }
  }
  if (!anyLetter)
    return false;
  if (s.size() > kLongestRemembered)
    return TDateHelper::MonthMatch(s, true, true, QString());
  thread_local QHash<QString, bool> known;
  const auto it = known.constFind(s);
  if (it != known.constEnd())
    return it.value();
  const bool result = TDateHelper::MonthMatch(s, true, true, QString());
  if (known.size() >= 4096)
    known.clear();
  known.insert(s, result);
  return result;
}

namespace {

// Month words of the languages whose header words the reader knows, as
// written in dates: full names, genitive forms ("12 мая", "5 marca") and the
// usual abbreviations ("févr", "Okt", "dic"), upper-cased. Each maps to its
// month 1..12.
const QHash<QString, int> &ForeignMonthWords() {
  static const QHash<QString, int> words = [] {
    static const char *const months[12] = {
        // January
        "JANUAR JÄNNER JANUARI JANVIER JANV GENNAIO GEN ENERO ENE JANEIRO STYCZEŃ STYCZNIA STY "
        "LEDEN LEDNA JANUÁR JANUÁRA TAMMIKUU TAMMIKUUTA ЯНВАРЬ ЯНВАРЯ ЯНВ СІЧЕНЬ СІЧНЯ СІЧ SAUSIS "
        "SAUSIO JANVĀRIS JANVĀRĪ",
        // February
        "FEBRUAR FEBRUARI FÉVRIER FEVRIER FÉVR FEVR FÉV FEV FEBBRAIO FEBRERO FEVEREIRO LUTY LUTEGO "
        "LUT ÚNOR ÚNORA FEBRUÁR FEBRUÁRA FEBR HELMIKUU HELMIKUUTA ФЕВРАЛЬ ФЕВРАЛЯ ФЕВ ФЕВР ЛЮТИЙ "
        "ЛЮТОГО ЛЮТ VASARIS VASARIO FEBRUĀRIS FEBRUĀRĪ",
        // March
        "MÄRZ MAERZ MÄR MRZ MAART MRT MARS MARZO MARÇO MARZEC MARCA BŘEZEN BŘEZNA MAREC "
        "MÁRCIUS MÁRC MARTS MAALISKUU MAALISKUUTA МАРТ МАРТА МАР БЕРЕЗЕНЬ БЕРЕЗНЯ БЕР KOVAS KOVO "
        "MARTĀ MARET",
        // April
        "AVRIL AVR APRILE ABRIL ABR KWIECIEŃ KWIETNIA KWI DUBEN DUBNA APRÍL APRÍLA ÁPRILIS ÁPR "
        "HUHTIKUU HUHTIKUUTA АПРЕЛЬ АПРЕЛЯ АПР КВІТЕНЬ КВІТНЯ КВІ BALANDIS BALANDŽIO APRĪLIS "
        "APRĪLĪ",
        // May
        "MAI MEI MAGGIO MAG MAYO MAIO MAJ MAJA KVĚTEN KVĚTNA MÁJ MÁJA MÁJUS TOUKOKUU TOUKOKUUTA "
        "МАЙ МАЯ ТРАВЕНЬ ТРАВНЯ ТРА GEGUŽĖ GEGUŽĖS MAIJS MAIJĀ",
        // June
        "JUNI JUIN GIUGNO GIU JUNIO JUNHO CZERWIEC CZERWCA CZE ČERVEN ČERVNA JÚN JÚNA JÚNIUS "
        "KESÄKUU KESÄKUUTA ИЮНЬ ИЮНЯ ИЮН ЧЕРВЕНЬ ЧЕРВНЯ ЧЕР BIRŽELIS BIRŽELIO JŪNIJS JŪNIJĀ",
        // July
        "JULI JUILLET JUIL LUGLIO LUG JULIO JULHO LIPIEC LIPCA LIP ČERVENEC ČERVENCE JÚL JÚLA "
        "JÚLIUS HEINÄKUU HEINÄKUUTA ИЮЛЬ ИЮЛЯ ИЮЛ ЛИПЕНЬ ЛИПНЯ ЛИП LIEPA LIEPOS JŪLIJS JŪLIJĀ",
        // August
        "AUGUSTUS AOÛT AOUT AGOSTO AGO SIERPIEŃ SIERPNIA SIE SRPEN SRPNA AUGUSZTUS AUGUSTI ELOKUU "
        "ELOKUUTA АВГУСТ АВГУСТА АВГ СЕРПЕНЬ СЕРПНЯ СЕР RUGPJŪTIS RUGPJŪČIO AUGUSTS AUGUSTĀ "
        "AGUSTUS AGT",
        // September
        "SEPTEMBRE SETTEMBRE SET SEPTIEMBRE SETIEMBRE SETEMBRO WRZESIEŃ WRZEŚNIA WRZ ZÁŘÍ "
        "SZEPTEMBER SZEPT SYYSKUU SYYSKUUTA СЕНТЯБРЬ СЕНТЯБРЯ СЕН СЕНТ ВЕРЕСЕНЬ ВЕРЕСНЯ ВЕР "
        "RUGSĖJIS RUGSĖJO SEPTEMBRIS SEPTEMBRĪ",
        // October
        "OKTOBER OKT OCTOBRE OTTOBRE OTT OCTUBRE OUTUBRO OUT PAŹDZIERNIK PAŹDZIERNIKA PAŹ ŘÍJEN "
        "ŘÍJNA OKTÓBER OKTÓBRA LOKAKUU LOKAKUUTA ОКТЯБРЬ ОКТЯБРЯ ОКТ ЖОВТЕНЬ ЖОВТНЯ ЖОВ SPALIS "
        "SPALIO OKTOBRIS OKTOBRĪ",
        // November
        "NOVEMBRE NOVIEMBRE NOVEMBRO LISTOPAD LISTOPADA LISTOPADU LIS NOVEMBRA MARRASKUU "
        "MARRASKUUTA НОЯБРЬ НОЯБРЯ НОЯ НОЯБ ЛИСТОПАД ЛИСТОПАДА ЛИС LAPKRITIS LAPKRIČIO NOVEMBRIS "
        "NOVEMBRĪ",
        // December
        "DEZEMBER DEZ DÉCEMBRE DECEMBRE DÉC DICEMBRE DIC DICIEMBRE DEZEMBRO GRUDZIEŃ GRUDNIA GRU "
        "PROSINEC PROSINCE DECEMBRA DESEMBER JOULUKUU JOULUKUUTA ДЕКАБРЬ ДЕКАБРЯ ДЕК ГРУДЕНЬ "
        "ГРУДНЯ "
        "ГРУ GRUODIS GRUODŽIO DECEMBRIS DECEMBRĪ DESEMBER",
    };
    QHash<QString, int> h;
    for (int m = 0; m < 12; ++m)
      for (const QString &w :
           QString::fromUtf8(months[m]).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        h.insert(w, m + 1);
    return h;
  }();
  return words;
}

// The longest and shortest word of the table, in characters.
constexpr qsizetype kShortestMonthWord = 3;
constexpr qsizetype kLongestMonthWord = 12;

} // namespace

void MonthWordsToEnglish(QString &t) {
  static const char *const english[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  // Most cells reaching here hold digits and separators only.
  bool letters = false;
  for (QChar c : t)
    if (c.isLetter()) {
      letters = true;
      break;
    }
  if (!letters)
    return;
  const QHash<QString, int> &words = ForeignMonthWords();
  qsizetype i = 0;
  while (i < t.size()) {
    if (!t[i].isLetter()) {
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < t.size() && t[end].isLetter())
      ++end;
    const qsizetype length = end - i;
    if (length >= kShortestMonthWord && length <= kLongestMonthWord) {
      const int m = words.value(t.mid(i, length), 0);
      if (m > 0) {
        // An abbreviation's dot ("févr.", "Okt.") goes with the word.
        const qsizetype cut = end < t.size() && t[end] == u'.' ? length + 1 : length;
        const QLatin1StringView by(english[m - 1]);
        t.replace(i, cut, by);
        // A word directly followed by a digit stays apart from it.
        end = i + by.size();
        if (cut > length && end < t.size() && t[end].isDigit()) {
          t.insert(end, QLatin1Char(' '));
          ++end;
        }
      }
    }
    i = end;
  }
}
