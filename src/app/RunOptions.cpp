/*
 * Turns the command-line arguments into one TRunOptions. ParseRunOptions splits each argument into
 * name and value, looks the name up in kOptions and hands it to ApplyOption, which checks the
 * value and stores it either in a field of its own or as a settings key and value in Settings.
 * SettingKeys describes what --set accepts, and CheckSettingAssignment applies those rules.
 * TOverlaySettingsSource then answers settings reads from the collected overrides first and from
 * the base source otherwise. Errors travel as ready-made message texts, an empty string meaning
 * success, and the first one ends the parsing.
 */
#include "app/RunOptions.h"

#include "import/CSVConfig.h"
#include "import/TextDecoding.h"
#include "infra/SettingsHelper.h"
#include "infra/Translator.h"
#include "qfx/FiDirectory.h"
#include "qfx/OFXParser.h"
#include "recognition/AmountHelper.h"

#include <QRegularExpression>

namespace {

// --- Value lists -------------------------------------------------------------

struct TNamedValue {
  const char *Name;  // on the command line
  const char *Value; // in the settings file
};

// The input-encoding entries by the names of their encodings.
constexpr TNamedValue kInputEncodings[] = {
    {"auto", "[auto]"},
    {"windows-1252", "Western (ANSI)"},
    {"utf-8", "UTF8"},
    {"utf-16le", "Unicode"},
    {"windows-1250", "Polish"},
    {"windows-1255", "Hebrew"},
    {"shift_jis", "Japanese"},
    {"windows-1251", "Cyrillic (Windows-1251)"},
    {"koi8-r", "Cyrillic (KOI8-R)"},
    {"windows-1253", "Greek"},
    {"windows-1257", "Baltic"},
    {"gb18030", "Chinese Simplified (GB18030)"},
    {"big5", "Chinese Traditional (Big5)"},
};

// The QFX targets, in the order of the target list.
constexpr const char *kTargets[] = {"quicken-2018", "quicken-2017", "quicken-2016", "ynab", "qfx"};

// The position in this list is the value stored in FieldSeparator, so the order matters. The loop
// bound and the error text in ApplyOption repeat these four entries and have to change with them.
constexpr const char *kSeparators[] = {"auto", "comma", "semicolon", "tab"};

// The entry of list equal to value without regard to case; empty when none.
QString FindEntry(const QStringList &list, const QString &value) {
  // Returns the list's own spelling rather than the typed one, so that what reaches the settings
  // has the stored form. Callers take an empty result as "not found", which means an empty entry
  // could not be told from a miss.
  for (const QString &entry : list)
    if (entry.compare(value, Qt::CaseInsensitive) == 0)
      return entry;
  return QString();
}

QString Quoted(const QString &s) {
  return QLatin1Char('"') + s + QLatin1Char('"');
}

// Accepts ASCII 0 to 9 only, so signs, spaces and digits of other scripts fail. An empty string
// passes, because the loop finds nothing to refuse; callers that need at least one digit test for
// that themselves.
bool IsDigits(const QString &s) {
  for (const QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return false;
  return true;
}

// A whole number in [min, max].
bool ReadNumber(const QString &s, int min, int max, int &n) {
  // Nine digits are at most 999999999, which fits an int, so toInt cannot overflow below. The
  // limit counts leading zeros too: "0000000005" is refused for its length, although its value is
  // 5.
  if (s.isEmpty() || s.size() > 9 || !IsDigits(s))
    return false;
  // n is written before the range is tested, so a caller may use it only when the result is true.
  n = s.toInt();
  return n >= min && n <= max;
}

// An account number as typed: digits, with spaces or dashes between groups.
// Why an account number given on the command line cannot be written; empty
// when it can (1 to 22 letters or digits, spaces and hyphens aside).
QString AccountNumberProblem(const QString &s) {
  // The parser's own rule decides first; everything after this line only picks the most helpful
  // message for a number already refused.
  if (!TOFXParser::GivenAccountNumber(s).isEmpty())
    return QString();
  // Grouping characters are dropped so that an IBAN typed in blocks still matches, and so that the
  // length reported counts only what the limit counts.
  QString compact = s;
  compact.remove(QLatin1Char(' '));
  compact.remove(QLatin1Char('-'));
  // Two letters, two digits and 12 to 30 more characters, 16 to 34 in all. This is tested before
  // the plain length check, since a long IBAN would otherwise only be reported as too long.
  static const QRegularExpression iban(QStringLiteral("^[A-Za-z]{2}[0-9]{2}[A-Za-z0-9]{12,30}$"));
  if (iban.match(compact).hasMatch())
    return CoreText(10888, "an account number of at most %1 letters or digits (this looks like "
                           "an IBAN of %2; give the account number instead)")
        .arg(TOFXParser::kMaxAccountNumberLength)
        .arg(compact.size());
  if (compact.size() > TOFXParser::kMaxAccountNumberLength)
    return CoreText(10889, "an account number of at most %1 letters or digits (it has %2)")
        .arg(TOFXParser::kMaxAccountNumberLength)
        .arg(compact.size());
  // What is left is neither IBAN-like nor too long: for example an empty value, or one with a
  // character that is not allowed.
  return CoreText(10890, "an account number of 1 to %1 letters or digits (or LABEL=NUMBER)")
      .arg(TOFXParser::kMaxAccountNumberLength);
}

QStringList AccountTypeNames() {
  QStringList types;
  TOFXParser::FillAccountTypes(types);
  return types;
}

QStringList Lower(const QStringList &list) {
  QStringList out;
  for (const QString &s : list)
    out.append(s.toLower());
  return out;
}

// --- The options -------------------------------------------------------------

enum class TArg { None, Required };

// One long option as the parser sees it. Name is without the leading "--"; Arg decides whether the
// following argument is consumed as the value.
struct TOptionEntry {
  const char *Name;
  TArg Arg;
  bool HasNoForm; // an on/off option with a "--no-" form
};

// A name listed here is accepted by the parser, but it takes effect only through an entry in
// kSwitches or a branch in ApplyOption; without either it is silently ignored. "no-clobber" is an
// option in its own right, not the off form of a "clobber".
constexpr TOptionEntry kOptions[] = {
    {"help", TArg::None, false},
    {"version", TArg::None, false},
    {"profile", TArg::Required, false},
    {"preview", TArg::None, false},
    {"format", TArg::Required, false},
    {"quiet", TArg::None, true},
    {"verbose", TArg::None, true},
    {"strict", TArg::None, true},
    {"skip-unreadable", TArg::None, true},
    {"from", TArg::Required, false},
    {"to", TArg::Required, false},
    {"no-clobber", TArg::None, false},
    {"list-profiles", TArg::None, false},
    {"save-profile", TArg::Required, false},
    {"date-order", TArg::Required, false},
    {"charges-positive", TArg::None, true},
    {"encoding", TArg::Required, false},
    {"separator", TArg::Required, false},
    {"parse-as-is", TArg::None, true},
    {"year", TArg::Required, false},
    {"currency", TArg::Required, false},
    {"force-currency", TArg::None, true},
    {"intu-bid", TArg::Required, false},
    {"bank-id", TArg::Required, false},
    {"branch-id", TArg::Required, false},
    {"target", TArg::Required, false},
    {"output-encoding", TArg::Required, false},
    {"decimals", TArg::Required, false},
    {"decimal-comma", TArg::None, true},
    {"deterministic-ids", TArg::None, true},
    {"account-type", TArg::Required, false},
    {"account-id", TArg::Required, false},
    {"set", TArg::Required, false},
};

// The settings key of each on/off option.
constexpr TNamedValue kSwitches[] = {
    {"charges-positive", "creditcardswitch"},
    {"parse-as-is", "nobodydetection"},
    {"force-currency", "ForceCurrency"},
    {"decimal-comma", "outputdecimalseparator"},
    {"deterministic-ids", "deterministicreference"},
};

const TOptionEntry *FindOption(const QString &name) {
  for (const TOptionEntry &o : kOptions)
    if (name == QLatin1String(o.Name))
      return &o;
  return nullptr;
}

// The three texts are filled in by a single arg call, so a typed value that itself contains "%1"
// or "%3" is shown as it is and not substituted again.
QString BadValue(const QString &option, const QString &value, const QString &expected) {
  return CoreText(10876, "%1: %2 is not %3").arg(option, Quoted(value), expected);
}

QString OneOf(const QStringList &list) {
  return CoreText(10877, "one of %1").arg(list.join(QStringLiteral(", ")));
}

// Splits "LABEL=VALUE" at its last "=" (labels may hold one, values do not).
TAccountChoice SplitChoice(const QString &value) {
  // "A=B=123" gives the label "A=B" and the value "123". Without "=" the whole text is the value
  // and the label is empty. "=123" gives an empty label as well, so callers look for "=" in the
  // original text to tell the two apart.
  const qsizetype eq = value.lastIndexOf(QLatin1Char('='));
  if (eq < 0)
    return {QString(), value};
  return {value.left(eq), value.mid(eq + 1)};
}

// Applies one option with its value; returns the usage error or empty.
QString ApplyOption(const TOptionEntry &entry, bool on, const QString &value, int currentYear,
                    TRunOptions &r) {
  const QString name = QLatin1String(entry.Name);
  const QString option = QStringLiteral("--") + name;
  // Records a stored setting together with the option that gave it. Entries are appended and never
  // replaced; a repeated key is resolved later by TOverlaySettingsSource::Find, which takes the
  // last one.
  auto set = [&r, &option](const QString &key, const QString &v) {
    r.Settings.append({key, v, option});
  };
  // The plain on/off settings need no branch below: --force-currency stores ForceCurrency as "1",
  // --no-force-currency stores it as "0". The off form is stored too, so that it overrides a saved
  // "1".
  for (const TNamedValue &s : kSwitches) {
    if (name == QLatin1String(s.Name)) {
      set(QLatin1String(s.Value), on ? QStringLiteral("1") : QStringLiteral("0"));
      return QString();
    }
  }
  if (name == QLatin1String("help")) {
    r.Help = true;
  } else if (name == QLatin1String("version")) {
    r.Version = true;
  } else if (name == QLatin1String("profile")) {
    // Set even for auto, since an empty Profile alone would not tell "detect" from "option not
    // given". Clearing Profile also lets a later --profile auto undo a name given earlier.
    r.ProfileGiven = true;
    if (value.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0 ||
        value == QLatin1String(kCSVProfileAuto)) {
      r.Profile.clear();
    } else if (IsValidCSVProfileName(value)) {
      r.Profile = value;
    } else {
      return BadValue(option, value, CoreText(10878, "a profile name or auto"));
    }
  } else if (name == QLatin1String("preview")) {
    r.Preview = true;
  } else if (name == QLatin1String("format")) {
    // The index in PreviewFormatNames is cast directly to TPreviewFormat, so both must keep the
    // same order: "JSON" is lowered to "json", found at 2 and becomes TPreviewFormat::Json.
    const qsizetype f = PreviewFormatNames().indexOf(value.toLower());
    if (f < 0)
      return BadValue(option, value, OneOf(PreviewFormatNames()));
    r.Format = static_cast<TPreviewFormat>(f);
  } else if (name == QLatin1String("quiet")) {
    // --quiet and --verbose share one field, so the last one given counts. Either "--no-" form
    // goes back to Normal whatever was set before: --verbose --no-quiet ends as Normal.
    r.Verbosity = on ? TVerbosity::Quiet : TVerbosity::Normal;
  } else if (name == QLatin1String("verbose")) {
    r.Verbosity = on ? TVerbosity::Verbose : TVerbosity::Normal;
  } else if (name == QLatin1String("strict")) {
    r.Strict = on;
  } else if (name == QLatin1String("skip-unreadable")) {
    r.SkipUnreadable = on;
  } else if (name == QLatin1String("from") || name == QLatin1String("to")) {
    const QDate d = QDate::fromString(value, Qt::ISODate);
    if (!d.isValid())
      return BadValue(option, value, CoreText(10880, "a date written YYYY-MM-DD"));
    (name == QLatin1String("from") ? r.From : r.To) = d;
    // Runs after each of the two options, so the order in which they are given does not matter; it
    // has effect only once both dates are set. Equal dates pass and select a single day.
    if (r.From.isValid() && r.To.isValid() && r.From > r.To)
      return CoreText(10881, "--from %1 is after --to %2")
          .arg(r.From.toString(Qt::ISODate), r.To.toString(Qt::ISODate));
  } else if (name == QLatin1String("no-clobber")) {
    r.NoClobber = true;
  } else if (name == QLatin1String("list-profiles")) {
    r.ListProfiles = true;
  } else if (name == QLatin1String("save-profile")) {
    // "auto" is refused in any letter case because --profile reads that word as detection, so a
    // profile saved under it could not be chosen by name.
    if (!IsValidCSVProfileName(value) ||
        value.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
      return BadValue(option, value, CoreText(10879, "a profile name"));
    r.SaveProfile = value;
  } else if (name == QLatin1String("date-order")) {
    const QString order = FindEntry(InputDateFormatChoices(), value);
    if (order.isEmpty())
      return BadValue(option, value, OneOf(InputDateFormatChoices()));
    set(QStringLiteral("inputdateformat"), order);
  } else if (name == QLatin1String("encoding")) {
    // Translates the command-line name into the settings entry, so "utf-8" is stored as "UTF8".
    // The settings spelling is not looked up here; --set inputencoding is the way that takes the
    // entries themselves.
    for (const TNamedValue &e : kInputEncodings) {
      if (value.compare(QLatin1String(e.Name), Qt::CaseInsensitive) == 0) {
        set(QStringLiteral("inputencoding"), QLatin1String(e.Value));
        return QString();
      }
    }
    return BadValue(option, value, OneOf(InputEncodingOptionNames()));
  } else if (name == QLatin1String("separator")) {
    // Stores the position instead of a setting: "semicolon" gives 2. The initial -1 stays when the
    // option is not given.
    for (int i = 0; i < 4; ++i) {
      if (value.compare(QLatin1String(kSeparators[i]), Qt::CaseInsensitive) == 0) {
        r.FieldSeparator = i;
        return QString();
      }
    }
    return BadValue(option, value,
                    OneOf({QStringLiteral("auto"), QStringLiteral("comma"),
                           QStringLiteral("semicolon"), QStringLiteral("tab")}));
  } else if (name == QLatin1String("year")) {
    int year = 0;
    if (!ReadNumber(value, 1900, currentYear + 100, year))
      return BadValue(option, value,
                      CoreText(10883, "a number from %1 to %2").arg(1900).arg(currentYear + 100));
    r.Year = year;
  } else if (name == QLatin1String("currency")) {
    const QString code = FindEntry(TAmountHelper::Currencies(), value);
    if (code.isEmpty())
      return BadValue(option, value, CoreText(10884, "a currency code the currency box lists"));
    set(QStringLiteral("DefaultCurrency"), code);
  } else if (name == QLatin1String("intu-bid") || name == QLatin1String("bank-id") ||
             name == QLatin1String("branch-id")) {
    // The emptiness test is needed because IsDigits accepts an empty string. The value is kept as
    // text, not converted, so leading zeros survive and its length is not limited here.
    if (value.isEmpty() || !IsDigits(value))
      return BadValue(option, value, CoreText(10885, "a number (digits only)"));
    set(name == QLatin1String("intu-bid")  ? QStringLiteral("INTUBID")
        : name == QLatin1String("bank-id") ? QStringLiteral("DefaultBankID")
                                           : QStringLiteral("BranchNumber"),
        value);
  } else if (name == QLatin1String("target")) {
    QStringList targets;
    TOFXParser::FillQFXVersions(targets);
    const QStringList names = TargetOptionNames();
    // A short name is matched by position: "ynab" is at 3 in kTargets and selects targets.at(3),
    // so kTargets must follow the order of FillQFXVersions. Failing that, the full text of a
    // target is accepted in any letter case.
    qsizetype i = names.indexOf(value.toLower());
    if (i < 0)
      i = targets.indexOf(FindEntry(targets, value));
    // The upper bound guards targets.at(i) in case kTargets holds more names than the parser lists
    // targets.
    if (i < 0 || i >= targets.size())
      return BadValue(option, value, OneOf(names));
    set(QStringLiteral("qfxversion"), targets.at(i));
  } else if (name == QLatin1String("output-encoding")) {
    const QString encoding = FindEntry(OutputEncodingChoices(), value);
    if (encoding.isEmpty())
      return BadValue(option, value, OneOf(Lower(OutputEncodingChoices())));
    set(QStringLiteral("ofxoutputencoding"), encoding);
  } else if (name == QLatin1String("decimals")) {
    int n = 0;
    if (!ReadNumber(value, 0, 6, n))
      return BadValue(option, value, CoreText(10883, "a number from %1 to %2").arg(0).arg(6));
    set(QStringLiteral("outputdecimals"), QString::number(n));
  } else if (name == QLatin1String("account-type")) {
    TAccountChoice c = SplitChoice(value);
    const QString type = FindEntry(AccountTypeNames(), c.Value);
    if (type.isEmpty())
      return BadValue(option, value,
                      CoreText(10886, "%1 (or LABEL=TYPE)").arg(OneOf(Lower(AccountTypeNames()))));
    // An "=" with nothing before it is an error rather than a choice without a label, which would
    // be applied to the statement's one account.
    if (value.contains(QLatin1Char('=')) && c.Label.isEmpty())
      return BadValue(option, value,
                      CoreText(10887, "%1 with a label").arg(QStringLiteral("LABEL=TYPE")));
    c.Value = type;
    r.AccountTypes.append(c);
  } else if (name == QLatin1String("account-id")) {
    const TAccountChoice c = SplitChoice(value);
    if (const QString problem = AccountNumberProblem(c.Value); !problem.isEmpty())
      return BadValue(option, value, problem);
    if (value.contains(QLatin1Char('=')) && c.Label.isEmpty())
      return BadValue(option, value,
                      CoreText(10887, "%1 with a label").arg(QStringLiteral("LABEL=NUMBER")));
    r.AccountIDs.append(c);
  } else if (name == QLatin1String("set")) {
    TSettingOverride o;
    // CheckSettingAssignment may fill o before it finds an error, so o is appended only after the
    // returned text has been checked.
    const QString error = CheckSettingAssignment(value, o);
    if (!error.isEmpty())
      return error;
    r.Settings.append(o);
  }
  return QString();
}

} // namespace

// --- Settings keys -------------------------------------------------------------

const QList<TSettingKeyInfo> &SettingKeys() {
  // Built on the first call and kept for the rest of the run, so the returned reference, and the
  // pointers CheckSettingAssignment takes into the list, stay valid. The choice lists are captured
  // at that moment.
  static const QList<TSettingKeyInfo> keys = [] {
    QStringList targets;
    TOFXParser::FillQFXVersions(targets);
    using K = TSettingKind;
    // The three helpers fill only the fields their kind uses: Choices for a choice, Min and Max
    // (both inclusive) for an integer, neither for the others.
    const auto choice = [](const char *key, const QStringList &choices) {
      return TSettingKeyInfo{QLatin1String(key), K::Choice, choices, 0, 0};
    };
    const auto integer = [](const char *key, int min, int max) {
      return TSettingKeyInfo{QLatin1String(key), K::Integer, {}, min, max};
    };
    const auto of = [](const char *key, K kind) {
      return TSettingKeyInfo{QLatin1String(key), kind, {}, 0, 0};
    };
    return QList<TSettingKeyInfo>{
        of("language", K::Language),
        of("loadpath", K::WindowOnly),
        of("savepath", K::WindowOnly),
        of("payeemapping", K::List),
        of("payeecategorymapping", K::List),
        of("categorymapping", K::List),
        of("PayeeMapping.height", K::WindowOnly),
        of("CategoryMapping.height", K::WindowOnly),
        of("nobodydetection", K::Boolean),
        integer("creditcardswitch", 0, 1),
        choice("inputdateformat", InputDateFormatChoices()),
        integer("outputdecimals", 0, 6),
        integer("outputsharedecimals", 0, 10),
        of("outputdecimalseparator", K::Boolean),
        choice("ofxoutputencoding", OutputEncodingChoices()),
        of("DefaultBankID", K::Digits),
        of("BankIDList", K::List),
        of("BranchNumber", K::Digits),
        of("BranchNumberList", K::List),
        choice("DefaultCurrency", TAmountHelper::Currencies()),
        of("ForceCurrency", K::Boolean),
        of("deterministicreference", K::Boolean),
        of("generateuniquereferences", K::Boolean),
        of("memopayeeduplicate", K::Boolean),
        of("allowemptyname", K::Boolean),
        of("INTUBID", K::Digits),
        of("INTUBIDSUPPORTS", K::WindowOnly),
        choice("qfxversion", targets),
        choice("inputencoding", InputEncodingChoices()),
        of("showdates", K::WindowOnly),
        of("installed", K::WindowOnly),
        of("OpenAfterSave", K::WindowOnly),
        of("CurrentProfile", K::Profile),
        of("memorizedaccountids", K::List),
        of("AccountMapping", K::List),
        of("oneaccountperfile", K::WindowOnly),
        of("formtop", K::WindowOnly),
        of("formleft", K::WindowOnly),
        of("formwidth", K::WindowOnly),
        of("formheight", K::WindowOnly),
        of(kFiDirPathSetting, K::WindowOnly),
    };
  }();
  return keys;
}

QString CheckSettingAssignment(const QString &assignment, TSettingOverride &result) {
  // Splits at the first "=", unlike SplitChoice, so that the value may contain more of them. A
  // position of 0 means there is no key and is refused like a missing "=". The key is trimmed, the
  // value is not.
  const qsizetype eq = assignment.indexOf(QLatin1Char('='));
  if (eq <= 0)
    return CoreText(10891, "--set: %1 is not KEY=VALUE").arg(Quoted(assignment));
  const QString key = assignment.left(eq).trimmed();
  const QString value = assignment.mid(eq + 1);
  const QString option = QStringLiteral("--set ") + key;
  const TSettingKeyInfo *info = nullptr;
  for (const TSettingKeyInfo &k : SettingKeys())
    if (k.Key.compare(key, Qt::CaseInsensitive) == 0)
      info = &k;
  if (!info)
    return CoreText(10892, "--set: unknown settings key %1").arg(Quoted(key));
  // Takes the spelling of the key from the table, while Option keeps the one typed, for messages.
  // The value is still raw here; the cases below replace it with its stored form or return an
  // error, so result counts only when the returned text is empty.
  result = {info->Key, value, option};
  const QString name = Quoted(info->Key);
  switch (info->Kind) {
  case TSettingKind::List:
    return CoreText(10893, "--set: %1 is a list and cannot be set from the command line").arg(name);
  case TSettingKind::WindowOnly:
    return CoreText(10894, "--set: %1 is used by the window only").arg(name);
  case TSettingKind::Boolean: {
    // Reduces the four accepted words to "1" or "0": "TRUE" is stored as "1".
    const QString v = value.toLower();
    if (v == QLatin1String("1") || v == QLatin1String("true"))
      result.Value = QStringLiteral("1");
    else if (v == QLatin1String("0") || v == QLatin1String("false"))
      result.Value = QStringLiteral("0");
    else
      return BadValue(option, value,
                      OneOf({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("true"),
                             QStringLiteral("false")}));
    return QString();
  }
  case TSettingKind::Choice: {
    const QString entry = FindEntry(info->Choices, value);
    if (entry.isEmpty())
      return BadValue(option, value, OneOf(info->Choices));
    result.Value = entry;
    return QString();
  }
  case TSettingKind::Integer: {
    int n = 0;
    if (!ReadNumber(value, info->Min, info->Max, n))
      return BadValue(option, value,
                      CoreText(10883, "a number from %1 to %2").arg(info->Min).arg(info->Max));
    // Writing the number back drops leading zeros: "03" for outputdecimals is stored as "3".
    result.Value = QString::number(n);
    return QString();
  }
  case TSettingKind::Digits:
    // An empty value passes, so --set can blank such a key, which --intu-bid, --bank-id and
    // --branch-id do not allow.
    if (!IsDigits(value))
      return BadValue(option, value, CoreText(10885, "a number (digits only)"));
    return QString();
  case TSettingKind::Language:
  case TSettingKind::Profile:
    // Only the form is checked here; whether the language or profile exists is not known at this
    // point.
    if (value.isEmpty() || value.contains(QLatin1Char('/')))
      return BadValue(option, value,
                      info->Kind == TSettingKind::Language ? CoreText(10895, "a language code")
                                                           : CoreText(10879, "a profile name"));
    return QString();
  }
  return QString();
}

// --- Parsing -------------------------------------------------------------------

TRunOptions ParseRunOptions(const QStringList &args, int currentYear) {
  // On an error the options read so far stay filled in, so a caller has to look at Error before
  // using the rest.
  TRunOptions r;
  bool optionsEnded = false;
  bool formatGiven = false;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &arg = args.at(i);
    // A lone "-" is positional because it names a standard stream. After "--" everything is
    // positional, including arguments that start with a dash and a second "--".
    if (optionsEnded || arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-'))) {
      r.Positional.append(arg);
      continue;
    }
    if (arg == QLatin1String("--")) {
      optionsEnded = true;
      continue;
    }
    r.AnyOption = true;
    if (arg == QLatin1String("-h")) {
      r.Help = true;
      continue;
    }
    // "-h" is the one short option; any other argument with a single dash, even a negative number
    // such as "-5", ends the parsing.
    if (!arg.startsWith(QLatin1String("--"))) {
      r.Error = CoreText(10896, "unknown option %1").arg(arg);
      return r;
    }
    QString name = arg.mid(2);
    QString value;
    bool hasValue = false;
    // Cuts at the first "=", so "--account-id=Savings=123" gives the name "account-id" and the
    // value "Savings=123", which SplitChoice divides further. "--name=" counts as having a value,
    // an empty one, and does not consume the next argument.
    const qsizetype eq = name.indexOf(QLatin1Char('='));
    if (eq >= 0) {
      value = name.mid(eq + 1);
      name.truncate(eq);
      hasValue = true;
    }
    bool on = true;
    // The full name is looked up before "no-" is stripped; this is how "no-clobber" is found as
    // itself with on still true. "--no-strict" misses at first, then finds "strict" and turns it
    // off. "--no-preview" is rejected because that entry has no off form.
    const TOptionEntry *entry = FindOption(name);
    if (!entry && name.startsWith(QLatin1String("no-"))) {
      entry = FindOption(name.mid(3));
      if (entry && !entry->HasNoForm)
        entry = nullptr;
      on = false;
    }
    if (!entry) {
      r.Error = CoreText(10896, "unknown option %1").arg(QStringLiteral("--") + name);
      return r;
    }
    const QString option = QStringLiteral("--") + name;
    if (entry->Arg == TArg::None && hasValue) {
      r.Error = CoreText(10897, "%1 takes no value").arg(option);
      return r;
    }
    if (entry->Arg == TArg::Required && !hasValue) {
      if (i + 1 >= args.size()) {
        r.Error = CoreText(10898, "%1 needs a value").arg(option);
        return r;
      }
      // The next argument is taken whatever it looks like, so in "--profile --preview" the text
      // "--preview" is the profile value and not an option. Advancing i keeps it from being read a
      // second time.
      value = args.at(++i);
    }
    if (QLatin1String(entry->Name) == QLatin1String("format"))
      formatGiven = true;
    r.Error = ApplyOption(*entry, on, value, currentYear, r);
    if (!r.Error.isEmpty())
      return r;
  }
  // Checked after the loop so that --format may come before --preview. Help and version are
  // exempt, so a stray --format does not get in their way.
  if (formatGiven && !r.Preview && !r.Help && !r.Version)
    r.Error = CoreText(10899, "--format applies to --preview only");
  return r;
}

// A quick look that knows nothing about option values. It needs no such knowledge: a value that
// starts with a dash can only follow an option, which has already given true. Unknown options
// count as well, so their error is left to ParseRunOptions.
bool HasRunOption(const QStringList &args) {
  for (const QString &arg : args) {
    if (arg == QLatin1String("--"))
      return false;
    if (arg.size() > 1 && arg.startsWith(QLatin1Char('-')))
      return true;
  }
  return false;
}

// An on/off option yields two names next to each other, such as "quiet" and "no-quiet", in table
// order.
QStringList RunOptionNames() {
  QStringList names;
  for (const TOptionEntry &o : kOptions) {
    names.append(QLatin1String(o.Name));
    if (o.HasNoForm)
      names.append(QStringLiteral("no-") + QLatin1String(o.Name));
  }
  return names;
}

QStringList InputEncodingOptionNames() {
  QStringList names;
  for (const TNamedValue &e : kInputEncodings)
    names.append(QLatin1String(e.Name));
  return names;
}

// The order is tied to TPreviewFormat, since ApplyOption casts the index found here; a new format
// belongs at the same position in both.
QStringList PreviewFormatNames() {
  return {QStringLiteral("text"), QStringLiteral("csv"), QStringLiteral("json"),
          QStringLiteral("report")};
}

QStringList TargetOptionNames() {
  QStringList names;
  for (const char *t : kTargets)
    names.append(QLatin1String(t));
  return names;
}

// --- Overlay -------------------------------------------------------------------

const TSettingOverride *TOverlaySettingsSource::Find(const QString &key) const {
  // Searches from the end so that the last value given wins: after --decimals 2 --set
  // outputdecimals=3 the key reads 3. The result points into FOverrides and is null when the run
  // gave no such key.
  for (qsizetype i = FOverrides.size() - 1; i >= 0; --i)
    if (FOverrides.at(i).Key.compare(key, Qt::CaseInsensitive) == 0)
      return &FOverrides.at(i);
  return nullptr;
}

// Falls back to FBase, which is held by reference and must outlive this object; the overrides are
// a copy. An override with an empty value still counts as given and hides the saved one.
QString TOverlaySettingsSource::ReadString(const QString &key, const QString &value) const {
  const TSettingOverride *o = Find(key);
  return o ? o->Value : FBase.ReadString(key, value);
}

int TOverlaySettingsSource::ReadInteger(const QString &key, int value) const {
  const TSettingOverride *o = Find(key);
  if (!o)
    return FBase.ReadInteger(key, value);
  // An override that is not a decimal number gives the caller's default, not the saved value: once
  // a key is given for the run, the base is no longer asked.
  bool ok = false;
  const int n = o->Value.toInt(&ok, 10);
  return ok ? n : value;
}

bool TOverlaySettingsSource::ReadBoolean(const QString &key, bool value) const {
  const TSettingOverride *o = Find(key);
  // The caller's default is passed along with the override's text; as in ReadInteger, the saved
  // value is not consulted when an override exists.
  return o ? IniTextToBoolean(o->Value, value) : FBase.ReadBoolean(key, value);
}

// Goes straight to the base without a look at the overrides. This loses nothing that --set could
// have given, because CheckSettingAssignment refuses keys of the List kind.
void TOverlaySettingsSource::ReadStringList(const QString &key, QStringList &value) const {
  FBase.ReadStringList(key, value);
}
