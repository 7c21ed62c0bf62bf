// Start-up from the command line: the three modes, the argument grammar, the
// self-update hand-over and the headless conversion.
//
//   ledgrix [profile] input... [output.qfx]
//   ledgrix setup <path of the older executable>
#pragma once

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
// hand-over itself is decided by IsSelfUpdateRequest.
TStartMode DecideStartMode(const QStringList &args, bool setupFlag);

// The arguments read by the grammar.
struct TCommandLine {
  QString Profile;    // empty without a profile
  int FirstInput = 0; // 0-based index of the first input argument
  int LastInput = -1; // 0-based index of the last input argument
  QStringList Inputs; // the input arguments, in order
  QString Output;     // the ".qfx" output, empty without one
};
// Reads the arguments: an optional profile (a file named it + ".csvmap" in
// the profiles folder), the inputs, an optional output ending in ".qfx".
TCommandLine ParseCommandLine(const QStringList &args, const QString &profilesFolder);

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

// The whole headless run: settings (read only), translator, profiles folder,
// workflow, conversion; messages and warnings go to err, one line each,
// prefixed "Ledgrix: ". With LEDGRIX_TIMINGS=1 the stage timings follow as
// "timing: <stage> <seconds>" lines; LEDGRIX_THREADS=n caps the threads of
// per-transaction work (infra/Parallel.h). Returns the exit status.
int RunHeadless(const QStringList &args, const std::function<void(const QString &)> &err);
