#include "recognition/Currencies.h"

#include "recognition/AmountHelper.h"

#include <QHash>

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
    if (eq >= 0 && QStringView(line).left(eq).compare(Currency, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

} // namespace

const QStringList &TCurrencyList::GetList() {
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
  return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}
