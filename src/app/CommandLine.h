// Start-up from the command line: the three modes, the argument grammar, the
// self-update hand-over and the headless conversion.
//
//   ledgrix [options] [profile] input... [output.qfx | -]
//   ledgrix setup <path of the older executable>
#pragma once

#include "qfx/OFXParser.h"

#include <QString>
#include <QStringList>

#include <functional>

class TConversionWorkflow;

enum class TStartMode { SelfUpdate, Headless, Interactive };

// Exit statuses of the program.
enum TExitCode : int {
  kExitOk = 0,     // the output was written (or nothing was asked to be)
  kExitFailed = 1, // the output could not be written, or no input could be read
  kExitUsage = 2,  // the arguments do not form a conversion
  kExitDoubt = 3,  // --strict: written, but the conversion doubted something
};

// True when the file name's extension is ".qfx", compared without case.
bool HasQfxExtension(const QString &fileName);

// Whether a path may be the target of the self-update hand-over: an existing
// executable regular file (links followed) whose file name starts with
// "ledgrix". Anything else, a statement above all, is never replaced.
bool IsSelfUpdateTarget(const QString &path);
// Whether the arguments ask for the self-update hand-over: exactly two, the
// first "setup" (case-sensitive), the second a hand-over target. Otherwise
// "setup" is read like any other argument (a profile or an input).
bool IsSelfUpdateRequest(const QStringList &args);
// The mode after the hand-over was tried (setupFlag: it failed). The
// hand-over itself is decided by IsSelfUpdateRequest. The run is headless
// when an option is given, or when the last argument is "-" or, after at
// least one other argument, ends in ".qfx".
TStartMode DecideStartMode(const QStringList &args, bool setupFlag);

// The arguments without the first "--" (which ends the options).
QStringList PositionalArguments(const QStringList &args);

// The text of --help: the grammar, every option, the exit statuses.
QString UsageText();

// The arguments read by the grammar.
struct TCommandLine {
  QString Profile;    // empty without a profile
  int FirstInput = 0; // 0-based index of the first input argument
  int LastInput = -1; // 0-based index of the last input argument
  QStringList Inputs; // the input arguments, in order
  QString Output;     // the ".qfx" output or "-", empty without one
  // The first argument when it is neither an existing file nor a saved
  // profile, looks like no statement file name (no CSV, TXT or workbook
  // extension, no folder) and other inputs follow it: a misspelt profile. It
  // stays among the inputs; a headless run refuses it.
  QString UnknownProfile;
};
// Reads the arguments: an optional profile (a file named it + ".csvmap" in
// the profiles folder; only with profileArgument), the inputs, an optional
// output ending in ".qfx" or "-" (standard output) after them. "-" as an
// input is standard input.
TCommandLine ParseCommandLine(const QStringList &args, const QString &profilesFolder,
                              bool profileArgument = true);

// The name of standard input and output among the arguments, and the label
// of the source read from standard input.
inline constexpr char kStandardStream[] = "-";
inline constexpr char kStandardInputLabel[] = "stdin";

struct TCommandLineResult {
  bool Converted = false;    // an output file was named and conversion ran
  bool Written = false;      // the output file was written
  int InputsRead = 0;        // inputs that were read
  QStringList MissingInputs; // inputs that do not exist
  QStringList UnreadInputs;  // inputs that exist but could not be read
};

// Loads the inputs into the workflow and, when an output is named, converts
// them into it. Nothing happens with the setup flag set or without arguments.
// A missing input is skipped with a warning; nothing is written when no
// input could be read or the inputs hold no transaction.
TCommandLineResult LoadFromCommandLine(TConversionWorkflow &workflow, const QStringList &args,
                                       bool setupFlag,
                                       const std::function<void(const QString &)> &warn);

// The exit status of a headless run.
int HeadlessExitCode(const TCommandLineResult &result);

// The environment of the self-update hand-over (replaceable in tests).
struct TSelfUpdateEnvironment {
  std::function<bool()> IsElevated;                                     // effective user id 0
  std::function<void(int milliseconds)> Sleep;                          // waits
  std::function<bool(const QString &from, const QString &to)> CopyFile; // overwriting
  std::function<bool(const QString &program)> StartDetached;
  static TSelfUpdateEnvironment System();
};
// Copies the running executable over the target (keeping the target as
// target + "_previous") and starts the target. Refuses, touching nothing, a
// target that IsSelfUpdateTarget rejects or a process without root rights.
// True when the copy was started: the caller then ends the process.
bool RunSelfUpdateHandOver(const QString &target, const QString &runningExecutable,
                           const TSelfUpdateEnvironment &env = TSelfUpdateEnvironment::System());

// What a headless run reads and writes besides its input files.
struct THeadlessEnvironment {
  QString SettingsFile;                  // the application settings (only read)
  QString SharedFolder;                  // the folder of the shared settings; profiles below it
  std::function<QByteArray()> ReadInput; // all of standard input
  std::function<bool(const QByteArray &)> WriteOutput; // to standard output, flushed
  // The system's reason of the last failed WriteOutput; may be empty.
  std::function<QString()> OutputError;
  std::function<void(const QString &)> Error; // one line to standard error
  // The clock of the written file (DTSERVER, time-based ids); empty
  // functions: the system's.
  TOFXClock WriterClock;
  // Called with the exit status once the run is complete, while its
  // transactions are still held: a process that ends here (the program's own
  // headless mode) need not free a million of them one by one. Tests leave it
  // empty, so that every run frees what it made.
  std::function<void(int)> Finished;
  // The user's settings files and the process's standard streams.
  static THeadlessEnvironment System();
};

// The whole headless run: options, settings (read only) with the options
// laid over them, translator, profiles folder, workflow, then the
// conversion or the preview; messages and warnings go to the error stream,
// one line each, prefixed "ledgrix: ". With LEDGRIX_TIMINGS=1 the stage
// timings follow as "timing: <stage> <seconds>" lines; LEDGRIX_THREADS=n caps
// the threads of per-transaction work (infra/Parallel.h). Returns the exit
// status: a bad option or value is a usage error naming the option.
int RunHeadlessWith(const QStringList &args, const THeadlessEnvironment &env);
int RunHeadless(const QStringList &args, const std::function<void(const QString &)> &err);
