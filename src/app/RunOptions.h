// The options of one command-line run, in the GNU style: "--name value" or
// "--name=value", an on/off option with its "--no-" form, "--" ending the
// options and "-" standing for a standard stream. Each option that has a
// stored setting is turned into that setting's key and value, so that the
// run reads it through the same routine that reads the settings file; the
// saved settings themselves are never changed.
#pragma once

#include "app/WorkflowOptions.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The forms of the preview, in the order of PreviewFormatNames.
enum class TPreviewFormat { Text, Csv, Json, Report };
enum class TVerbosity { Quiet, Normal, Verbose };

// One stored setting given for this run.
struct TSettingOverride {
  QString Key;    // the settings key, spelt as the settings file spells it
  QString Value;  // the value, in the settings file's form
  QString Option; // how it was given ("--date-order", "--set inputdateformat")
  bool operator==(const TSettingOverride &) const = default;
};

// An account choice: for the account of the given label, or for the one
// account of the statement when the label is empty.
struct TAccountChoice {
  QString Label;
  QString Value;
  bool operator==(const TAccountChoice &) const = default;
};

struct TRunOptions {
  QStringList Positional; // profile, inputs and output, in order
  bool AnyOption = false; // an option was given (the run is headless)
  bool Help = false;
  bool Version = false;
  // --profile: ProfileGiven with an empty Profile forces detection.
  bool ProfileGiven = false;
  QString Profile;
  bool Preview = false;
  TPreviewFormat Format = TPreviewFormat::Text;
  TVerbosity Verbosity = TVerbosity::Normal;
  // --strict: a run that raised a doubt ends with kExitDoubt after writing.
  bool Strict = false;
  // --skip-unreadable: an input that cannot be read is left out with a doubt
  // instead of stopping the run.
  bool SkipUnreadable = false;
  // --from / --to: only transactions dated in the range are written (null:
  // open on that side).
  QDate From, To;
  // --no-clobber: an existing output file is refused.
  bool NoClobber = false;
  // --list-profiles: print the saved profiles and stop.
  bool ListProfiles = false;
  // --save-profile NAME: the mapping the run read with is saved as a profile.
  QString SaveProfile;
  // The stored settings given, in order (a later one of a key wins).
  QList<TSettingOverride> Settings;
  int FieldSeparator = -1; // the field-separator box, 0..3; -1 when not given
  int Year = 0;            // the year box; 0 when not given
  QList<TAccountChoice> AccountIDs;
  QList<TAccountChoice> AccountTypes;
  // The usage error, naming the option (or the key of --set); empty when the
  // arguments are sound.
  QString Error;
};

// Reads the arguments (without the program name). currentYear bounds
// --year (1900 to currentYear + 100, as the year box).
TRunOptions ParseRunOptions(const QStringList &args, int currentYear);

// Whether an argument before "--" is an option (starts with "-" and is not
// "-" alone).
bool HasRunOption(const QStringList &args);

// The long options, without their "--" and "--no-" forms, for the help text
// and the shell completion.
QStringList RunOptionNames();

// The command-line name of each input-encoding entry ("utf-8" for "UTF8"),
// in the entries' order.
QStringList InputEncodingOptionNames();
// The command-line name of each QFX target ("quicken-2018" ...).
QStringList TargetOptionNames();
// The values of --format, in the order of TPreviewFormat.
QStringList PreviewFormatNames();

// How the settings file's keys may be given with --set.
enum class TSettingKind {
  Boolean,    // 0, 1, true or false
  Choice,     // one of a list (letter case ignored)
  Integer,    // a whole number in a range
  Digits,     // digits only (the boxes' rule), may be empty
  Language,   // a language the translator offers (checked by the run)
  Profile,    // a saved profile (checked by the run)
  List,       // a list: refused
  WindowOnly, // used by the window only: refused
};
struct TSettingKeyInfo {
  QString Key;
  TSettingKind Kind = TSettingKind::WindowOnly;
  QStringList Choices; // Choice
  int Min = 0;         // Integer
  int Max = 0;
};
// Every key of the application settings file.
const QList<TSettingKeyInfo> &SettingKeys();
// Checks "KEY=VALUE" for --set; on success fills the override (the key in
// its stored spelling, the value in its stored form), else returns the
// usage error naming the key.
QString CheckSettingAssignment(const QString &assignment, TSettingOverride &result);

// The saved settings with the run's values laid over them: a key given for
// the run reads its value, every other key (and every list) the saved one.
class TOverlaySettingsSource : public TSettingsSource {
public:
  TOverlaySettingsSource(const TSettingsSource &base, const QList<TSettingOverride> &overrides)
      : FBase(base), FOverrides(overrides) {}
  QString ReadString(const QString &key, const QString &value) const override;
  int ReadInteger(const QString &key, int value) const override;
  bool ReadBoolean(const QString &key, bool value) const override;
  void ReadStringList(const QString &key, QStringList &value) const override;

private:
  const TSettingOverride *Find(const QString &key) const;
  const TSettingsSource &FBase;
  QList<TSettingOverride> FOverrides;
};
