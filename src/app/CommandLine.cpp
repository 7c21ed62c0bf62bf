#include "app/CommandLine.h"

#include "app/AppTexts.h"
#include "app/Workflow.h"
#include "import/CSVConfig.h"
#include "infra/Parallel.h"
#include "infra/SettingsHelper.h"
#include "infra/Translator.h"
#include "infra/Utils.h"
#include "qfx/OFXParser.h"
#include "recognition/DateHelper.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>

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
  if (!setupFlag && args.size() >= 2 && HasQfxExtension(args.last()))
    return TStartMode::Headless;
  return TStartMode::Interactive;
}

TCommandLine ParseCommandLine(const QStringList &args, const QString &profilesFolder) {
  TCommandLine cl;
  const int count = static_cast<int>(args.size());
  if (count == 0)
    return cl;
  int first = 0;
  if (!args.at(0).isEmpty() && IsValidCSVProfileName(args.at(0)) &&
      CSVProfileExists(profilesFolder, args.at(0))) {
    cl.Profile = args.at(0);
    first = 1;
  }
  // In 1-based terms: the output is recognised when the first input's index
  // is smaller than the argument count.
  int last = count - 1;
  if (first + 1 < count && HasQfxExtension(args.last())) {
    cl.Output = args.last();
    last = count - 2;
  }
  cl.FirstInput = first;
  cl.LastInput = last;
  for (int i = first; i <= last; ++i)
    cl.Inputs.append(args.at(i));
  return cl;
}

TCommandLineResult LoadFromCommandLine(TConversionWorkflow &workflow, const QStringList &args,
                                       bool setupFlag,
                                       const std::function<void(const QString &)> &warn) {
  TCommandLineResult result;
  if (setupFlag || args.isEmpty())
    return result;
  const TCommandLine cl = ParseCommandLine(args, workflow.ProfilesFolder);
  if (!cl.Profile.isEmpty())
    workflow.SelectProfile(cl.Profile);
  for (const QString &input : cl.Inputs) {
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
  if (cl.Output.isEmpty())
    return result;
  result.Converted = true;
  if (result.InputsRead == 0) {
    if (warn)
      warn(QStringLiteral("No readable input file; nothing written."));
    return result;
  }
  // Nothing to write is a failed conversion, as the Convert command treats an
  // empty list: an existing output file stays as it was. Transactions the
  // document leaves out (amount zero) count as nothing: a document without a
  // statement is no conversion.
  const QList<TParsedTransaction *> list = workflow.PrepareTransactionList();
  if (std::none_of(list.begin(), list.end(), &TOFXParser::WritesRecord)) {
    if (warn)
      warn(QStringLiteral("No transactions to write; nothing written."));
    return result;
  }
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

int RunHeadless(const QStringList &args, const std::function<void(const QString &)> &err) {
  auto say = [&err](const QString &text) {
    if (err)
      err(QLatin1String(kProductName) + QStringLiteral(": ") + text);
  };

  // LEDGRIX_THREADS=n limits the per-transaction work to n threads (1: all
  // on this thread), for measuring.
  const int threads = qEnvironmentVariableIntValue("LEDGRIX_THREADS");
  if (threads > 0)
    SetWorkerThreads(threads);

  // Settings are only read: a headless run writes none.
  TReadOnlySettingsSource settings;
  settings.LoadFile(AppSettingsFile());

  SetTranslatorAppName(QLatin1String(kProductName));
  TPellowTranslator &translator = Translator();
  const QString shared = SharedDataFolder();
  translator.AddPath(shared);
  const QString language = settings.ReadString(QStringLiteral("language"), QString());
  if (!language.isEmpty())
    translator.SetLanguage(language);
  QString country = CountryOfLanguage(translator.Language());
  if (country.isEmpty())
    country = translator.GetDefaultCountry();

  TConversionWorkflow workflow;
  workflow.OnMessage = [&say](TMessageKind, const QString &text) { say(text); };
  TWorkflowOptions options = ReadWorkflowOptions(settings, country, false);
  options.Year = QDate::currentDate().year();
  workflow.ApplyOptions(options);

  workflow.ProfilesFolder = GetSharedDataSubfolder(QStringLiteral("CSV Mappings"), shared);
  if (!options.CurrentProfile.isEmpty() &&
      CSVProfileExists(workflow.ProfilesFolder, options.CurrentProfile))
    workflow.SelectedProfile = options.CurrentProfile;

  const TCommandLineResult result = LoadFromCommandLine(workflow, args, false, say);
  if (!result.Converted)
    say(QStringLiteral("No output file ending in \".qfx\" after the input files."));

  if (qEnvironmentVariable("LEDGRIX_TIMINGS") == QLatin1String("1") && err) {
    const TStageTimings &t = workflow.timings;
    const std::pair<const char *, double> stages[] = {{"read", t.Read},
                                                      {"detect", t.Detect},
                                                      {"convert", t.Convert},
                                                      {"payees", t.Payees},
                                                      {"write", t.Write}};
    for (const auto &[name, seconds] : stages)
      err(QStringLiteral("timing: %1 %2").arg(QLatin1String(name)).arg(seconds, 0, 'f', 6));
  }
  return HeadlessExitCode(result);
}
