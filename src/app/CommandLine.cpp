#include "app/CommandLine.h"

#include "app/AppTexts.h"
#include "app/ParsedTransactionView.h"
#include "app/Preview.h"
#include "app/RunOptions.h"
#include "app/Workflow.h"
#include "import/CSVConfig.h"
#include "infra/Parallel.h"
#include "infra/SettingsHelper.h"
#include "infra/Translator.h"
#include "infra/Utils.h"
#include "model/ParsedTransaction.h"
#include "qfx/OFXParser.h"
#include "recognition/DateHelper.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

bool HasQfxExtension(const QString &fileName) {
  return fileName.endsWith(QLatin1String(".qfx"), Qt::CaseInsensitive);
}

bool IsSelfUpdateTarget(const QString &path) {
  if (path.isEmpty())
    return false;
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable() &&
         info.fileName().startsWith(QLatin1String("ledgrix"));
}

bool IsSelfUpdateRequest(const QStringList &args) {
  return args.size() == 2 && args.at(0) == QLatin1String("setup") && IsSelfUpdateTarget(args.at(1));
}

TStartMode DecideStartMode(const QStringList &args, bool setupFlag) {
  if (IsSelfUpdateRequest(args) && !setupFlag)
    return TStartMode::SelfUpdate;
  if (setupFlag)
    return TStartMode::Interactive;
  if (HasRunOption(args))
    return TStartMode::Headless;
  const QStringList positional = PositionalArguments(args);
  if (!positional.isEmpty() && (positional.last() == QLatin1String(kStandardStream) ||
                                (positional.size() >= 2 && HasQfxExtension(positional.last()))))
    return TStartMode::Headless;
  return TStartMode::Interactive;
}

QStringList PositionalArguments(const QStringList &args) {
  QStringList out = args;
  const qsizetype end = out.indexOf(QStringLiteral("--"));
  if (end >= 0)
    out.removeAt(end);
  return out;
}

TCommandLine ParseCommandLine(const QStringList &args, const QString &profilesFolder,
                              bool profileArgument) {
  TCommandLine cl;
  const int count = static_cast<int>(args.size());
  if (count == 0)
    return cl;
  int first = 0;
  if (profileArgument && !args.at(0).isEmpty() && args.at(0) != QLatin1String(kStandardStream) &&
      IsValidCSVProfileName(args.at(0)) && CSVProfileExists(profilesFolder, args.at(0))) {
    cl.Profile = args.at(0);
    first = 1;
  }
  // In 1-based terms: the output is recognised when the first input's index
  // is smaller than the argument count.
  int last = count - 1;
  if (first + 1 < count &&
      (HasQfxExtension(args.last()) || args.last() == QLatin1String(kStandardStream))) {
    cl.Output = args.last();
    last = count - 2;
  }
  cl.FirstInput = first;
  cl.LastInput = last;
  for (int i = first; i <= last; ++i)
    cl.Inputs.append(args.at(i));
  return cl;
}

namespace {

// Loads the inputs of the command line in order; "-" reads standard input
// (once: a second "-" has nothing left to read and is skipped).
void LoadInputs(TConversionWorkflow &workflow, const TCommandLine &cl,
                const std::function<QByteArray()> &readInput,
                const std::function<void(const QString &)> &warn, TCommandLineResult &result) {
  bool inputRead = false;
  for (const QString &input : cl.Inputs) {
    if (input == QLatin1String(kStandardStream) && readInput) {
      if (inputRead) {
        if (warn)
          warn(QStringLiteral("Standard input named twice; read once."));
        continue;
      }
      inputRead = true;
      workflow.FileName = QLatin1String(kStandardInputLabel);
      workflow.LoadStreamText(readInput(), QLatin1String(kStandardInputLabel));
      ++result.InputsRead;
      continue;
    }
    if (!QFileInfo(input).isFile()) {
      result.MissingInputs.append(input);
      if (warn)
        warn(FormatText(QStringLiteral("File not found, skipped: %s"), input));
      continue;
    }
    workflow.FileName = input;
    if (workflow.LoadSourceFile(input)) {
      ++result.InputsRead;
    } else {
      result.UnreadInputs.append(input);
      if (warn)
        warn(FormatText(QStringLiteral("File not read, skipped: %s"), input));
    }
  }
}

// Whether the loaded inputs give anything to write; warns when not.
bool HasSomethingToWrite(const TConversionWorkflow &workflow, const TCommandLineResult &result,
                         const std::function<void(const QString &)> &warn) {
  if (result.InputsRead == 0) {
    if (warn)
      warn(QStringLiteral("No readable input file; nothing written."));
    return false;
  }
  // Nothing to write is a failed conversion, as the Convert command treats an
  // empty list: an existing output file stays as it was. Transactions the
  // document leaves out (amount zero) count as nothing: a document without a
  // statement is no conversion.
  // The question needs no written order: the checked transactions are looked
  // at as they are, and the sort is left to the write.
  const auto &all = workflow.transactions;
  if (std::none_of(all.begin(), all.end(), [](const TParsedTransaction *t) {
        return t->Selected() && TOFXParser::WritesRecord(t);
      })) {
    if (warn)
      warn(QStringLiteral("No transactions to write; nothing written."));
    return false;
  }
  return true;
}

} // namespace

TCommandLineResult LoadFromCommandLine(TConversionWorkflow &workflow, const QStringList &args,
                                       bool setupFlag,
                                       const std::function<void(const QString &)> &warn) {
  TCommandLineResult result;
  if (setupFlag || args.isEmpty())
    return result;
  const TCommandLine cl = ParseCommandLine(args, workflow.ProfilesFolder);
  if (!cl.Profile.isEmpty())
    workflow.SelectProfile(cl.Profile);
  LoadInputs(workflow, cl, {}, warn, result);
  if (cl.Output.isEmpty())
    return result;
  result.Converted = true;
  if (HasSomethingToWrite(workflow, result, warn))
    result.Written = workflow.ConvertToFile(cl.Output);
  return result;
}

int HeadlessExitCode(const TCommandLineResult &result) {
  if (!result.Converted)
    return kExitUsage;
  return result.Written ? kExitOk : kExitFailed;
}

// --- Self-update hand-over ---------------------------------------------------

TSelfUpdateEnvironment TSelfUpdateEnvironment::System() {
  TSelfUpdateEnvironment env;
  env.IsElevated = [] { return geteuid() == 0; };
  env.Sleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
  env.CopyFile = [](const QString &from, const QString &to) {
    if (QFileInfo::exists(to) && !QFile::remove(to))
      return false;
    return QFile::copy(from, to);
  };
  env.StartDetached = [](const QString &program) { return QProcess::startDetached(program, {}); };
  return env;
}

bool RunSelfUpdateHandOver(const QString &target, const QString &runningExecutable,
                           const TSelfUpdateEnvironment &env) {
  if (!IsSelfUpdateTarget(target) || !env.IsElevated || !env.IsElevated())
    return false;
  bool copied = false;
  for (int attempt = 0; attempt < 4 && !copied; ++attempt) {
    env.Sleep(1000);
    env.CopyFile(target, target + QStringLiteral("_previous"));
    copied = env.CopyFile(runningExecutable, target);
  }
  if (!copied)
    return false;
  env.Sleep(500);
  if (!QFileInfo::exists(target))
    return false;
  return env.StartDetached(target);
}

// --- Headless run ------------------------------------------------------------

namespace {

// The folder of the shared settings file, found as the store would find it
// but without creating anything.
QString SharedDataFolder() {
  const QString roaming = RoamingAppDataFolder();
  if (QFileInfo::exists(roaming + QLatin1Char('/') + QLatin1String(kSharedStoreFileName)))
    return IncludeTrailingPathDelimiter(roaming);
  return IncludeTrailingPathDelimiter(roaming + QLatin1Char('/') +
                                      QLatin1String(kVendorFolderName));
}

QString AppSettingsFile() {
  const QString roaming = RoamingAppDataFolder();
  const QString name = QLatin1String(kProductName) + QStringLiteral(".ini");
  const QString direct = roaming + QLatin1Char('/') + name;
  if (QFileInfo::exists(direct))
    return direct;
  return roaming + QLatin1Char('/') + QLatin1String(kVendorFolderName) + QLatin1Char('/') + name;
}

} // namespace

THeadlessEnvironment THeadlessEnvironment::System() {
  THeadlessEnvironment env;
  env.SettingsFile = AppSettingsFile();
  env.SharedFolder = SharedDataFolder();
  env.ReadInput = [] {
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
      return QByteArray();
    return in.readAll();
  };
  env.WriteOutput = [](const QByteArray &bytes) {
    return std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) ==
               static_cast<size_t>(bytes.size()) &&
           std::fflush(stdout) == 0;
  };
  env.Error = [](const QString &line) {
    const QByteArray bytes = line.toLocal8Bit();
    std::fprintf(stderr, "%s\n", bytes.constData());
  };
  return env;
}

QString UsageText() {
  QStringList settable;
  for (const TSettingKeyInfo &k : SettingKeys())
    if (k.Kind != TSettingKind::List && k.Kind != TSettingKind::WindowOnly)
      settable.append(k.Key);
  QStringList targets;
  TOFXParser::FillQFXVersions(targets);
  QStringList targetLines;
  for (qsizetype i = 0; i < targets.size(); ++i)
    targetLines.append(QStringLiteral("%1 (%2)").arg(TargetOptionNames().value(i), targets.at(i)));
  // Breaks a list into lines of at most 78 characters under the indent.
  const auto wrap = [](const QStringList &items, const QString &indent) {
    QString out;
    QString line = indent;
    for (qsizetype i = 0; i < items.size(); ++i) {
      const QString item = items.at(i) + (i + 1 < items.size() ? QStringLiteral(",") : QString());
      if (line.size() > indent.size() && line.size() + 1 + item.size() > 78) {
        out += line + QLatin1Char('\n');
        line = indent;
      }
      if (line.size() > indent.size())
        line += QLatin1Char(' ');
      line += item;
    }
    return out + line + QLatin1Char('\n');
  };
  const QString indent(27, QLatin1Char(' '));
  return QStringLiteral(
             "Usage: ledgrix [options] [profile] statement.csv [more inputs] out.qfx\n"
             "       ledgrix [options] [profile] statement.csv [more inputs] -\n"
             "       ledgrix --preview [options] [profile] statement.csv [more inputs]\n"
             "       ledgrix [profile] [statement.csv ...]   (opens the window)\n"
             "       ledgrix --version\n"
             "       ledgrix --help\n"
             "\n"
             "Converts bank, card and brokerage statements (CSV, TXT, XLS, XLSX) into a\n"
             "QFX file. The optional profile names a saved column mapping (a file\n"
             "<profile>.csvmap in the \"CSV Mappings\" folder). Several inputs are\n"
             "converted into one QFX file. Without an output file the window opens.\n"
             "\"-\" as an input reads CSV text from standard input (labelled \"stdin\");\n"
             "\"-\" as the output writes the QFX file to standard output. Any option\n"
             "makes the run headless; \"--\" ends the options.\n"
             "\n"
             "Options override the saved settings for this run only; the settings file\n"
             "is never changed. Every on/off option has a --no- form.\n"
             "  --profile NAME|auto      the saved profile NAME (the first argument's\n"
             "                           role), or auto: detect the columns even when a\n"
             "                           profile was chosen in the window\n"
             "  --date-order ORDER       M/D/Y, D/M/Y or Y/M/D: the order of ambiguous dates\n"
             "  --charges-positive       charges and withdrawals are positive in the file\n"
             "  --encoding NAME          the input encoding, one of:\n") +
         wrap(InputEncodingOptionNames(), indent) +
         QStringLiteral("  --separator NAME         auto, comma, semicolon or tab\n"
                        "  --parse-as-is            read every line as a transaction row\n"
                        "  --year N                 the year of dates written without one\n"
                        "  --currency CODE          the currency (EUR, USD, ...)\n"
                        "  --force-currency         write that currency for every account\n"
                        "  --intu-bid N             the INTU.BID of the finance program's bank\n"
                        "  --bank-id N              the bank ID (routing number)\n"
                        "  --branch-id N            the branch ID\n"
                        "  --target NAME            the program the file is for, one of:\n") +
         wrap(targetLines, indent) +
         QStringLiteral(
             "  --output-encoding NAME   western, unicode, hebrew or japanese\n"
             "  --decimals N             amount decimals, 0 to 6\n"
             "  --decimal-comma          write amounts with a decimal comma\n"
             "  --deterministic-ids      FITIDs made from date, amount and payee\n"
             "  --account-type TYPE      checking, savings, creditcard, creditline or\n"
             "                           investment\n"
             "  --account-id NUMBER      the account number written\n"
             "                           Both name the account of a one-account\n"
             "                           statement; with several accounts give\n"
             "                           LABEL=NUMBER or LABEL=TYPE (repeatable; --preview\n"
             "                           shows the labels).\n"
             "  --set KEY=VALUE          a stored setting by its key in Ledgrix.ini, with\n"
             "                           the values the file takes; the keys:\n") +
         wrap(settable, indent) +
         QStringLiteral(
             "                           (lists and the window's own keys are refused)\n"
             "  --preview                print the transactions that would be written\n"
             "                           (account, date, amount, payee, memo, check\n"
             "                           number, FITID) and the mapping each input was\n"
             "                           read with; write nothing\n"
             "  --format FORMAT          text, csv or json: the form of the preview\n"
             "  --quiet                  no notes on standard error (errors and doubts\n"
             "                           stay)\n"
             "  --verbose                also how each input was read, and what was written\n"
             "  --strict                 exit with 3 when the conversion doubted anything\n"
             "                           (the file is still written)\n"
             "  -h, --help               this text\n"
             "  --version                the version\n"
             "\n"
             "The command line ignores the account numbers and types remembered in the\n"
             "window; --account-id and --account-type set them for one run.\n"
             "LEDGRIX_TIMINGS=1 prints the time of each stage to standard error.\n"
             "\n"
             "Doubts (a date or amount that cannot be read, balances that do not add up,\n"
             "text the output encoding cannot hold) are printed as \"ledgrix: FILE:LINE:\n"
             "text\" on standard error.\n"
             "\n"
             "Exit status: 0 when the QFX file was written (or the preview printed), 1\n"
             "when it could not be written or no input could be read, 2 on a usage\n"
             "error (a bad option or value is named) or when the window cannot open,\n"
             "3 with --strict when the file was written but the run raised a doubt.\n"
             "\n"
             "ledgrix setup PATH finishes an update: the new copy, run with root rights,\n"
             "keeps the older program PATH as PATH_previous, copies itself over PATH and\n"
             "starts it. This happens only when PATH is an existing executable file whose\n"
             "name starts with \"ledgrix\"; otherwise \"setup\" and PATH are read like any\n"
             "other arguments.\n");
}

namespace {

// The group of the account choice, or -1 with the usage error in error.
int ChoiceGroup(const TAccountMapping &mapping, const TAccountChoice &choice, const QString &option,
                QString &error) {
  const QList<TMappedAccount> &groups = mapping.Groups();
  QStringList labels;
  for (const TMappedAccount &g : groups)
    labels.append(g.Caption);
  if (choice.Label.isEmpty()) {
    if (groups.size() == 1)
      return 0;
    error = QStringLiteral("%1: the statement has %2 accounts (%3); name one as LABEL=%4")
                .arg(option)
                .arg(groups.size())
                .arg(labels.join(QStringLiteral(", ")), option == QLatin1String("--account-id")
                                                            ? QStringLiteral("NUMBER")
                                                            : QStringLiteral("TYPE"));
    return -1;
  }
  for (qsizetype i = 0; i < groups.size(); ++i)
    if (groups.at(i).Caption.compare(choice.Label, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  error = QStringLiteral("%1: no account labelled \"%2\" (the accounts: %3)")
              .arg(option, choice.Label, labels.join(QStringLiteral(", ")));
  return -1;
}

// Sets the account numbers and types given for the run through the routines
// of the window's account boxes; returns the usage error or empty.
QString ApplyAccountChoices(TConversionWorkflow &workflow, const TRunOptions &run) {
  if (workflow.accountMapping.Groups().isEmpty())
    return QString();
  QString error;
  for (const TAccountChoice &c : run.AccountTypes) {
    const int n = ChoiceGroup(workflow.accountMapping, c, QStringLiteral("--account-type"), error);
    if (n < 0)
      return error;
    workflow.accountMapping.MappingAccountTypeChange(n, c.Value);
  }
  for (const TAccountChoice &c : run.AccountIDs) {
    const int n = ChoiceGroup(workflow.accountMapping, c, QStringLiteral("--account-id"), error);
    if (n < 0)
      return error;
    workflow.accountMapping.MappingAccountChange(n, c.Value);
  }
  return QString();
}

// One line per parse for --verbose.
QString ReadWithText(const TParseReport &r) {
  QString text =
      QStringLiteral("%1: %2 transactions; profile %3; encoding %4; separator %5; "
                     "date order %6 (%7)")
          .arg(r.Label)
          .arg(r.Transactions)
          .arg(r.Profile.isEmpty() ? QStringLiteral("auto") : r.Profile,
               r.Encoding.isEmpty() ? QStringLiteral("workbook") : r.Encoding.toLower(),
               SeparatorName(r.Mapping.CFieldSeparator), r.DateOrder,
               r.DateOrderEvidence > 0 ? QStringLiteral("proven") : QStringLiteral("not proven"));
  if (!r.SignConvention.isEmpty())
    text += QStringLiteral("; signs: %1 (%2)").arg(r.SignConvention, r.SignWhy);
  if (!r.LeftOut.isEmpty())
    text += QStringLiteral("; %1 rows left out").arg(r.LeftOut.size());
  return text;
}

// Writes the QFX file to standard output: the document is saved as for a
// file, so that the bytes are the same, and then copied.
bool ConvertToOutput(TConversionWorkflow &workflow, const THeadlessEnvironment &env) {
  QTemporaryDir dir;
  const QString path = dir.path() + QStringLiteral("/out.qfx");
  if (!dir.isValid() || !workflow.ConvertToFile(path))
    return false;
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && env.WriteOutput && env.WriteOutput(f.readAll());
}

} // namespace

int RunHeadlessWith(const QStringList &args, const THeadlessEnvironment &env) {
  auto say = [&env](const QString &text) {
    if (env.Error)
      env.Error(QStringLiteral("ledgrix: ") + text);
  };
  auto out = [&env](const QString &text) {
    if (env.WriteOutput)
      env.WriteOutput(text.toUtf8());
  };
  auto usage = [&say](const QString &text) {
    say(text + QStringLiteral(" (ledgrix --help lists the options)"));
    return static_cast<int>(kExitUsage);
  };

  // LEDGRIX_THREADS=n limits the per-transaction work to n threads (1: all
  // on this thread), for measuring.
  const int threads = qEnvironmentVariableIntValue("LEDGRIX_THREADS");
  if (threads > 0)
    SetWorkerThreads(threads);

  const int currentYear = QDate::currentDate().year();
  const TRunOptions run = ParseRunOptions(args, currentYear);
  if (!run.Error.isEmpty())
    return usage(run.Error);
  if (run.Help) {
    out(UsageText());
    return kExitOk;
  }
  if (run.Version) {
    out(QStringLiteral("ledgrix %1\n").arg(QLatin1String(LEDGRIX_VERSION)));
    return kExitOk;
  }
  const bool quiet = run.Verbosity == TVerbosity::Quiet;
  const bool verbose = run.Verbosity == TVerbosity::Verbose;
  auto warn = [&say, quiet](const QString &text) {
    if (!quiet)
      say(text);
  };

  // Settings are only read: a headless run writes none. The run's options
  // lie over them and are read by the same routine.
  TReadOnlySettingsSource saved;
  saved.LoadFile(env.SettingsFile);
  const TOverlaySettingsSource settings(saved, run.Settings);
  auto overridden = [&run](const char *key) -> const TSettingOverride * {
    for (qsizetype i = run.Settings.size() - 1; i >= 0; --i)
      if (run.Settings.at(i).Key == QLatin1String(key))
        return &run.Settings.at(i);
    return nullptr;
  };

  SetTranslatorAppName(QLatin1String(kProductName));
  TPellowTranslator &translator = Translator();
  translator.AddPath(env.SharedFolder);
  const QString language = settings.ReadString(QStringLiteral("language"), QString());
  if (const TSettingOverride *o = overridden("language");
      o && !translator.IsTranslationAvailable(o->Value))
    return usage(
        QStringLiteral("%1: \"%2\" is not a language Ledgrix has").arg(o->Option, o->Value));
  if (!language.isEmpty())
    translator.SetLanguage(language);
  QString country = CountryOfLanguage(translator.Language());
  if (country.isEmpty())
    country = translator.GetDefaultCountry();

  TConversionWorkflow workflow;
  workflow.OnMessage = [&say, &warn](TMessageKind kind, const QString &text) {
    if (kind == TMessageKind::Warning)
      warn(text);
    else
      say(text);
  };
  TWorkflowOptions options = ReadWorkflowOptions(settings, country, false);
  options.Year = run.Year > 0 ? run.Year : currentYear;
  if (run.FieldSeparator >= 0)
    options.FieldSeparator = run.FieldSeparator;
  workflow.ApplyOptions(options);

  workflow.ProfilesFolder =
      GetSharedDataSubfolder(QStringLiteral("CSV Mappings"), env.SharedFolder);
  if (const TSettingOverride *o = overridden("CurrentProfile");
      o && !CSVProfileExists(workflow.ProfilesFolder, o->Value))
    return usage(QStringLiteral("%1: no saved profile named \"%2\"").arg(o->Option, o->Value));
  if (run.ProfileGiven) {
    if (!run.Profile.isEmpty() && !CSVProfileExists(workflow.ProfilesFolder, run.Profile))
      return usage(QStringLiteral("--profile: no saved profile named \"%1\"").arg(run.Profile));
    workflow.SelectedProfile = run.Profile;
  } else if (!options.CurrentProfile.isEmpty() &&
             CSVProfileExists(workflow.ProfilesFolder, options.CurrentProfile)) {
    workflow.SelectedProfile = options.CurrentProfile;
  }

  const TCommandLine cl =
      ParseCommandLine(run.Positional, workflow.ProfilesFolder, !run.ProfileGiven);
  if (!cl.Profile.isEmpty())
    workflow.SelectProfile(cl.Profile);
  TCommandLineResult result;
  LoadInputs(workflow, cl, env.ReadInput, warn, result);
  // The run reparses nothing and shows no source: the decoded lines, as
  // large as the transactions themselves, are given back before the write.
  workflow.ReleaseSourceLines();
  if (verbose)
    for (const TParseReport &r : std::as_const(workflow.ParseReports))
      say(ReadWithText(r));

  int status = kExitUsage;
  if (cl.Output.isEmpty() && !run.Preview) {
    say(QStringLiteral("No output file ending in \".qfx\" (or \"-\") after the input files."));
  } else if (run.Preview && result.InputsRead == 0) {
    say(QStringLiteral("No readable input file; nothing to preview."));
    status = kExitFailed;
  } else if (const QString error = ApplyAccountChoices(workflow, run); !error.isEmpty()) {
    status = usage(error);
  } else if (run.Preview) {
    TParsedTransactionView::SetOutputDateFormat(options.OutputDateFormat);
    const QList<TParsedTransaction *> list = workflow.PrepareTransactionList();
    status = kExitFailed;
    if (workflow.ApplyWriterOptions()) {
      TPreviewRecordReader reader(list);
      workflow.BuildDocument(list, reader);
      out(FormatPreview(workflow.ParseReports, reader.Records(), run.Format));
      status = kExitOk;
    }
  } else {
    result.Converted = true;
    if (HasSomethingToWrite(workflow, result, say)) {
      result.Written = cl.Output == QLatin1String(kStandardStream)
                           ? ConvertToOutput(workflow, env)
                           : workflow.ConvertToFile(cl.Output);
      if (result.Written && verbose) {
        const QList<TParsedTransaction *> list = workflow.PrepareTransactionList();
        say(QStringLiteral("%1 transactions written to %2")
                .arg(std::count_if(list.begin(), list.end(), &TOFXParser::WritesRecord))
                .arg(cl.Output == QLatin1String(kStandardStream) ? QStringLiteral("standard output")
                                                                 : cl.Output));
      }
    }
    status = HeadlessExitCode(result);
  }
  // Doubts are never hidden: --quiet keeps only the notes off.
  const QList<TDoubt> doubts = workflow.Doubts();
  for (const TDoubt &d : doubts)
    say(DoubtLocationText(d));
  if (run.Strict && status == kExitOk && !doubts.isEmpty())
    status = kExitDoubt;

  if (qEnvironmentVariable("LEDGRIX_TIMINGS") == QLatin1String("1") && env.Error) {
    const TStageTimings &t = workflow.timings;
    const std::pair<const char *, double> stages[] = {{"read", t.Read},
                                                      {"detect", t.Detect},
                                                      {"convert", t.Convert},
                                                      {"payees", t.Payees},
                                                      {"write", t.Write}};
    for (const auto &[name, seconds] : stages)
      env.Error(QStringLiteral("timing: %1 %2").arg(QLatin1String(name)).arg(seconds, 0, 'f', 6));
  }
  if (env.Finished)
    env.Finished(status);
  return status;
}

int RunHeadless(const QStringList &args, const std::function<void(const QString &)> &err) {
  THeadlessEnvironment env = THeadlessEnvironment::System();
  env.Error = err;
  return RunHeadlessWith(args, env);
}
