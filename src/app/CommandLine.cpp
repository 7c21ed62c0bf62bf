/*
 * Decides from the arguments whether the program opens its window, converts without one or
 * replaces an older copy of itself, and carries out the last two. ParseCommandLine splits the
 * arguments into a TCommandLine, LoadInputs feeds its inputs to a TConversionWorkflow, and a
 * TCommandLineResult records what was read and written until it becomes an exit code. The window's
 * start and the headless run share these steps but treat unreadable inputs and messages
 * differently. Standard streams, settings paths and process calls come in through environment
 * structs of functions, which a caller can replace.
 */
#include "app/CommandLine.h"

#include "app/AppTexts.h"
#include "app/ParsedTransactionView.h"
#include "app/Preview.h"
#include "app/RunOptions.h"
#include "app/Workflow.h"
#include "import/CSVConfig.h"
#include "import/SourceLoading.h"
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
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

// Case is ignored, so "OUT.QFX" is recognised as an output name as well.
bool HasQfxExtension(const QString &fileName) {
  return fileName.endsWith(QLatin1String(".qfx"), Qt::CaseInsensitive);
}

// The file test follows a link to what it points at, while the name compared is the one written in
// the path. That comparison is case-sensitive: "ledgrix-old" passes, "Ledgrix" does not.
bool IsSelfUpdateTarget(const QString &path) {
  if (path.isEmpty())
    return false;
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable() &&
         info.fileName().startsWith(QLatin1String("ledgrix"));
}

// Exactly two arguments are required, so "setup a.csv out.qfx" remains an ordinary conversion
// whose first argument may be a profile called "setup".
bool IsSelfUpdateRequest(const QStringList &args) {
  return args.size() == 2 && args.at(0) == QLatin1String("setup") && IsSelfUpdateTarget(args.at(1));
}

// The tests run in order of precedence. The setup flag rules out both other modes, and a
// self-update request is recognised before the arguments are looked at as inputs or options.
TStartMode DecideStartMode(const QStringList &args, bool setupFlag) {
  if (IsSelfUpdateRequest(args) && !setupFlag)
    return TStartMode::SelfUpdate;
  if (setupFlag)
    return TStartMode::Interactive;
  if (HasRunOption(args))
    return TStartMode::Headless;
  const QStringList positional = PositionalArguments(args);
  // With no option given, the last argument decides. "a.csv out.qfx" runs headless, and so does
  // "-" alone; "out.qfx" alone has size 1 and opens the window, because a name without an input
  // before it is not taken as an output.
  if (!positional.isEmpty() && (positional.last() == QLatin1String(kStandardStream) ||
                                (positional.size() >= 2 && HasQfxExtension(positional.last()))))
    return TStartMode::Headless;
  return TStartMode::Interactive;
}

// Takes out the first "--" and nothing else: a second one stays as an ordinary argument. Options
// are not filtered here, so DecideStartMode calls this after HasRunOption has found none.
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
  // A saved profile wins over a file of the same name, since no test for a file is made here.
  // Empty text and "-" are ruled out before the name is checked.
  if (profileArgument && !args.at(0).isEmpty() && args.at(0) != QLatin1String(kStandardStream) &&
      IsValidCSVProfileName(args.at(0)) && CSVProfileExists(profilesFolder, args.at(0))) {
    cl.Profile = args.at(0);
    first = 1;
  }
  // In 1-based terms: the output is recognised when the first input's index
  // is smaller than the argument count.
  int last = count - 1;
  // At least one argument must remain between the profile and the output. For "MyBank out.qfx"
  // first is 1 and count is 2, so 2 < 2 fails and out.qfx is taken as an input.
  if (first + 1 < count &&
      (HasQfxExtension(args.last()) || args.last() == QLatin1String(kStandardStream))) {
    cl.Output = args.last();
    last = count - 2;
  }
  // Neither a file nor a profile, before other inputs, and no statement's
  // name: a profile name misspelt.
  if (profileArgument && first == 0 && last >= 1) {
    const QString &arg = args.at(0);
    if (arg != QLatin1String(kStandardStream) && IsValidCSVProfileName(arg) &&
        !QFileInfo::exists(arg) && SourceKindOf(arg) == TSourceKind::Unsupported &&
        !arg.contains(QLatin1Char('/')))
      cl.UnknownProfile = arg;
  }
  // Both indexes count from zero and are inclusive. A lone profile name gives first 1 and last 0,
  // so the loop does not run and Inputs stays empty.
  cl.FirstInput = first;
  cl.LastInput = last;
  for (int i = first; i <= last; ++i)
    cl.Inputs.append(args.at(i));
  return cl;
}

namespace {

// Loads the inputs of the command line in order; "-" reads standard input
// (once: a second "-" has nothing left to read and is skipped). An input that
// cannot be read is told through error as "PATH: reason"; with
// skipUnreadable it is left out with a doubt in its own read report instead.
void LoadInputs(TConversionWorkflow &workflow, const TCommandLine &cl,
                const std::function<QByteArray()> &readInput, bool skipUnreadable,
                const std::function<void(const QString &)> &error,
                const std::function<void(const QString &)> &warn, TCommandLineResult &result) {
  bool inputRead = false;
  for (const QString &input : cl.Inputs) {
    QString why;
    bool read = false;
    // Without a readInput function "-" is treated as a file name like any other.
    // LoadFromCommandLine passes none, so the window's start does not wait on standard input.
    const bool stream = input == QLatin1String(kStandardStream) && readInput;
    if (stream) {
      // A repeated "-" adds to neither the read count nor the unread lists, so it cannot make the
      // run fail.
      if (inputRead) {
        if (warn)
          warn(CoreText(10800, "Standard input named twice; read once."));
        continue;
      }
      inputRead = true;
      // FileName is set before the load, so it names the current input even when the load fails.
      workflow.FileName = QLatin1String(kStandardInputLabel);
      read = workflow.LoadStreamText(readInput(), QLatin1String(kStandardInputLabel), &why);
    } else {
      workflow.FileName = input;
      read = workflow.LoadSourceFile(input, &why);
    }
    if (read) {
      ++result.InputsRead;
      continue;
    }
    // A path that exists but could not be read goes to UnreadInputs, one that does not exist to
    // MissingInputs; a stream can only be unread. The lists are filled whether or not unreadable
    // inputs are skipped, because both callers use them afterwards.
    const QString label = stream ? QString::fromLatin1(kStandardInputLabel) : input;
    (stream || QFileInfo::exists(input) ? result.UnreadInputs : result.MissingInputs).append(label);
    // The reason goes either into a doubt or to error, not to both, so that one bad input is not
    // told twice.
    if (skipUnreadable)
      workflow.AddUnreadInput(label, why);
    else if (error)
      error(QStringLiteral("%1: %2").arg(label, why));
  }
}

// Whether the loaded inputs give anything to write; warns when not.
bool HasSomethingToWrite(const TConversionWorkflow &workflow, const TCommandLineResult &result,
                         const std::function<void(const QString &)> &warn) {
  // Tested first, so that a run without any readable input gets this message and not the one about
  // missing transactions, which would also be true.
  if (result.InputsRead == 0) {
    if (warn)
      warn(CoreText(10801, "No readable input file; nothing written."));
    return false;
  }
  // Nothing to write is a failed conversion, as the Convert command treats an
  // empty list: an existing output file stays as it was. Transactions the
  // document leaves out (amount zero) count as nothing: a document without a
  // statement is no conversion.
  // The question needs no written order: the checked transactions are looked
  // at as they are, and the sort is left to the write.
  const auto &all = workflow.transactions;
  // An empty list satisfies none_of and so counts as nothing to write. Rows unchecked by
  // KeepDateRange fail Selected(), so a date range that excludes everything ends here too.
  if (std::none_of(all.begin(), all.end(), [](const TParsedTransaction *t) {
        return t->Selected() && TOFXParser::WritesRecord(t);
      })) {
    if (warn)
      warn(CoreText(10802, "No transactions to write; nothing written."));
    return false;
  }
  return true;
}

} // namespace

// Loads what the window was started with and, when an output is named, converts at once. The
// result tells the caller both what was left unread and whether a conversion was asked for.
TCommandLineResult LoadFromCommandLine(TConversionWorkflow &workflow, const QStringList &args,
                                       bool setupFlag,
                                       const std::function<void(const QString &)> &warn) {
  TCommandLineResult result;
  // With the setup flag the arguments are not read as inputs at all, and the result stays empty.
  if (setupFlag || args.isEmpty())
    return result;
  const TCommandLine cl = ParseCommandLine(args, workflow.ProfilesFolder);
  if (!cl.Profile.isEmpty())
    workflow.SelectProfile(cl.Profile);
  // The window's start: an input that cannot be read is skipped with a
  // warning and a doubt.
  LoadInputs(workflow, cl, {}, true, warn, warn, result);
  // LoadInputs is told to skip, so it reports no failure itself and the warnings come here.
  // Missing inputs are listed before unread ones, which may differ from their order on the command
  // line.
  for (const QString &input : result.MissingInputs + result.UnreadInputs)
    if (warn)
      warn(CoreText(10803, "%1: not read, skipped").arg(input));
  if (cl.Output.isEmpty())
    return result;
  // Set before the check for content: Converted means that an output was asked for, Written that
  // it was produced. A conversion with nothing to write therefore counts as failed and not as a
  // usage error.
  result.Converted = true;
  if (HasSomethingToWrite(workflow, result, warn))
    result.Written = workflow.ConvertToFile(cl.Output);
  return result;
}

// No conversion attempted means that no output was named, which is a usage error (2). Otherwise
// Written chooses between 0 and 1.
int HeadlessExitCode(const TCommandLineResult &result) {
  if (!result.Converted)
    return kExitUsage;
  return result.Written ? kExitOk : kExitFailed;
}

// --- Self-update hand-over ---------------------------------------------------

TSelfUpdateEnvironment TSelfUpdateEnvironment::System() {
  TSelfUpdateEnvironment env;
  // The effective user counts, so a run through sudo passes as well as a root login.
  env.IsElevated = [] { return geteuid() == 0; };
  env.Sleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
  // QFile::copy refuses to replace an existing file, so the old one is removed first. On Unix that
  // also works while the old program is still running: the name goes away, and the running process
  // keeps its file.
  env.CopyFile = [](const QString &from, const QString &to) {
    if (QFileInfo::exists(to) && !QFile::remove(to))
      return false;
    return QFile::copy(from, to);
  };
  env.StartDetached = [](const QString &program) { return QProcess::startDetached(program, {}); };
  return env;
}

// Called in the new copy with the older program's path as target. Sleep, CopyFile and
// StartDetached must be set in env, since they are called without a test; a missing IsElevated
// counts as not elevated.
bool RunSelfUpdateHandOver(const QString &target, const QString &runningExecutable,
                           const TSelfUpdateEnvironment &env) {
  // The target is tested again here, so the function keeps its conditions even when it is called
  // without IsSelfUpdateRequest.
  if (!IsSelfUpdateTarget(target) || !env.IsElevated || !env.IsElevated())
    return false;
  bool copied = false;
  // Each attempt waits a second first, which gives the older program time to exit. Success at the
  // first attempt takes 1.5 seconds with the pause below; four failures give up after four.
  for (int attempt = 0; attempt < 4 && !copied; ++attempt) {
    env.Sleep(1000);
    env.CopyFile(target, target + QStringLiteral("_previous"));
    // This result alone ends the loop, and without one success nothing is started.
    copied = env.CopyFile(runningExecutable, target);
  }
  if (!copied)
    return false;
  env.Sleep(500);
  // The file is looked for once more after the pause, so that a start is not attempted on a path
  // that has vanished meanwhile.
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
  // A store file lying directly in the data folder wins over the vendor subfolder. The subfolder
  // is the answer when that file is absent, whether or not the subfolder exists.
  if (QFileInfo::exists(roaming + QLatin1Char('/') + QLatin1String(kSharedStoreFileName)))
    return IncludeTrailingPathDelimiter(roaming);
  return IncludeTrailingPathDelimiter(roaming + QLatin1Char('/') +
                                      QLatin1String(kVendorFolderName));
}

// Follows the same order as SharedDataFolder: the file directly in the data folder first, then the
// vendor subfolder. The path returned may name a file that does not exist yet.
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
  // Both paths are worked out once, when the environment is made. A settings file created later in
  // the other place is not noticed by this environment.
  THeadlessEnvironment env;
  env.SettingsFile = AppSettingsFile();
  env.SharedFolder = SharedDataFolder();
  env.ReadInput = [] {
    QFile in;
    // A failed open gives an empty array, which the caller cannot tell from empty input. Since the
    // stream was opened by the C library, destroying the QFile does not close stdin.
    if (!in.open(stdin, QIODevice::ReadOnly))
      return QByteArray();
    return in.readAll();
  };
  // errno of the last failed write, kept for the message.
  auto failure = std::make_shared<int>(0);
  // WriteOutput and OutputError each hold a copy of the shared pointer, so the error number lives
  // as long as either function does, also after System() has returned.
  env.WriteOutput = [failure](const QByteArray &bytes) {
    // Cleared first, because a successful call need not reset errno and an older value would
    // otherwise be reported as the reason.
    errno = 0;
    // The flush belongs to the test: fwrite may only fill the buffer, and a full disk or closed
    // pipe then shows up in fflush.
    const bool ok = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) ==
                        static_cast<size_t>(bytes.size()) &&
                    std::fflush(stdout) == 0;
    if (!ok)
      *failure = errno;
    return ok;
  };
  // With no error number known the text is empty, and RunHeadlessWith puts a general reason in its
  // place.
  env.OutputError = [failure] {
    return *failure ? QString::fromLocal8Bit(std::strerror(*failure)) : QString();
  };
  env.Error = [](const QString &line) {
    // The line is passed as an argument to "%s" and not as the format itself, so a percent sign in
    // a file name is printed as it is.
    const QByteArray bytes = line.toLocal8Bit();
    std::fprintf(stderr, "%s\n", bytes.constData());
  };
  return env;
}

QString UsageText() {
  // The keys come from the same table as the settings themselves, so a new key appears in the help
  // without a change here. Lists and window-only keys are left out, matching the note under the
  // printed list.
  QStringList settable;
  for (const TSettingKeyInfo &k : SettingKeys())
    if (k.Kind != TSettingKind::List && k.Kind != TSettingKind::WindowOnly)
      settable.append(k.Key);
  QStringList targets;
  TOFXParser::FillQFXVersions(targets);
  QStringList targetLines;
  // The option names and the program names are paired by position, so both lists must keep the
  // same order. value(i) gives an empty name, not a failure, if the first list is shorter.
  for (qsizetype i = 0; i < targets.size(); ++i)
    targetLines.append(QStringLiteral("%1 (%2)").arg(TargetOptionNames().value(i), targets.at(i)));
  // Breaks a list into lines of at most 78 characters under the indent.
  const auto wrap = [](const QStringList &items, const QString &indent) {
    QString out;
    QString line = indent;
    for (qsizetype i = 0; i < items.size(); ++i) {
      const QString item = items.at(i) + (i + 1 < items.size() ? QStringLiteral(",") : QString());
      // The 1 is the space before the item, and the item already carries its comma. At 70
      // characters an item of 7 still fits (78), while one of 8 makes 79 and starts a new line.
      // The first item of a line is not moved, so one that is too long stands alone instead of
      // producing empty lines.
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
  // 27 is the column where the option descriptions start in the text below; the generated lists
  // line up with them as long as both agree.
  const QString indent(27, QLatin1Char(' '));
  // The literals alternate with the generated lists. wrap ends each list with a newline, so the
  // literal after it starts on a fresh line and needs none of its own in front.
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
             "                           (input and source line, account, date, amount,\n"
             "                           payee, memo, check number, FITID) and the read\n"
             "                           report of each input (mapping, rows left out,\n"
             "                           doubts); write nothing\n"
             "  --format FORMAT          the form of the preview: text (both), json (both;\n"
             "                           \"format_version\" names its layout), csv (the\n"
             "                           transactions as one table) or report (the read\n"
             "                           reports as one CSV table: input, item, position,\n"
             "                           name, value)\n"
             "  --quiet                  no notes on standard error (errors and doubts\n"
             "                           stay)\n"
             "  --verbose                also how each input was read, and what was written\n"
             "  --strict                 exit with 3 when the conversion doubted anything\n"
             "                           (the file is still written)\n"
             "  --from DATE              write only transactions dated DATE (YYYY-MM-DD)\n"
             "                           or later\n"
             "  --to DATE                write only transactions dated DATE or earlier\n"
             "  --no-clobber             refuse to replace an existing output file\n"
             "  --list-profiles          print the names of the saved profiles\n"
             "  --save-profile NAME      save the mapping the run read with as the\n"
             "                           profile NAME (the window reads it too)\n"
             "  --skip-unreadable        leave out an input that cannot be read (missing,\n"
             "                           a folder, no statement) with a doubt, and convert\n"
             "                           the others; without it such an input stops the\n"
             "                           run before anything is written\n"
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
             "An input that is no statement (NUL bytes, more than 1 % control\n"
             "characters in its first 64 KiB, a line over 1 MiB) is not read.\n"
             "Errors name the file and the system's reason. The output \"-\", a FIFO\n"
             "or a device is written directly; a regular file (or the file a link\n"
             "points to) is replaced only once the whole document is written.\n"
             "\n"
             "Examples:\n"
             "  ledgrix statement.csv out.qfx            detect the columns, convert\n"
             "  ledgrix MyBank statement.csv out.qfx     with the saved profile MyBank\n"
             "  ledgrix --preview --format json s.csv    how it would be read and written\n"
             "  ledgrix --strict --quiet s.csv out.qfx   exit with 3 on any doubt\n"
             "\n"
             "Files (the settings are only read by the command line):\n"
             "  $XDG_CONFIG_HOME/Quorvex/Ledgrix.ini     the settings (XDG_CONFIG_HOME\n"
             "                                           defaults to ~/.config)\n"
             "  $XDG_CONFIG_HOME/Quorvex/CSV Mappings/   the saved profiles (*.csvmap)\n"
             "\n"
             "Exit status:\n"
             "  0  the QFX file was written (or the preview, help or version printed)\n"
             "  1  an input could not be read (without --skip-unreadable), no input\n"
             "     was readable, there was nothing to write, or the output could not\n"
             "     be written (a write error on standard output included)\n"
             "  2  a usage error: a bad option or value, an unknown profile (the message\n"
             "     names it), no output file, or no window can open\n"
             "  3  with --strict: the file was written but the run raised a doubt\n"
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
  // The number returned is a position in Groups(), the form in which the account routines of the
  // mapping take it.
  const QList<TMappedAccount> &groups = mapping.Groups();
  QStringList labels;
  for (const TMappedAccount &g : groups)
    labels.append(g.Caption);
  // A choice without a label is accepted only if there is no doubt which account it means. With
  // two or more accounts the message lists the labels, so that the user can repeat the option as
  // LABEL=NUMBER or LABEL=TYPE.
  if (choice.Label.isEmpty()) {
    if (groups.size() == 1)
      return 0;
    error = CoreText(10804, "%1: the statement has %2 accounts (%3); name one as LABEL=%4")
                .arg(option)
                .arg(groups.size())
                .arg(labels.join(QStringLiteral(", ")), option == QLatin1String("--account-id")
                                                            ? QStringLiteral("NUMBER")
                                                            : QStringLiteral("TYPE"));
    return -1;
  }
  // Case is ignored, and the first match wins if two accounts carry the same caption.
  for (qsizetype i = 0; i < groups.size(); ++i)
    if (groups.at(i).Caption.compare(choice.Label, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  error = CoreText(10805, "%1: no account labelled \"%2\" (the accounts: %3)")
              .arg(option, choice.Label, labels.join(QStringLiteral(", ")));
  return -1;
}

// Sets the account numbers and types given for the run through the routines
// of the window's account boxes; returns the usage error or empty.
QString ApplyAccountChoices(TConversionWorkflow &workflow, const TRunOptions &run) {
  // Without any account group the choices are passed over without an error, so an empty statement
  // is reported by the later checks and not as a bad option.
  if (workflow.accountMapping.Groups().isEmpty())
    return QString();
  QString error;
  // Types are set before numbers. Each choice looks up its group again, so no position is carried
  // over from one change to the next.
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
    // The routine answers with a reason when it refuses the number, and that becomes the usage
    // error. Choices applied before it stay in the mapping, which does no harm to an output: the
    // caller writes nothing after an error.
    if (const QString why = workflow.accountMapping.MappingAccountChange(n, c.Value);
        !why.isEmpty())
      return QStringLiteral("--account-id: ") + why;
  }
  return QString();
}

// "1 transaction", "2 transactions"; "1 row", "2 rows".
QString TransactionCount(qsizetype n) {
  return CountText(n, 10806, "%1 transaction", "%1 transactions");
}

QString RowCount(qsizetype n) {
  return CountText(n, 10809, "%1 row", "%1 rows");
}

// --from / --to: transactions dated outside the range are unchecked, so
// that nothing writes them, and listed as left out in their read report.
// Undated rows stay (their doubt names them).
void KeepDateRange(TConversionWorkflow &workflow, const QDate &from, const QDate &to) {
  // Zero stands for an open end. The upper limit is the start of the day after "to" and is
  // compared with <, so with --to 2024-03-31 a transaction at 18:00 on that day is still before 1
  // April and stays.
  const TDateTime first = from.isValid() ? EncodeDate(from) : 0;
  const TDateTime last = to.isValid() ? EncodeDate(to.addDays(1)) : 0;
  for (TParsedTransaction *t : std::as_const(workflow.transactions)) {
    const TDateTime d = t->Date();
    if (d == 0 || ((first == 0 || d >= first) && (last == 0 || d < last)))
      continue;
    t->SetSelected(false);
    // Source() is the position of the input's report. A transaction whose source has no report is
    // still unchecked; just the entry in the list of left-out rows is omitted.
    if (t->Source() >= 0 && t->Source() < workflow.ParseReports.size())
      workflow.ParseReports[t->Source()].LeftOut.append(
          {t->SourceLine(), TLeftOutReason::OutOfRange});
  }
  // The new entries were appended behind those already in the list, so they are put back in line
  // order. The stable sort keeps entries of the same line in the order they were added.
  for (TReadReport &r : workflow.ParseReports)
    std::stable_sort(r.LeftOut.begin(), r.LeftOut.end(),
                     [](const TLeftOutRow &a, const TLeftOutRow &b) { return a.Line < b.Line; });
}

// One line per parse for --verbose.
QString ReadWithText(const TParseReport &r) {
  // Empty fields have a meaning here: no profile is shown as "auto", and no encoding as
  // "workbook". The sign convention and the number of rows left out are added only when there is
  // something to tell.
  QString text =
      CoreText(10812, "%1: %2; profile %3; encoding %4; separator %5; date order %6 (%7)")
          .arg(r.Label, TransactionCount(r.Transactions))
          .arg(r.Profile.isEmpty() ? CoreText(10421, "auto") : r.Profile,
               r.Encoding.isEmpty() ? CoreText(10814, "workbook") : r.Encoding.toLower(),
               SeparatorName(r.Mapping.CFieldSeparator), r.DateOrder,
               r.DateOrderEvidence > 0 ? CoreText(10815, "proven") : CoreText(10816, "not proven"));
  if (!r.SignConvention.isEmpty())
    text += CoreText(10817, "; signs: %1 (%2)").arg(r.SignConventionShown, r.SignWhyShown);
  if (!r.LeftOut.isEmpty())
    text += CoreText(10818, "; %1 left out").arg(RowCount(r.LeftOut.size()));
  return text;
}

// Writes the QFX file to standard output: the document is saved as for a
// file, so that the bytes are the same, and then copied through write, which
// tells a failed write.
bool ConvertToOutput(TConversionWorkflow &workflow,
                     const std::function<bool(const QByteArray &)> &write,
                     const std::function<void(const QString &)> &say) {
  // The folder and the file in it are deleted when dir goes out of scope, so the content has to be
  // read before the function returns.
  QTemporaryDir dir;
  if (!dir.isValid()) {
    say(CoreText(10821, "write error: %1").arg(dir.errorString()));
    return false;
  }
  const QString path = dir.path() + QStringLiteral("/out.qfx");
  // Nothing has reached standard output at this point, so a failed conversion leaves the receiving
  // program with no partial document.
  if (!workflow.ConvertToFile(path))
    return false;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    say(QStringLiteral("%1: %2").arg(path, f.errorString()));
    return false;
  }
  // The whole document is held in memory and handed over in one call; the result is that of the
  // write, which has already told its own error.
  return write(f.readAll());
}

// The saved profiles, for a message: "A, B" or "none saved".
QString ProfileListText(const QString &folder) {
  const QStringList names = ListCSVProfiles(folder);
  return names.isEmpty() ? CoreText(10820, "none saved") : names.join(QStringLiteral(", "));
}

// The language of the command line's messages: the one --set language=
// names, else the locale's (LocaleMessageLanguage), else, when no locale
// variable is set, the one the window saved; English when none of them has a
// translation.
QString HeadlessMessageLanguage(const QStringList &args, const QString &saved) {
  // Works on the raw arguments, since it is needed before ParseRunOptions can report an error in
  // the right language.
  const TPellowTranslator &translator = Translator();
  const auto available = [&translator](const QString &code) {
    return translator.IsTranslationAvailable(code);
  };
  QString given;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString &arg = args.at(i);
    // What follows "--" is a file name, even if it looks like --set.
    if (arg == QLatin1String("--"))
      break;
    QString assignment;
    // ++i steps over the value, so that it is not examined as an option in its turn. Both forms
    // end in the same text: "--set language=de" and "--set=language=de" give the assignment
    // "language=de".
    if (arg == QLatin1String("--set") && i + 1 < args.size())
      assignment = args.at(++i);
    else if (arg.startsWith(QLatin1String("--set=")))
      assignment = arg.mid(6);
    const qsizetype eq = assignment.indexOf(QLatin1Char('='));
    // eq > 0 drops an assignment without "=" (-1) and one without a key (0). For "language=de" eq
    // is 8 and given becomes "de". A later assignment replaces an earlier one, in line with the
    // search from the end in RunHeadlessWith.
    if (eq > 0 &&
        assignment.left(eq).trimmed().compare(QLatin1String("language"), Qt::CaseInsensitive) == 0)
      given = assignment.mid(eq + 1);
  }
  // A language that is not available is no error here. The search goes on with the locale, and
  // RunHeadlessWith refuses the value later, in the language found that way.
  if (!given.isEmpty() && available(given))
    return given;
  QString code =
      LocaleMessageLanguage([](const char *name) { return qEnvironmentVariable(name); }, available);
  if (code.isEmpty() && !saved.isEmpty() && available(saved))
    code = saved;
  return code.isEmpty() ? QStringLiteral("en") : code;
}

} // namespace

// Runs one conversion, preview or listing and returns the exit status. Cheap checks that need no
// input come first, so a wrong option, an unknown profile or a protected output is told before a
// statement is read.
int RunHeadlessWith(const QStringList &args, const THeadlessEnvironment &env) {
  auto say = [&env](const QString &text) {
    if (env.Error)
      env.Error(QStringLiteral("ledgrix: ") + text);
  };
  // Every write to standard output is checked (and flushed): a failed one
  // is told once, and the run fails.
  bool writeFailed = false;
  auto write = [&env, &say, &writeFailed](const QByteArray &bytes) {
    // After one failure further writes return false at once, so a long preview does not repeat the
    // message. Without a WriteOutput function the bytes are dropped and the write counts as done.
    if (writeFailed || !env.WriteOutput)
      return !writeFailed;
    if (env.WriteOutput(bytes))
      return true;
    writeFailed = true;
    QString why = env.OutputError ? env.OutputError() : QString();
    if (why.isEmpty())
      why = CoreText(10822, "the output stream refused the data");
    say(CoreText(10821, "write error: %1").arg(why));
    return false;
  };
  auto out = [&write](const QString &text) { return write(text.toUtf8()); };
  // Returns the status as well as telling the text, so that callers can write "return usage(...)".
  auto usage = [&say](const QString &text) {
    say(CoreText(10823, "%1 (ledgrix --help lists the options)").arg(text));
    return static_cast<int>(kExitUsage);
  };

  // LEDGRIX_THREADS=n limits the per-transaction work to n threads (1: all
  // on this thread), for measuring.
  const int threads = qEnvironmentVariableIntValue("LEDGRIX_THREADS");
  if (threads > 0)
    SetWorkerThreads(threads);

  // The messages' language is settled before the options are read, so that
  // a usage error is told in it too.
  SetTranslatorAppName(QLatin1String(kProductName));
  TPellowTranslator &translator = Translator();
  translator.AddPath(env.SharedFolder);
  // The language the locale gives the window; the country's defaults come
  // from it (or from the saved language) as they always did, so that the
  // written file does not depend on the language of the messages.
  const QString windowLanguage = translator.Language();
  TReadOnlySettingsSource saved;
  saved.LoadFile(env.SettingsFile);
  translator.SetLanguage(
      HeadlessMessageLanguage(args, saved.ReadString(QStringLiteral("language"), QString())));

  // Taken once, so that the check of the options and the default year agree even if the run passes
  // midnight at the end of a year.
  const int currentYear = QDate::currentDate().year();
  const TRunOptions run = ParseRunOptions(args, currentYear);
  // An option error is tested before help and version, so it takes precedence over both.
  if (!run.Error.isEmpty())
    return usage(run.Error);
  if (run.Help)
    return out(UsageText()) ? kExitOk : kExitFailed;
  if (run.Version)
    return out(QStringLiteral("ledgrix %1\nMIT License: free software, without any warranty.\n")
                   .arg(QLatin1String(LEDGRIX_VERSION)))
               ? kExitOk
               : kExitFailed;
  const bool quiet = run.Verbosity == TVerbosity::Quiet;
  const bool verbose = run.Verbosity == TVerbosity::Verbose;
  // Two ways to standard error: say is for what has to be seen, warn for notes that --quiet
  // silences.
  auto warn = [&say, quiet](const QString &text) {
    if (!quiet)
      say(text);
  };

  // Settings are only read: a headless run writes none. The run's options
  // lie over them and are read by the same routine.
  const TOverlaySettingsSource settings(saved, run.Settings);
  // Searches from the end, so that the last of several options for the same key counts. The
  // pointer leads into run.Settings, which is constant and lives until the run returns.
  auto overridden = [&run](const char *key) -> const TSettingOverride * {
    for (qsizetype i = run.Settings.size() - 1; i >= 0; --i)
      if (run.Settings.at(i).Key == QLatin1String(key))
        return &run.Settings.at(i);
    return nullptr;
  };

  const QString language = settings.ReadString(QStringLiteral("language"), QString());
  // Only a language given for this run is refused. A saved one without a translation is no error,
  // since the user did not name it on this command line.
  if (const TSettingOverride *o = overridden("language");
      o && !translator.IsTranslationAvailable(o->Value))
    return usage(
        CoreText(10824, "%1: \"%2\" is not a language Ledgrix has").arg(o->Option, o->Value));
  // The country follows the language given or saved, else the locale's, and the translator's
  // default fills in when that language names no country.
  QString country = CountryOfLanguage(language.isEmpty() ? windowLanguage : language);
  if (country.isEmpty())
    country = translator.GetDefaultCountry();

  TConversionWorkflow workflow;
  workflow.Windowless = true;
  workflow.writeOptions.Clock = env.WriterClock;
  // Warnings of the workflow obey --quiet, its other messages do not. The function keeps
  // references to say and warn, which are declared before the workflow and so outlive it.
  workflow.OnMessage = [&say, &warn](TMessageKind kind, const QString &text) {
    if (kind == TMessageKind::Warning)
      warn(text);
    else
      say(text);
  };
  TWorkflowOptions options = ReadWorkflowOptions(settings, country, false);
  // The year has a value in any case; YearGiven tells whether the user chose it or it is just
  // today's.
  options.Year = run.Year > 0 ? run.Year : currentYear;
  options.YearGiven = run.Year > 0;
  // True for an order given on this command line, not for one from the settings file, so that the
  // workflow can tell a demand from a saved default.
  options.DateOrderGiven = overridden("inputdateformat") != nullptr;
  // A negative value means that the option was not given, and the separator from the settings
  // stays.
  if (run.FieldSeparator >= 0)
    options.FieldSeparator = run.FieldSeparator;
  workflow.ApplyOptions(options);

  // The folder has to be set before the profile checks below, which look in it.
  workflow.ProfilesFolder =
      GetSharedDataSubfolder(QStringLiteral("CSV Mappings"), env.SharedFolder);
  // A missing profile is an error when it was named for this run. One that is merely saved in the
  // settings and has since been deleted is passed over further down, and the columns are detected.
  if (const TSettingOverride *o = overridden("CurrentProfile");
      o && !CSVProfileExists(workflow.ProfilesFolder, o->Value))
    return usage(CoreText(10825, "%1: no saved profile named \"%2\"").arg(o->Option, o->Value));
  // --profile comes before the setting. An empty run.Profile asks for detection: it is not looked
  // up, and assigning it clears the selection even if the settings name a profile.
  if (run.ProfileGiven) {
    if (!run.Profile.isEmpty() && !CSVProfileExists(workflow.ProfilesFolder, run.Profile))
      return usage(CoreText(10825, "%1: no saved profile named \"%2\"")
                       .arg(QStringLiteral("--profile"), run.Profile));
    workflow.SelectedProfile = run.Profile;
  } else if (!options.CurrentProfile.isEmpty() &&
             CSVProfileExists(workflow.ProfilesFolder, options.CurrentProfile)) {
    workflow.SelectedProfile = options.CurrentProfile;
  }

  // Comes after the checks above, so a wrong --profile is told even here, and before the inputs
  // are parsed, so none are needed.
  if (run.ListProfiles) {
    QString text;
    for (const QString &name : ListCSVProfiles(workflow.ProfilesFolder))
      text += name + QLatin1Char('\n');
    return out(text) ? static_cast<int>(kExitOk) : static_cast<int>(kExitFailed);
  }

  // Once --profile is given, the first argument is an input even if a saved profile bears its
  // name, and it is not examined as a misspelt profile either.
  const TCommandLine cl =
      ParseCommandLine(run.Positional, workflow.ProfilesFolder, !run.ProfileGiven);
  // Tested before anything is loaded, so a refused run does no work. "-" is no file and is exempt,
  // even if a file of that name exists.
  if (run.NoClobber && !cl.Output.isEmpty() && cl.Output != QLatin1String(kStandardStream) &&
      QFileInfo::exists(cl.Output)) {
    say(CoreText(10826, "%1: exists; nothing written (--no-clobber keeps it)").arg(cl.Output));
    return kExitFailed;
  }
  if (!cl.UnknownProfile.isEmpty())
    return usage(CoreText(10827, "\"%1\" is neither a file nor a saved profile (the profiles: %2)")
                     .arg(cl.UnknownProfile, ProfileListText(workflow.ProfilesFolder)));
  // A profile named as first argument replaces the one from the settings. It cannot meet one from
  // --profile, because the parse above does not look for a profile then.
  if (!cl.Profile.isEmpty())
    workflow.SelectProfile(cl.Profile);
  TCommandLineResult result;
  LoadInputs(workflow, cl, env.ReadInput, run.SkipUnreadable, say, warn, result);
  const qsizetype unread = result.MissingInputs.size() + result.UnreadInputs.size();
  // Follows the loading, which fills the transactions and reports, and precedes the verbose lines,
  // whose count of rows left out includes those outside the range.
  if (run.From.isValid() || run.To.isValid())
    KeepDateRange(workflow, run.From, run.To);
  // The run reparses nothing and shows no source: the decoded lines, as
  // large as the transactions themselves, are given back before the write.
  workflow.ReleaseSourceLines();
  if (verbose)
    for (const TParseReport &r : std::as_const(workflow.ParseReports))
      say(ReadWithText(r));
  // The mapping the run read with (detected, or as --set and the profile
  // gave it), kept for the next run and the window.
  if (!run.SaveProfile.isEmpty() && result.InputsRead > 0) {
    QString why;
    if (!SaveCSVProfile(workflow.ProfilesFolder, run.SaveProfile, workflow.conf, &why)) {
      say(CoreText(10828, "%1: the profile could not be saved (%2)").arg(run.SaveProfile, why));
      return kExitFailed;
    }
    warn(CoreText(10829, "profile \"%1\" saved").arg(run.SaveProfile));
  }

  // The branches below are ordered by precedence. A missing output keeps this status, 2; each of
  // the others sets its own.
  int status = kExitUsage;
  if (cl.Output.isEmpty() && !run.Preview) {
    say(CoreText(10830, "No output file ending in \".qfx\" (or \"-\") after the input files."));
  } else if (unread > 0 && !run.SkipUnreadable) {
    // The reasons were told one by one during loading; this adds the count and the way round it.
    // One unreadable input among three stops the whole run, so no file appears that silently lacks
    // an account.
    say(CountText(unread, 10831,
                  "%1 input was not read; nothing written (--skip-unreadable converts the others)",
                  "%1 inputs were not read; nothing written (--skip-unreadable converts the "
                  "others)"));
    status = kExitFailed;
  } else if (run.Preview && result.InputsRead == 0) {
    // Reached when every input was skipped. A conversion gets the same message from
    // HasSomethingToWrite, which a preview does not call.
    say(CoreText(10801, "No readable input file; nothing written."));
    status = kExitFailed;
  } else if (const QString error = ApplyAccountChoices(workflow, run); !error.isEmpty()) {
    status = usage(error);
  } else if (run.Preview) {
    TParsedTransactionView::SetOutputDateFormat(options.OutputDateFormat);
    const QList<TParsedTransaction *> list = workflow.PrepareTransactionList();
    // Failure is assumed until the document has been built and each write has succeeded, so writer
    // options that are refused leave status 1.
    status = kExitFailed;
    if (workflow.ApplyWriterOptions()) {
      // The records go to the output as the document is built: CSV and
      // JSON keep none of them.
      TPreviewPrinter printer(run.Format, [&write](const QByteArray &bytes) { write(bytes); });
      // The reader stands where a file would receive the document: it turns what is built into
      // records and passes each one on to the printer, so the preview shows what a conversion
      // would write.
      TPreviewRecordReader reader(workflow.ParseReports,
                                  [&printer](const TPreviewRecord &r) { printer.Record(r); });
      workflow.BuildDocument(list, reader);
      // Has to follow BuildDocument, since the number of records per source and the doubts of the
      // writer are known only then.
      printer.Finish(workflow.ParseReports, reader.RecordsPerSource(), workflow.WriteDoubts);
      // The printer's function drops the result of write, so a failed output is recognised by this
      // flag.
      if (!writeFailed)
        status = kExitOk;
    }
  } else {
    result.Converted = true;
    // say is passed in place of warn, so the reason for a failed conversion is told even with
    // --quiet.
    if (HasSomethingToWrite(workflow, result, say)) {
      result.Written = cl.Output == QLatin1String(kStandardStream)
                           ? ConvertToOutput(workflow, write, say)
                           : workflow.ConvertToFile(cl.Output);
      if (result.Written && verbose) {
        // Counts with the same test the writer applies, so rows the document leaves out are not
        // reported as written.
        const QList<TParsedTransaction *> list = workflow.PrepareTransactionList();
        say(CoreText(10835, "%1 written to %2")
                .arg(TransactionCount(
                         std::count_if(list.begin(), list.end(), &TOFXParser::WritesRecord)),
                     cl.Output == QLatin1String(kStandardStream)
                         ? CoreText(10836, "standard output")
                         : cl.Output));
      }
    }
    // Converted is true here, so this gives 0 or 1 and not the usage error.
    status = HeadlessExitCode(result);
  }
  // Notes say what a rule corrected; doubts are never hidden: --quiet keeps
  // only the notes off.
  if (!quiet)
    for (const TReadReport &r : std::as_const(workflow.ParseReports))
      for (const QString &note : r.Notes)
        say(QStringLiteral("%1: %2").arg(r.Label, note));
  // Collected after the output was built, so that doubts raised while writing, such as text the
  // encoding cannot hold, are among them.
  const QList<TDoubt> doubts = workflow.Doubts();
  for (const TDoubt &d : doubts)
    say(DoubtLocationText(d));
  // Only a success becomes 3. A failed run keeps 1 or 2, which says more than the doubt; a preview
  // that succeeded can end with 3 as well.
  if (run.Strict && status == kExitOk && !doubts.isEmpty())
    status = kExitDoubt;

  // These lines go to env.Error directly and lack the "ledgrix: " prefix. 0.0125 seconds of
  // reading give "timing: read 0.012500".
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
  // Reached by runs that got as far as the choice of output. Help, version, the list of profiles
  // and the early errors have returned before and do not call it.
  if (env.Finished)
    env.Finished(status);
  return status;
}

// The system environment with its error channel replaced by the caller's. An empty err silences
// the messages, because each use tests env.Error first.
int RunHeadless(const QStringList &args, const std::function<void(const QString &)> &err) {
  THeadlessEnvironment env = THeadlessEnvironment::System();
  env.Error = err;
  return RunHeadlessWith(args, env);
}
