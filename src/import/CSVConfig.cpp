// The column mapping record, its defaults and the .csvmap profile files.
#include "import/CSVConfig.h"

#include "import/ColumnRoles.h"
#include "infra/Regional.h"
#include "infra/StrUtils.h"
#include "recognition/DateHelper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

#include <array>

namespace {

// The largest split count a profile may ask for. A statement never has this
// many split columns; the bound keeps a damaged profile from making the
// split arrays enormous.
constexpr qint32 kMaxSplitCount = 4096;

using TStringMember = QString TCSVConfig::*;

// Column roles stored before SPLITCOUNT, in file order (NAME stands after
// OUT); BALANCE follows the splits.
constexpr std::array kLeadingRoles{
    TColumnRole::Date,
    TColumnRole::Memo,
    TColumnRole::Check,
    TColumnRole::Amount,
    TColumnRole::AmountIn,
    TColumnRole::AmountOut,
    TColumnRole::Name,
    TColumnRole::Reference,
    TColumnRole::Reference2,
    TColumnRole::Account,
    TColumnRole::AccountID,
    TColumnRole::AccountType,
    TColumnRole::Address,
    TColumnRole::Category,
    TColumnRole::Tag,
    TColumnRole::Class,
    TColumnRole::IIFType,
    TColumnRole::Memo2,
    TColumnRole::Cleared,
    TColumnRole::Reimbursed,
    TColumnRole::InvestmentAction,
    TColumnRole::SecurityName,
    TColumnRole::Price,
    TColumnRole::Quantity,
    TColumnRole::Commission,
    TColumnRole::AmountTransferred,
    TColumnRole::Currency,
    TColumnRole::BankID,
    TColumnRole::ColumnType,
};

// Pairs a profile key with a pointer to the TCSVConfig string it fills. Resetting, loading and
// saving loop over the same table of these pairs, so an output value added to kOutputKeys is
// handled by the three of them.
struct TKeyedField {
  const char *Key;
  TStringMember Field;
};

// The output account's values, stored after FIELDSEPARATOR in file order.
constexpr std::array kOutputKeys{
    TKeyedField{"OUTPUTACCOUNTQIFTYPE", &TCSVConfig::OutputAccountQIFType},
    TKeyedField{"OUTPUTACCOUNTOFXTYPE", &TCSVConfig::OutputAccountOFXType},
    TKeyedField{"OUTPUTACCOUNTNAME", &TCSVConfig::OutputAccountName},
    TKeyedField{"OUTPUTACCOUNTID", &TCSVConfig::OutputAccountID},
    TKeyedField{"OUTPUTBANKID", &TCSVConfig::OutputBankID},
    TKeyedField{"OUTPUTBRANCHID", &TCSVConfig::OutputBranchID},
    TKeyedField{"OUTPUTCURRENCY", &TCSVConfig::OutputCurrency},
};

// Column roles stored after the output values, in file order.
constexpr std::array kTrailingRoles{
    TColumnRole::NameType,          TColumnRole::Entry,           TColumnRole::Billable,
    TColumnRole::Description,       TColumnRole::Notes,           TColumnRole::Adjustment,
    TColumnRole::ParentAccountName, TColumnRole::ParentAccountID, TColumnRole::ParentAccountType,
    TColumnRole::ParentClass,       TColumnRole::InvItem,         TColumnRole::Ticker,
};

// Every role is stored once: the leading ones, BALANCE and the trailing ones.
static_assert(kLeadingRoles.size() + 1 + kTrailingRoles.size() == kColumnRoleCount);

// The KEY=value lines of a profile: keys compared without regard to case,
// the first line of a key wins, a missing key reads as empty.
class TKeyValues {
public:
  explicit TKeyValues(const QStringList &lines) {
    FValues.reserve(lines.size());
    for (const QString &line : lines) {
      const qsizetype eq = line.indexOf(QLatin1Char('='));
      // The split is at the first equals sign, so a value may contain more of them:
      // "FIELDSEPARATOR==" gives the value "=". Nothing is trimmed, which lets a tab or a space
      // survive as a value.
      if (eq < 0)
        continue;
      const QString key = line.left(eq).toCaseFolded();
      // QHash::insert would replace an earlier entry, so this test is what makes the first line of
      // a key win.
      if (!FValues.contains(key))
        FValues.insert(key, line.mid(eq + 1));
    }
  }
  // The key must be folded here just as in the constructor, or the lookup would miss.
  QString Value(const QString &key) const { return FValues.value(key.toCaseFolded()); }
  QString Value(const char *key) const { return Value(QString::fromLatin1(key)); }

private:
  // Keyed by the case-folded key.
  QHash<QString, QString> FValues;
};

// A decimal integer; ok tells whether the text was one.
qint32 ReadInteger(const QString &s, bool &ok) {
  // On failure, including empty text, toInt returns 0 with ok false. Callers must look at ok to
  // tell that from a real 0.
  return s.toInt(&ok, 10);
}

// Appends KEY=value when the value is not empty.
void PutValue(QStringList &lines, const QString &key, const QString &value) {
  // Leaving the line out loses nothing, because TKeyValues reads a missing key as empty.
  if (!value.isEmpty())
    lines.append(key + QLatin1Char('=') + value);
}
void PutValue(QStringList &lines, const char *key, const QString &value) {
  PutValue(lines, QString::fromLatin1(key), value);
}

// Windows-1252 code points of the bytes 0x80..0x9F; the five bytes the code
// page leaves undefined map to the control characters of the same value.
constexpr std::array<char16_t, 32> kCp1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Each byte becomes exactly one UTF-16 unit, so the output can be sized first and filled in place.
// Bytes outside 0x80..0x9F have the same value as their code point.
QString DecodeCp1252(QByteArrayView bytes) {
  QString out;
  out.resize(bytes.size());
  QChar *p = out.data();
  for (const char c : bytes) {
    // Plain char may be signed, and a byte such as 0x85 would then be negative, fail the range
    // test and be widened wrongly. As unsigned it gives table index 5.
    const auto b = static_cast<unsigned char>(c);
    *p++ = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
  }
  return out;
}

// Picks the encoding by byte order mark first, which is cut off so that it does not become part of
// the first key. Without a mark the bytes are tried as UTF-8, then read as Windows-1252, a
// decoding that cannot fail.
QString DecodeProfileBytes(const QByteArray &bytes) {
  QByteArrayView view(bytes);
  if (view.startsWith("\xEF\xBB\xBF")) {
    QStringDecoder dec(QStringConverter::Utf8);
    return dec.decode(view.sliced(3));
  }
  if (view.startsWith("\xFF\xFE")) {
    QStringDecoder dec(QStringConverter::Utf16LE);
    return dec.decode(view.sliced(2));
  }
  if (view.startsWith("\xFE\xFF")) {
    QStringDecoder dec(QStringConverter::Utf16BE);
    return dec.decode(view.sliced(2));
  }
  // Stateless makes a sequence cut short at the end count as an error instead of being held back
  // for a next call.
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  // decode() returns a deferred result that is converted when assigned to a QString. The type must
  // stay QString, not auto, so that the decoding has run before hasError() is asked. A lone byte
  // 0xE9, for example, is invalid UTF-8 and leads to the Windows-1252 branch.
  QString text = utf8.decode(view);
  if (!utf8.hasError())
    return text;
  return DecodeCp1252(view);
}

QString ErrorText(const QFileDevice &file) {
  return file.fileName() + QStringLiteral(": ") + file.errorString();
}

// Callers that do not want the message pass a null pointer.
void SetError(QString *error, const QString &text) {
  if (error)
    *error = text;
}

} // namespace

// Clears the column mapping and the output account, then sets the layout defaults. The separator
// and the date format come from the current regional settings, so the result can differ between
// machines.
void ResetCSVConfig(TCSVConfig &config) {
  for (const TColumnRole role : AllColumnRoles())
    ColumnOf(config, role).clear();
  for (const TKeyedField &k : kOutputKeys)
    (config.*k.Field).clear();
  config.CHasHeader = true;
  config.StartLine = 1;
  config.CFieldSeparator = Regional().ListSeparator;
  config.CDateFormat = TDateHelper::GetCurrentDateFormat();
  config.ReadyWithoutReview = false;
  config.SplitCount = 0;
  config.SplitFields.clear();
  config.SplitCategoryFields.clear();
  config.SplitAmountPattern = QStringLiteral("Split");
  config.SplitCategoryPattern = QStringLiteral("SplitCategory");
}

void ResetCSVConfigKeepLayout(const TCSVConfig &source, TCSVConfig &config) {
  // Copy the geometry first: source and config may be the same record.
  const qint32 startLine = source.StartLine;
  const QChar separator = source.CFieldSeparator;
  const bool hasHeader = source.CHasHeader;
  // This has to be a copy, not a reference: when both arguments are one record, the reset
  // overwrites the source as well.
  const QString dateFormat = source.CDateFormat;
  ResetCSVConfig(config);
  config.StartLine = startLine;
  config.CFieldSeparator = separator;
  config.CHasHeader = hasHeader;
  config.CDateFormat = dateFormat;
}

// Starts from the defaults, then overwrites them from the lines. The date format is not read from
// the profile, so it keeps the current one set by the reset. Damaged numbers fall back to usable
// values, and no error is reported.
void LoadCSVConfig(const QStringList &lines, TCSVConfig &config) {
  ResetCSVConfig(config);
  const TKeyValues values(lines);

  for (const TColumnRole role : AllColumnRoles())
    ColumnOf(config, role) = values.Value(ColumnRoleProfileKey(role));
  for (const TKeyedField &k : kOutputKeys)
    config.*k.Field = values.Value(k.Key);
  // PAYEE is accepted as another key for the name column. This must follow the role loop, since a
  // value stored under the name role's own key takes precedence.
  if (config.NameField.isEmpty())
    config.NameField = values.Value("PAYEE");

  bool ok = false;
  qint32 splitCount = ReadInteger(values.Value("SPLITCOUNT"), ok);
  if (!ok || splitCount < 0)
    splitCount = 0;
  // The cap comes before the reserves and the loop, which both depend on the count: a profile
  // asking for 1000000 splits gets 4096.
  splitCount = qMin(splitCount, kMaxSplitCount);
  config.SplitCount = splitCount;
  config.SplitFields.clear();
  config.SplitCategoryFields.clear();
  config.SplitFields.reserve(splitCount);
  config.SplitCategoryFields.reserve(splitCount);
  // Profile keys count from 1, list entries from 0. A missing key still appends an empty string,
  // so both lists end with exactly SplitCount entries and the same index means the same split.
  for (qint32 n = 1; n <= splitCount; ++n) {
    const QString num = QString::number(n);
    config.SplitFields.append(values.Value(QStringLiteral("SPLIT") + num));
    config.SplitCategoryFields.append(values.Value(QStringLiteral("SPLITCATEGORY") + num));
  }

  const QString separator = values.Value("FIELDSEPARATOR");
  // A separator is a single character, so the rest of a longer value is ignored. Without a value
  // the regional default from the reset stays.
  if (!separator.isEmpty())
    config.CFieldSeparator = separator.at(0);

  // Anything but "1" means no header, and so does a missing line, whatever the reset has set.
  config.CHasHeader = values.Value("HASHEADER") == QLatin1String("1");

  const qint32 startLine = ReadInteger(values.Value("STARTLINE"), ok);
  // Lines count from 1, so zero, a negative number or unreadable text becomes 1.
  config.StartLine = (ok && startLine > 0) ? startLine : 1;

  // Assigned even when missing, replacing the defaults from the reset. Saving leaves out an empty
  // pattern, so it comes back empty here instead of turning into "Split".
  config.SplitAmountPattern = values.Value("SPLITAMOUNTPATTERN");
  config.SplitCategoryPattern = values.Value("SPLITCATEGORYPATTERN");
}

// Replaces the content of lines with the profile text that LoadCSVConfig reads back. Empty strings
// are left out, while the split count, header flag, start line and separator are always written.
void SaveCSVConfig(const TCSVConfig &config, QStringList &lines) {
  lines.clear();
  for (const TColumnRole role : kLeadingRoles)
    PutValue(lines, ColumnRoleProfileKey(role), ColumnOf(config, role));

  // The arrays should hold SplitCount entries; a shorter array writes empty
  // (so absent) values rather than reading past its end.
  const qint32 splitCount = qMax<qint32>(config.SplitCount, 0);
  lines.append(QStringLiteral("SPLITCOUNT=") + QString::number(splitCount));
  // Stops at the longer of the two lists, as beyond it there would be nothing to write. With
  // SplitCount 3, two amount columns and one category column, two rounds run and SPLITCOUNT=3 is
  // still stored; loading fills the third split with empty strings.
  const qsizetype written = qMin<qsizetype>(
      splitCount, qMax(config.SplitFields.size(), config.SplitCategoryFields.size()));
  for (qsizetype i = 0; i < written; ++i) {
    const QString num = QString::number(i + 1);
    // QList::value() returns an empty string past the end, which covers the shorter of the two
    // lists; at() or [] must not be used here.
    PutValue(lines, QStringLiteral("SPLIT") + num, config.SplitFields.value(i));
    PutValue(lines, QStringLiteral("SPLITCATEGORY") + num, config.SplitCategoryFields.value(i));
  }

  PutValue(lines, ColumnRoleProfileKey(TColumnRole::Balance), config.BalanceField);
  lines.append(QStringLiteral("HASHEADER=") +
               (config.CHasHeader ? QLatin1Char('1') : QLatin1Char('0')));
  lines.append(QStringLiteral("STARTLINE=") + QString::number(config.StartLine));
  lines.append(QStringLiteral("FIELDSEPARATOR=") + config.CFieldSeparator);
  for (const TKeyedField &k : kOutputKeys)
    PutValue(lines, k.Key, config.*k.Field);
  for (const TColumnRole role : kTrailingRoles)
    PutValue(lines, ColumnRoleProfileKey(role), ColumnOf(config, role));
  PutValue(lines, "SPLITAMOUNTPATTERN", config.SplitAmountPattern);
  PutValue(lines, "SPLITCATEGORYPATTERN", config.SplitCategoryPattern);
}

// The byte order mark makes DecodeProfileBytes take its UTF-8 branch without guessing. Lines must
// not contain line breaks themselves, since reading would split them there.
QByteArray EncodeCSVProfileText(const QStringList &lines) {
  QByteArray out("\xEF\xBB\xBF");
  for (const QString &line : lines) {
    out += line.toUtf8();
    out += "\r\n";
  }
  return out;
}

// Accepts CR LF, a lone LF or a lone CR, even mixed. In "A=1\r\nB=2" the CR at 3 ends the first
// line, the LF at 4 is skipped, and the second line starts at 5. Empty lines are kept; TKeyValues
// ignores them.
QStringList DecodeCSVProfileText(const QByteArray &bytes) {
  const QString text = DecodeProfileBytes(bytes);
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
      continue;
    lines.append(text.mid(start, i - start));
    if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
      ++i;
    start = i + 1;
  }
  // Adds a last line that has no line end. Text that ends with a line break has start equal to n
  // and gets no extra empty line.
  if (start < n)
    lines.append(text.mid(start));
  return lines;
}

// The result ends with a slash, which CSVProfileFileName and FindCSVProfileFile rely on when they
// append the file name directly. An empty base gives a relative path.
QString CSVProfileFolder(const QString &baseFolder) {
  QString folder = baseFolder;
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) &&
      !folder.endsWith(QDir::separator()))
    folder += QLatin1Char('/');
  return folder + QStringLiteral("CSV Mappings/");
}

bool CreateCSVProfileFolder(const QString &profileFolder) {
  // mkpath also creates missing parents and returns true when the folder already exists.
  return QDir().mkpath(profileFolder);
}

// Judges the trimmed name but does not return it, so a caller must trim too before building a file
// name. With slashes, backslashes and colons refused, an accepted name stays a plain file name
// inside the profile folder.
bool IsValidCSVProfileName(const QString &name) {
  const QString trimmed = Trim(name);
  if (trimmed.isEmpty() || trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
    return false;
  static const QString kRefused = QStringLiteral("<>:\"/\\|?*");
  for (const QChar c : trimmed) {
    if (c.unicode() < 32 || kRefused.contains(c))
      return false;
  }
  return true;
}

QString CSVProfileFileName(const QString &profileFolder, const QString &name) {
  return profileFolder + name + QLatin1String(kCSVProfileExtension);
}

QString CSVProfileName(const QString &fileName) {
  const QString base = QFileInfo(fileName).fileName();
  const QLatin1String ext(kCSVProfileExtension);
  // Cutting the extension as a whole keeps other dots in the name. A file with another extension
  // loses just its last part: "my.bank.txt" gives "my.bank".
  if (base.endsWith(ext, Qt::CaseInsensitive))
    return base.chopped(ext.size());
  const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? base : base.left(dot);
}

QStringList ListCSVProfiles(const QString &profileFolder) {
  QStringList names;
  const QDir dir(profileFolder);
  const QStringList files = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  const QLatin1String ext(kCSVProfileExtension);
  for (const QString &file : files) {
    // The size test drops a file whose whole name is the extension, as its profile name would be
    // empty.
    if (file.size() > ext.size() && file.endsWith(ext, Qt::CaseInsensitive))
      names.append(file.chopped(ext.size()));
  }
  return names;
}

QStringList CSVProfileChoices(const QString &profileFolder, const QString &autoEntry) {
  QStringList choices;
  // The automatic entry is always first, so a profile's position here is one more than in
  // ListCSVProfiles.
  choices.append(autoEntry.isEmpty() ? QString::fromLatin1(kCSVProfileAuto) : autoEntry);
  choices.append(ListCSVProfiles(profileFolder));
  return choices;
}

// Returns the path as the file is really named, or an empty string when there is none. The exact
// spelling is tried first and wins when several files differ only in letter case.
QString FindCSVProfileFile(const QString &profileFolder, const QString &name) {
  const QString exact = CSVProfileFileName(profileFolder, name);
  if (QFileInfo(exact).isFile())
    return exact;
  // Profiles copied from other systems may carry another letter case
  // ("Bank.CSVMAP"); the listing shows them, so they must load too.
  const QString wanted = name + QLatin1String(kCSVProfileExtension);
  const QStringList files = QDir(profileFolder).entryList(QDir::Files, QDir::Name);
  for (const QString &file : files)
    if (file.compare(wanted, Qt::CaseInsensitive) == 0)
      return profileFolder + file;
  return QString();
}

bool CSVProfileExists(const QString &profileFolder, const QString &name) {
  return !FindCSVProfileFile(profileFolder, name).isEmpty();
}

// Returns the first free name in Mapping1, Mapping2 and so on. Letter case does not matter, so an
// existing "mapping1" leads to "Mapping2". The name is not reserved: until a file is written, the
// next call proposes it again.
QString ProposeCSVProfileName(const QString &profileFolder) {
  for (int n = 1;; ++n) {
    const QString name = QStringLiteral("Mapping") + QString::number(n);
    if (!CSVProfileExists(profileFolder, name))
      return name;
  }
}

bool WriteCSVProfileFile(const QString &fileName, const TCSVConfig &config, QString *error) {
  QStringList lines;
  SaveCSVConfig(config, lines);
  const QByteArray bytes = EncodeCSVProfileText(lines);
  // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure before
  // that leaves an existing profile as it was.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    SetError(error, ErrorText(file));
    return false;
  }
  if (file.write(bytes) != bytes.size()) {
    // The message is taken before cancelWriting(), while the file still holds the error of the
    // failed write.
    SetError(error, ErrorText(file));
    file.cancelWriting();
    return false;
  }
  if (!file.commit()) {
    SetError(error, ErrorText(file));
    return false;
  }
  return true;
}

// The record is changed only after the whole file has been read, so on failure the caller keeps
// its old mapping.
bool ReadCSVProfileFile(const QString &fileName, TCSVConfig &config, QString *error) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    SetError(error, ErrorText(file));
    return false;
  }
  const QByteArray bytes = file.readAll();
  // readAll() has no failure result of its own: after a read error it returns what it got so far.
  // Without this test a partly read profile would load as if complete.
  if (file.error() != QFileDevice::NoError) {
    SetError(error, ErrorText(file));
    return false;
  }
  LoadCSVConfig(DecodeCSVProfileText(bytes), config);
  config.CDateFormat = TDateHelper::GetCurrentDateFormat();
  return true;
}

// Does not create the folder; CreateCSVProfileFolder must have done so, or opening the file fails.
bool SaveCSVProfile(const QString &profileFolder, const QString &name, const TCSVConfig &config,
                    QString *error) {
  const QString trimmed = Trim(name);
  if (!IsValidCSVProfileName(trimmed)) {
    SetError(error, QStringLiteral("Invalid profile name: ") + name);
    return false;
  }
  // An existing file is overwritten under its own spelling, so saving "bank" over "Bank.CSVMAP"
  // does not leave two profiles that differ only in letter case.
  QString fileName = FindCSVProfileFile(profileFolder, trimmed);
  if (fileName.isEmpty())
    fileName = CSVProfileFileName(profileFolder, trimmed);
  return WriteCSVProfileFile(fileName, config, error);
}

// Applies the same trimming and name check as SaveCSVProfile, so a name accepted for saving also
// loads. On failure config is unchanged.
bool LoadCSVProfile(const QString &profileFolder, const QString &name, TCSVConfig &config,
                    QString *error) {
  const QString trimmed = Trim(name);
  if (!IsValidCSVProfileName(trimmed)) {
    SetError(error, QStringLiteral("Invalid profile name: ") + name);
    return false;
  }
  const QString fileName = FindCSVProfileFile(profileFolder, trimmed);
  if (fileName.isEmpty()) {
    // The search gave no path, so the message shows the one the profile would normally have.
    SetError(error,
             CSVProfileFileName(profileFolder, trimmed) + QStringLiteral(": file not found"));
    return false;
  }
  return ReadCSVProfileFile(fileName, config, error);
}
