/*
 * Turns saved settings into one options record and writes such a record back. ReadWorkflowOptions
 * starts from the defaults of a country, as CountryOfLanguage spells it, and lays over them what a
 * settings source returns; the source is either an open store or INI text parsed into memory.
 * Choices are matched against fixed lists and several numbers are clamped, so an edited settings
 * file still gives values the boxes can show. WriteWorkflowOptions uses the same key strings, so a
 * key renamed on one side must be renamed on the other, or the saved value is no longer found.
 */
#include "app/WorkflowOptions.h"

#include "import/TextDecoding.h"
#include "infra/SettingsHelper.h"
#include "qfx/OFXParser.h"
#include "recognition/AmountHelper.h"

#include <QDate>
#include <QFile>

#include <algorithm>

// --- Settings sources --------------------------------------------------------

QString TStorageSettingsSource::ReadString(const QString &key, const QString &value) const {
  // The store is held by reference, so it must outlive this source.
  return FStorage.ReadString(key, value);
}
int TStorageSettingsSource::ReadInteger(const QString &key, int value) const {
  return FStorage.ReadInteger(key, value);
}
bool TStorageSettingsSource::ReadBoolean(const QString &key, bool value) const {
  return FStorage.ReadBoolean(key, value);
}
void TStorageSettingsSource::ReadStringList(const QString &key, QStringList &value) const {
  FStorage.ReadStringList(key, value);
}

namespace {
const QString &Main() {
  static const QString s = QStringLiteral("main");
  return s;
}
} // namespace

// The header only forward-declares TIniFile, so creating and deleting it stand here, where the
// type is complete.
TReadOnlySettingsSource::TReadOnlySettingsSource() : FIni(new TIniFile) {}
TReadOnlySettingsSource::~TReadOnlySettingsSource() {
  delete FIni;
}

// On false the source keeps what it held before: nothing loaded gives the callers' defaults, an
// earlier load stays in force.
bool TReadOnlySettingsSource::LoadFile(const QString &fileName) {
  QFile f(fileName);
  // Settings files are small; a huge one is not ours.
  if (!f.open(QIODevice::ReadOnly) || f.size() > 64 * 1024 * 1024)
    return false;
  QByteArray data = f.readAll();
  // The UTF-8 byte order mark is three bytes long; dropping it keeps it out of the first line the
  // parser sees.
  if (data.startsWith("\xEF\xBB\xBF"))
    data.remove(0, 3);
  LoadText(QString::fromUtf8(data));
  return true;
}

void TReadOnlySettingsSource::LoadText(const QString &text) {
  FIni->Parse(text);
  // Set even for an empty text; from here on the readers consult the parsed INI instead of
  // returning the default at once.
  FLoaded = true;
}

QString TReadOnlySettingsSource::ReadString(const QString &key, const QString &value) const {
  if (!FLoaded)
    return value;
  const QString v = FIni->Value(Main(), key);
  // Only a null string counts as missing. A value that is empty but not null is returned as it is
  // and does not bring back the default.
  return v.isNull() ? value : v;
}

int TReadOnlySettingsSource::ReadInteger(const QString &key, int value) const {
  bool ok = false;
  // The null default makes toInt fail for a missing key, so missing, malformed and overflowing
  // text all end in the caller's value: "12" gives 12, "12px" gives the default.
  const int n = ReadString(key, QString()).toInt(&ok, 10);
  return ok ? n : value;
}

bool TReadOnlySettingsSource::ReadBoolean(const QString &key, bool value) const {
  return IniTextToBoolean(ReadString(key, QString()), value);
}

void TReadOnlySettingsSource::ReadStringList(const QString &key, QStringList &value) const {
  if (!FLoaded)
    return;
  // A list is spread over two places: its items in a section of its own, and a number under the
  // key itself in the main section. For "payeemapping" that is section "main_payeemapping" and the
  // main entry "payeemapping", taken as 0 when missing.
  value = IniSectionList(*FIni, Main() + QLatin1Char('_') + key, ReadInteger(key, 0));
}

// --- Options -----------------------------------------------------------------

QStringList InputDateFormatChoices() {
  // The first entry is also the fallback of ReadWorkflowOptions, so reordering changes the
  // default; a respelled entry no longer matches settings saved before.
  return {QStringLiteral("M/D/Y"), QStringLiteral("D/M/Y"), QStringLiteral("Y/M/D")};
}

QStringList OutputEncodingChoices() {
  return {QStringLiteral("Western"), QStringLiteral("Unicode"), QStringLiteral("Hebrew"),
          QStringLiteral("Japanese")};
}

QStringList ShowDatesChoices() {
  return {QStringLiteral("MM/DD/YYYY"), QStringLiteral("DD/MM/YYYY"), QStringLiteral("YYYY-MM-DD"),
          QStringLiteral("DD.MM.YYYY")};
}

namespace {

const QStringList &InputEncodingList() {
  static const QStringList list = InputEncodingChoices();
  return list;
}

// The entry of a fixed list equal to value (a combo box selects by exact
// text); the fallback when the value is not listed.
QString Pick(const QStringList &list, const QString &value, const QString &fallback) {
  // The comparison is case-sensitive: "usd" does not match "USD" and gives the fallback.
  return list.contains(value) ? value : fallback;
}

} // namespace

TWorkflowOptions DefaultWorkflowOptions(const QString &country) {
  TWorkflowOptions o;
  // The record itself starts with year 0, so the current year has to be set here.
  o.Year = QDate::currentDate().year();
  // The country must already be lower case; "CA" would get the general defaults.
  if (country == QLatin1String("ca")) {
    o.Currency = QStringLiteral("CAD");
    o.INTUBID = QStringLiteral("2");
  }
  return o;
}

TWorkflowOptions ReadWorkflowOptions(const TSettingsSource &s, const QString &country,
                                     bool interactive) {
  TWorkflowOptions o = DefaultWorkflowOptions(country);
  o.Language = s.ReadString(QStringLiteral("language"), o.Language);
  o.LoadPath = s.ReadString(QStringLiteral("loadpath"), QString());
  o.SavePath = s.ReadString(QStringLiteral("savepath"), QString());
  s.ReadStringList(QStringLiteral("payeemapping"), o.PayeeMapping);
  s.ReadStringList(QStringLiteral("payeecategorymapping"), o.PayeeCategoryMapping);
  s.ReadStringList(QStringLiteral("categorymapping"), o.CategoryMapping);
  o.PayeeMappingHeight = s.ReadInteger(QStringLiteral("PayeeMapping.height"), 135);
  o.CategoryMappingHeight = s.ReadInteger(QStringLiteral("CategoryMapping.height"), 107);
  o.ParseAsIs = s.ReadBoolean(QStringLiteral("nobodydetection"), false);
  // Anything but 1 counts as 0, so a stored 2 or -1 cannot leave the two known states.
  o.CreditCardSwitch = s.ReadInteger(QStringLiteral("creditcardswitch"), 0) == 1 ? 1 : 0;
  const QStringList dateFormats = InputDateFormatChoices();
  o.InputDateFormat =
      Pick(dateFormats, s.ReadString(QStringLiteral("inputdateformat"), dateFormats.first()),
           dateFormats.first());
  // Out-of-range numbers move to the nearest limit: 9 becomes 6, -1 becomes 0.
  o.OutputDecimals = std::clamp(s.ReadInteger(QStringLiteral("outputdecimals"), 2), 0, 6);
  o.OutputShareDecimals =
      std::clamp(s.ReadInteger(QStringLiteral("outputsharedecimals"), 6), 0, 10);
  o.DecimalComma = s.ReadBoolean(QStringLiteral("outputdecimalseparator"), false);
  const QStringList encodings = OutputEncodingChoices();
  o.OutputEncoding =
      Pick(encodings, s.ReadString(QStringLiteral("ofxoutputencoding"), encodings.first()),
           encodings.first());
  o.BankID = s.ReadString(QStringLiteral("DefaultBankID"), QString());
  s.ReadStringList(QStringLiteral("BankIDList"), o.BankIDList);
  o.BranchID = s.ReadString(QStringLiteral("BranchNumber"), QString());
  s.ReadStringList(QStringLiteral("BranchNumberList"), o.BranchIDList);
  const QStringList &currencies = TAmountHelper::Currencies();
  // A missing key keeps the country's currency, but a stored text that is not listed gives the
  // first currency of the list, whatever the country.
  o.Currency = Pick(currencies, s.ReadString(QStringLiteral("DefaultCurrency"), o.Currency),
                    currencies.value(0));
  o.ForceCurrency = s.ReadBoolean(QStringLiteral("ForceCurrency"), o.ForceCurrency);
  o.DeterministicReference = s.ReadBoolean(QStringLiteral("deterministicreference"), false);
  o.GenerateUniqueReferences = s.ReadBoolean(QStringLiteral("generateuniquereferences"), false);
  o.MemoFromName = s.ReadBoolean(QStringLiteral("memopayeeduplicate"), true);
  o.AllowEmptyName = s.ReadBoolean(QStringLiteral("allowemptyname"), false);
  o.INTUBID = s.ReadString(QStringLiteral("INTUBID"), o.INTUBID);
  o.INTUBIDSupports = s.ReadString(QStringLiteral("INTUBIDSUPPORTS"), o.INTUBIDSupports);
  QStringList targets;
  TOFXParser::FillQFXVersions(targets);
  // The setting holds the target's name, the record its index. An unknown name gives -1 from
  // indexOf, which max turns into 0, the first target.
  o.QFXTarget = std::max(0, static_cast<int>(targets.indexOf(
                                s.ReadString(QStringLiteral("qfxversion"), targets.value(0)))));
  o.InputEncoding = Pick(InputEncodingList(),
                         s.ReadString(QStringLiteral("inputencoding"), InputEncodingList().first()),
                         InputEncodingList().first());
  const QStringList shows = ShowDatesChoices();
  o.ShowDates =
      Pick(shows, s.ReadString(QStringLiteral("showdates"), shows.first()), shows.first());
  o.OpenAfterSave = s.ReadBoolean(QStringLiteral("OpenAfterSave"), false);
  o.CurrentProfile = s.ReadString(QStringLiteral("CurrentProfile"), QString());
  // A run that is not interactive keeps the record's own defaults for these fields, whatever is
  // stored.
  if (interactive) {
    s.ReadStringList(QStringLiteral("memorizedaccountids"), o.MemorizedAccountIDs);
    s.ReadStringList(QStringLiteral("AccountMapping"), o.AccountMapping);
    o.OneAccountPerFile = s.ReadBoolean(QStringLiteral("oneaccountperfile"), false);
    // Top and left may be negative and are kept; only width and height are raised to 0.
    o.FormTop = s.ReadInteger(QStringLiteral("formtop"), 0);
    o.FormLeft = s.ReadInteger(QStringLiteral("formleft"), 0);
    o.FormWidth = std::max(0, s.ReadInteger(QStringLiteral("formwidth"), 0));
    o.FormHeight = std::max(0, s.ReadInteger(QStringLiteral("formheight"), 0));
  }
  return o;
}

bool WriteWorkflowOptions(TStorage &st, const TWorkflowOptions &o) {
  // A closed store is refused before anything is written.
  if (!st.IsOpen())
    return false;
  QStringList targets;
  TOFXParser::FillQFXVersions(targets);
  st.WriteString(QStringLiteral("inputdateformat"), o.InputDateFormat);
  // An empty path leaves the stored one in place instead of blanking it.
  if (!o.LoadPath.isEmpty())
    st.WriteString(QStringLiteral("loadpath"), o.LoadPath);
  if (!o.SavePath.isEmpty())
    st.WriteString(QStringLiteral("savepath"), o.SavePath);
  st.WriteBoolean(QStringLiteral("OpenAfterSave"), o.OpenAfterSave);
  st.WriteBoolean(QStringLiteral("deterministicreference"), o.DeterministicReference);
  st.WriteBoolean(QStringLiteral("generateuniquereferences"), o.GenerateUniqueReferences);
  st.WriteString(QStringLiteral("DefaultCurrency"), o.Currency);
  st.WriteBoolean(QStringLiteral("ForceCurrency"), o.ForceCurrency);
  st.WriteString(QStringLiteral("DefaultBankID"), o.BankID);
  st.WriteStringList(QStringLiteral("BankIDList"), o.BankIDList);
  st.WriteString(QStringLiteral("BranchNumber"), o.BranchID);
  st.WriteStringList(QStringLiteral("BranchNumberList"), o.BranchIDList);
  st.WriteString(QStringLiteral("ofxoutputencoding"), o.OutputEncoding);
  st.WriteBoolean(QStringLiteral("memopayeeduplicate"), o.MemoFromName);
  st.WriteBoolean(QStringLiteral("allowemptyname"), o.AllowEmptyName);
  st.WriteString(QStringLiteral("INTUBID"), o.INTUBID);
  st.WriteString(QStringLiteral("INTUBIDSUPPORTS"), o.INTUBIDSupports);
  // The index goes back to a name, so a saved choice survives a reordered target list; an index
  // outside the list writes the first target.
  st.WriteString(QStringLiteral("qfxversion"), targets.value(o.QFXTarget, targets.value(0)));
  st.WriteInteger(QStringLiteral("outputdecimals"), o.OutputDecimals);
  st.WriteInteger(QStringLiteral("outputsharedecimals"), o.OutputShareDecimals);
  st.WriteBoolean(QStringLiteral("outputdecimalseparator"), o.DecimalComma);
  st.WriteString(QStringLiteral("inputdateformat"), o.InputDateFormat);
  st.WriteInteger(QStringLiteral("formtop"), o.FormTop);
  st.WriteInteger(QStringLiteral("formleft"), o.FormLeft);
  st.WriteInteger(QStringLiteral("formwidth"), o.FormWidth);
  st.WriteInteger(QStringLiteral("formheight"), o.FormHeight);
  // Removing the key makes the next read return its empty default, which means no profile is
  // selected.
  if (o.CurrentProfile.isEmpty())
    st.DeleteValue(QStringLiteral("CurrentProfile"));
  else
    st.WriteString(QStringLiteral("CurrentProfile"), o.CurrentProfile);
  st.WriteBoolean(QStringLiteral("nobodydetection"), o.ParseAsIs);
  st.WriteInteger(QStringLiteral("creditcardswitch"), o.CreditCardSwitch);
  if (!o.InputEncoding.isEmpty())
    st.WriteString(QStringLiteral("inputencoding"), o.InputEncoding);
  st.WriteStringList(QStringLiteral("payeemapping"), o.PayeeMapping);
  st.WriteStringList(QStringLiteral("payeecategorymapping"), o.PayeeCategoryMapping);
  st.WriteStringList(QStringLiteral("categorymapping"), o.CategoryMapping);
  st.WriteInteger(QStringLiteral("PayeeMapping.height"), o.PayeeMappingHeight);
  st.WriteInteger(QStringLiteral("CategoryMapping.height"), o.CategoryMappingHeight);
  // Both account lists are passed on even when empty, so a record read with interactive false must
  // not be written here: it never took over the stored lists.
  st.WriteStringList(QStringLiteral("memorizedaccountids"), o.MemorizedAccountIDs);
  st.WriteStringList(QStringLiteral("AccountMapping"), o.AccountMapping);
  st.WriteString(QStringLiteral("showdates"), o.ShowDates);
  st.WriteBoolean(QStringLiteral("oneaccountperfile"), o.OneAccountPerFile);
  // The answer is that of the flush; the single writes above are not checked.
  return st.Flush();
}

QString CountryOfLanguage(const QString &language) {
  qsizetype dash = language.indexOf(QLatin1Char('-'));
  // The underscore is tried only when there is no dash, so "pt_BR" gives "br" and a plain "en"
  // gives an empty string.
  if (dash < 0)
    dash = language.indexOf(QLatin1Char('_'));
  if (dash < 0)
    return QString();
  return language.mid(dash + 1).toLower();
}
