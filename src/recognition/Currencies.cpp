/*
 * Keeps a process-wide table of currency names and recognises which currency a cell, a column
 * heading or an amount states. On the first GetList, InitCurrencyList pairs the codes of
 * TAmountHelper::Currencies() with the built-in names and stores them through AddCurrency.
 * Recognition uses a separate code table built from the same list, so AddCurrency changes names
 * but not what is recognised. The three recognisers differ in how they cut out a candidate text,
 * then share CodeOf for three-letter codes and SignOf for signs.
 */
#include "recognition/Currencies.h"

#include "recognition/AmountHelper.h"

#include <QHash>

#include <vector>

namespace {

struct TCurrencyName {
  const char *code;
  const char16_t *name;
};

// The names, in the order in which the codes first appear in the currency
// code list.
const TCurrencyName kCurrencyNames[] = {
    {"USD", u"United States Dollar"},
    {"GBP", u"United Kingdom Pound"},
    {"EUR", u"Euro Member Countries"},
    {"AUD", u"Australia Dollar"},
    {"CAD", u"Canada Dollar"},
    {"NZD", u"New Zealand Dollar"},
    {"BRL", u"Brazil Real"},
    {"AED", u"United Arab Emirates Dirham"},
    {"AFN", u"Afghanistan Afghani"},
    {"ALL", u"Albania Lek"},
    {"AMD", u"Armenia Dram"},
    {"ANG", u"Netherlands Antilles Guilder"},
    {"AOA", u"Angola Kwanza"},
    {"ARS", u"Argentina Peso"},
    {"AWG", u"Aruba Guilder"},
    {"AZN", u"Azerbaijan New Manat"},
    {"BAM", u"Bosnia and Herzegovina Convertible Marka"},
    {"BBD", u"Barbados Dollar"},
    {"BDT", u"Bangladesh Taka"},
    {"BGN", u"Bulgaria Lev"},
    {"BHD", u"Bahrain Dinar"},
    {"BIF", u"Burundi Franc"},
    {"BMD", u"Bermuda Dollar"},
    {"BND", u"Brunei Darussalam Dollar"},
    {"BOB", u"Bolivia Boliviano"},
    {"BSD", u"Bahamas Dollar"},
    {"BTN", u"Bhutan Ngultrum"},
    {"BWP", u"Botswana Pula"},
    {"BYR", u"Belarus Ruble"},
    {"BZD", u"Belize Dollar"},
    {"CDF", u"Congo/Kinshasa Franc"},
    {"CHF", u"Switzerland Franc"},
    {"CLP", u"Chile Peso"},
    {"CNY", u"China Yuan Renminbi"},
    {"COP", u"Colombia Peso"},
    {"CRC", u"Costa Rica Colon"},
    {"CUC", u"Cuba Convertible Peso"},
    {"CUP", u"Cuba Peso"},
    {"CVE", u"Cape Verde Escudo"},
    {"CZK", u"Czech Republic Koruna"},
    {"DJF", u"Djibouti Franc"},
    {"DKK", u"Denmark Krone"},
    {"DOP", u"Dominican Republic Peso"},
    {"DZD", u"Algeria Dinar"},
    {"EGP", u"Egypt Pound"},
    {"ERN", u"Eritrea Nakfa"},
    {"ETB", u"Ethiopia Birr"},
    {"FJD", u"Fiji Dollar"},
    {"FKP", u"Falkland Islands (Malvinas) Pound"},
    {"GEL", u"Georgia Lari"},
    {"GGP", u"Guernsey Pound"},
    {"GHS", u"Ghana Cedi"},
    {"GIP", u"Gibraltar Pound"},
    {"GMD", u"Gambia Dalasi"},
    {"GNF", u"Guinea Franc"},
    {"GTQ", u"Guatemala Quetzal"},
    {"GYD", u"Guyana Dollar"},
    {"HKD", u"Hong Kong Dollar"},
    {"HNL", u"Honduras Lempira"},
    {"HRK", u"Croatia Kuna"},
    {"HTG", u"Haiti Gourde"},
    {"HUF", u"Hungary Forint"},
    {"IDR", u"Indonesia Rupiah"},
    {"ILS", u"Israel Shekel"},
    {"IMP", u"Isle of Man Pound"},
    {"INR", u"India Rupee"},
    {"IQD", u"Iraq Dinar"},
    {"IRR", u"Iran Rial"},
    {"ISK", u"Iceland Krona"},
    {"JEP", u"Jersey Pound"},
    {"JMD", u"Jamaica Dollar"},
    {"JOD", u"Jordan Dinar"},
    {"JPY", u"Japan Yen"},
    {"KES", u"Kenya Shilling"},
    {"KGS", u"Kyrgyzstan Som"},
    {"KHR", u"Cambodia Riel"},
    {"KMF", u"Comoros Franc"},
    {"KPW", u"Korea (North) Won"},
    {"KRW", u"Korea (South) Won"},
    {"KWD", u"Kuwait Dinar"},
    {"KYD", u"Cayman Islands Dollar"},
    {"KZT", u"Kazakhstan Tenge"},
    {"LAK", u"Laos Kip"},
    {"LBP", u"Lebanon Pound"},
    {"LKR", u"Sri Lanka Rupee"},
    {"LRD", u"Liberia Dollar"},
    {"LSL", u"Lesotho Loti"},
    {"LTL", u"Lithuania Litas"},
    {"LVL", u"Latvia Lat"},
    {"LYD", u"Libya Dinar"},
    {"MAD", u"Morocco Dirham"},
    {"MDL", u"Moldova Leu"},
    {"MGA", u"Madagascar Ariary"},
    {"MKD", u"Macedonia Denar"},
    {"MMK", u"Myanmar (Burma) Kyat"},
    {"MNT", u"Mongolia Tughrik"},
    {"MOP", u"Macau Pataca"},
    {"MRO", u"Mauritania Ouguiya"},
    {"MUR", u"Mauritius Rupee"},
    {"MVR", u"Maldives (Maldive Islands) Rufiyaa"},
    {"MWK", u"Malawi Kwacha"},
    {"MXN", u"Mexico Peso"},
    {"MXP", u"Mexico Peso (old)"},
    {"MYR", u"Malaysia Ringgit"},
    {"MZN", u"Mozambique Metical"},
    {"NAD", u"Namibia Dollar"},
    {"NGN", u"Nigeria Naira"},
    {"NIO", u"Nicaragua Cordoba"},
    {"NOK", u"Norway Krone"},
    {"NPR", u"Nepal Rupee"},
    {"OMR", u"Oman Rial"},
    {"PAB", u"Panama Balboa"},
    {"PEN", u"Peru Nuevo Sol"},
    {"PGK", u"Papua New Guinea Kina"},
    {"PHP", u"Philippines Peso"},
    {"PKR", u"Pakistan Rupee"},
    {"PLN", u"Poland Zloty"},
    {"PLZ", u"Poland Zloty (old)"},
    {"PYG", u"Paraguay Guarani"},
    {"QAR", u"Qatar Riyal"},
    {"RON", u"Romania New Leu"},
    {"RSD", u"Serbia Dinar"},
    {"RUB", u"Russia Ruble"},
    {"RWF", u"Rwanda Franc"},
    {"SAR", u"Saudi Arabia Riyal"},
    {"SBD", u"Solomon Islands Dollar"},
    {"SCR", u"Seychelles Rupee"},
    {"SDG", u"Sudan Pound"},
    {"SEK", u"Sweden Krona"},
    {"SGD", u"Singapore Dollar"},
    {"SHP", u"Saint Helena Pound"},
    {"SLL", u"Sierra Leone Leone"},
    {"SOS", u"Somalia Shilling"},
    {"SPL", u"Seborga Luigino"},
    {"SRD", u"Suriname Dollar"},
    {"STD", u"São Principe and Tome Dobra"},
    {"SVC", u"El Salvador Colon"},
    {"SYP", u"Syria Pound"},
    {"SZL", u"Swaziland Lilangeni"},
    {"THB", u"Thailand Baht"},
    {"TJS", u"Tajikistan Somoni"},
    {"TMT", u"Turkmenistan Manat"},
    {"TND", u"Tunisia Dinar"},
    {"TOP", u"Tonga Pa'anga"},
    {"TRY", u"Turkey Lira"},
    {"TTD", u"Trinidad and Tobago Dollar"},
    {"TVD", u"Tuvalu Dollar"},
    {"TWD", u"Taiwan New Dollar"},
    {"TZS", u"Tanzania Shilling"},
    {"UAH", u"Ukraine Hryvna"},
    {"UGX", u"Uganda Shilling"},
    {"UYU", u"Uruguay Peso"},
    {"UZS", u"Uzbekistan Som"},
    {"VEF", u"Venezuela Bolivar Fuerte"},
    {"VND", u"Viet Nam Dong"},
    {"VUV", u"Vanuatu Vatu"},
    {"WST", u"Samoa Tala"},
    {"XAF", u"Communauté Financière Africaine (BEAC) CFA Franc BEAC"},
    {"XCD", u"East Caribbean Dollar"},
    {"XDR", u"International Monetary Fund (IMF) Special Drawing Rights"},
    {"XOF", u"Communauté Financière Africaine (BCEAO) Franc"},
    {"XPF", u"Comptoirs Français du Pacifique (CFP) Franc"},
    {"YER", u"Yemen Rial"},
    {"ZAR", u"South Africa Rand"},
    {"ZMK", u"Zambia Kwacha"},
    {"ZWD", u"Zimbabwe Dollar"},
};

// The one mutable list behind TCurrencyList. AddCurrency comes here directly rather than through
// GetList, since it runs while GetList is still initialising its static, and entering that
// initialisation again on the same thread would be undefined.
QStringList &Table() {
  static QStringList table;
  return table;
}

// Index of the line whose name (the text before the first "=") is Currency,
// compared ignoring case; -1 when there is none.
qsizetype IndexOfName(const QStringList &table, const QString &Currency) {
  for (qsizetype i = 0; i < table.size(); ++i) {
    const QString &line = table.at(i);
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // The whole name must match, so "US" does not find "USD=…". A line without "=" has no name and
    // is passed over.
    if (eq >= 0 && QStringView(line).left(eq).compare(Currency, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

} // namespace

const QStringList &TCurrencyList::GetList() {
  // The initialiser of a local static runs once, even with several threads calling, so later calls
  // of GetList leave changed names alone. The comma expression only gives the call a value to
  // store.
  static const bool filled = (InitCurrencyList(), true);
  (void)filled;
  return Table();
}

void TCurrencyList::InitCurrencyList() {
  static const QHash<QString, QString> names = [] {
    QHash<QString, QString> h;
    for (const TCurrencyName &n : kCurrencyNames)
      h.insert(QString::fromLatin1(n.code), QString::fromUtf16(n.name));
    return h;
  }();
  // Walking the code list adds the first seven codes, then every named code
  // in its alphabetical place, the seven again among them.
  for (const QString &code : TAmountHelper::Currencies()) {
    // A code without a built-in name is skipped, because an empty description would ask
    // AddCurrency to remove it. When one of the first seven comes round again, its line is
    // rewritten in place and stays at the top.
    const auto it = names.constFind(code);
    if (it != names.constEnd())
      AddCurrency(code, it.value());
  }
}

void TCurrencyList::AddCurrency(const QString &Currency, const QString &Description) {
  QStringList &table = Table();
  const qsizetype i = IndexOfName(table, Currency);
  if (Description.isEmpty()) {
    if (i >= 0)
      table.removeAt(i);
  } else if (i >= 0) {
    table[i] = Currency + QLatin1Char('=') + Description;
  } else {
    table.append(Currency + QLatin1Char('=') + Description);
  }
}

QString TCurrencyList::GetDescription(const QString &Currency) {
  const QStringList &table = GetList();
  const qsizetype i = IndexOfName(table, Currency);
  if (i < 0)
    return QString();
  const QString &line = table.at(i);
  // IndexOfName only finds lines that hold "=", so the position is valid. Cutting at the first "="
  // keeps any later one as part of the name.
  return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

namespace {

// Index of a three-letter code (ASCII letters, any case) in 26^3 slots; -1
// for anything else.
int LetterCodeKey(QStringView s) {
  if (s.size() != 3)
    return -1;
  // The letters are read as digits in base 26, A being 0 and Z 25: "AAA" gives 0, "EUR" gives (4 *
  // 26 + 20) * 26 + 17 = 3241, and "ZZZ" gives 17575, the last of the 17576 slots.
  int key = 0;
  for (const QChar ch : s) {
    char16_t c = ch.unicode();
    if (c >= u'a' && c <= u'z')
      c = static_cast<char16_t>(c - 32);
    if (c < u'A' || c > u'Z')
      return -1;
    key = key * 26 + (c - u'A');
  }
  return key;
}

// The known codes by key, as shared texts: a lookup answers without copying.
struct TCodeTable {
  // A slot holds a position in Codes, or -1 for no known code. A qint16 is wide enough, since
  // Codes gains one entry per slot filled and so cannot exceed 17576.
  std::vector<qint16> Slot = std::vector<qint16>(26 * 26 * 26, -1);
  QStringList Codes;
  void Add(QStringView key, const QString &code) {
    const int k = LetterCodeKey(key);
    // The first text added for a key wins, so a code that occurs twice in the code list takes one
    // slot. Keys that are not three ASCII letters are ignored.
    if (k < 0 || Slot[static_cast<size_t>(k)] >= 0)
      return;
    Slot[static_cast<size_t>(k)] = static_cast<qint16>(Codes.size());
    Codes.append(code);
  }
};

const TCodeTable &CodeTable() {
  // Built from the code list rather than from the names, so a code without a name is recognised as
  // well. Key and text may differ: unless the list already holds "RUR", that key gets a slot of
  // its own whose text is "RUB".
  static const TCodeTable table = [] {
    TCodeTable t;
    for (const QString &code : TAmountHelper::Currencies())
      t.Add(code, code);
    // Codes of the past that banks still print.
    t.Add(u"RUR", QStringLiteral("RUB"));
    return t;
  }();
  return table;
}

QString CodeOf(QStringView s) {
  const int k = LetterCodeKey(s);
  if (k < 0)
    return QString();
  const TCodeTable &t = CodeTable();
  const qint16 slot = t.Slot[static_cast<size_t>(k)];
  return slot < 0 ? QString() : t.Codes.at(slot);
}

// Text is compared as a whole, ignoring case. CurrencyOfCell and CurrencyOnAmount refuse
// candidates of more than three UTF-16 units before looking here, so they would not find a longer
// sign added to kSigns.
struct TSign {
  const char16_t *Text;
  const char *Code;
};

// Signs that name one currency. "$" (and "¥", shared by the yen and the yuan)
// names none.
constexpr TSign kSigns[] = {
    {u"US$", "USD"},    {u"\u20AC", "EUR"},  {u"\u00A3", "GBP"},  {u"\u20BD", "RUB"},
    {u"\u20B9", "INR"}, {u"\u20BA", "TRY"},  {u"\u20B4", "UAH"},  {u"\u20A9", "KRW"},
    {u"\u20AA", "ILS"}, {u"\u20AB", "VND"},  {u"\u20B1", "PHP"},  {u"\u0E3F", "THB"},
    {u"\u20A6", "NGN"}, {u"z\u0142", "PLN"}, {u"K\u010D", "CZK"}, {u"\u0440\u0443\u0431", "RUB"},
};

// The argument must refer to an element of kSigns itself: its address gives the index into codes,
// which is filled in the same order. A copy of an element would give a meaningless index.
const QString &SignCode(const TSign &sign) {
  static const std::vector<QString> codes = [] {
    std::vector<QString> v;
    for (const TSign &s : kSigns)
      v.push_back(QString::fromLatin1(s.Code));
    return v;
  }();
  return codes[static_cast<size_t>(&sign - kSigns)];
}

// The currency of a sign that is the whole text.
QString SignOf(QStringView s) {
  for (const TSign &sign : kSigns)
    if (s.compare(QStringView(sign.Text), Qt::CaseInsensitive) == 0)
      return SignCode(sign);
  return QString();
}

// Characters that may be part of a written number, with grouping marks and U+2212 as a minus.
// Because a space counts, the forward scan in CurrencyOnAmount stops right after "EUR" in "EUR
// 12.50".
bool IsNumberChar(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || u == u'-' || u == u'+' || u == u'.' || u == u',' ||
         u == u'(' || u == u')' || u == u' ' || u == 0x00A0 || u == u'\'' || u == 0x2212;
}

} // namespace

QString CurrencyOfCell(QStringView cell) {
  const QStringView t = cell.trimmed();
  if (t.isEmpty() || t.size() > 3)
    return QString();
  // The order of the two lookups does not affect the answer: a code needs three ASCII letters, and
  // no entry of kSigns is made up that way.
  const QString code = CodeOf(t);
  return code.isEmpty() ? SignOf(t) : code;
}

// Goes through the heading from left to right and answers with the first word that names a
// currency. "Amount_EUR" splits into "Amount", "_" and "EUR", so the code is found; "AmountEUR" is
// one word and gives nothing.
QString CurrencyInHeading(QStringView name) {
  // Words are runs of letters; any other character that is not a space or
  // a bracket stands alone, so that "(€)" gives the sign.
  const qsizetype n = name.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = name[i];
    if (c.isSpace() || c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('[') ||
        c == QLatin1Char(']')) {
      ++i;
      continue;
    }
    qsizetype j = i + 1;
    if (c.isLetter())
      while (j < n && name[j].isLetter())
        ++j;
    const QStringView word = name.mid(i, j - i);
    i = j;
    // Signs are tried without the capitals rule that codes have below, so "zł" and "Kč", which are
    // runs of letters, match in any letter case.
    if (const QString sign = SignOf(word); !sign.isEmpty())
      return sign;
    // A code in capitals ("EUR"): a lower-case word such as "all" or "top"
    // is no code.
    if (word.size() == 3 && word.toString().isUpper())
      if (const QString code = CodeOf(word); !code.isEmpty())
        return code;
    // Matches in any letter case; "euro's" splits at the apostrophe and matches on "euro".
    if (word.compare(u"euro", Qt::CaseInsensitive) == 0 ||
        word.compare(u"euros", Qt::CaseInsensitive) == 0)
      return QStringLiteral("EUR");
  }
  return QString();
}

// Scans inwards from both ends to the number and looks up what is left outside it. For "12,50 €"
// the backward scan stops at the space, which leaves "€" and gives "EUR".
QString CurrencyOnAmount(QStringView amount) {
  QStringView t = amount.trimmed();
  // A sign before the currency mark ("-£12.50") belongs to the number.
  if (t.size() > 1 && (t.front() == QLatin1Char('-') || t.front() == QLatin1Char('+')) &&
      !(t[1].unicode() >= u'0' && t[1].unicode() <= u'9'))
    t = t.mid(1).trimmed();
  if (t.isEmpty())
    return QString();
  const char16_t first = t.front().unicode(), last = t.back().unicode();
  const bool digitFirst = (first >= u'0' && first <= u'9') || first == u'-' || first == u'+';
  const bool digitLast = (last >= u'0' && last <= u'9') || last == u')';
  // Plain amounts leave here without a scan or lookup. One with a trailing minus, such as
  // "12.50-", goes on and is answered as empty by the test for an empty mark.
  if (digitFirst && digitLast)
    return QString();
  // The mark is what stands before the first or after the last character of
  // the number.
  qsizetype begin = 0;
  while (begin < t.size() && !IsNumberChar(t[begin]))
    ++begin;
  qsizetype end = t.size();
  // The bound keeps the scans from crossing: for "EUR" alone begin and end are both 3, so the
  // number is empty and the digit test rejects it.
  while (end > begin && !IsNumberChar(t[end - 1]))
    --end;
  // The number itself must hold a digit.
  bool digit = false;
  for (qsizetype i = begin; i < end && !digit; ++i)
    digit = t[i].unicode() >= u'0' && t[i].unicode() <= u'9';
  if (!digit)
    return QString();
  const QStringView before = t.left(begin).trimmed();
  const QStringView after = t.mid(end).trimmed();
  // With a mark on each side, as in "USD 5 €", neither is chosen.
  if (!before.isEmpty() && !after.isEmpty())
    return QString();
  const QStringView mark = before.isEmpty() ? after : before;
  if (mark.isEmpty() || mark.size() > 3)
    return QString();
  // A debit or credit suffix gets this far, but "CR" is neither a known code nor a sign, so "12.50
  // CR" gives an empty answer.
  const QString code = CodeOf(mark);
  return code.isEmpty() ? SignOf(mark) : code;
}
