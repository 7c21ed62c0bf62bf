// Regional settings of the user: decimal, list and date separators, the short
// date format and month names. Desktop Linux has no single place for these, so
// the program keeps its own record: the values taken at start-up (English
// (United States) unless start-up code or a test chose others), and the values
// of each conversion, which start as those and belong to its context
// (ConversionParts.h). Loaders change a conversion's values for one load at
// most, and the recognition routines read them afresh at each call.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

struct TRegionalSettings {
  QChar DecimalSeparator = QLatin1Char('.');
  QChar ThousandSeparator = QLatin1Char(',');
  QChar ListSeparator = QLatin1Char(',');
  QChar DateSeparator = QLatin1Char('/');
  // Short date format in the letters d, M and y ("M/d/yyyy" for en-US).
  QString ShortDateFormat = QStringLiteral("M/d/yyyy");
  // Month names indexed 0..11 for January..December.
  QStringList ShortMonthNames;
  QStringList LongMonthNames;

  TRegionalSettings();
  // The English (United States) values.
  static TRegionalSettings EnglishUS();
};

// The regional settings of the conversion bound to the calling thread (of the
// thread itself when none is bound), read and written in place.
TRegionalSettings &Regional();
// The values taken at start-up (English (United States) unless start-up or a
// test chose others); every reset of a conversion returns to them.
const TRegionalSettings &StartupRegional();
// Records new start-up values and makes them the current ones. Only start-up
// code and tests call this, before any conversion starts.
void SetStartupRegional(const TRegionalSettings &settings);
// Back to the start-up values.
void ResetRegional();

// Restores the regional settings it saw on construction when it goes out of
// scope; loaders and tests use it for changes that last one operation only.
class TRegionalScope {
public:
  TRegionalScope() : FSaved(Regional()) {}
  ~TRegionalScope() { Regional() = FSaved; }
  TRegionalScope(const TRegionalScope &) = delete;
  TRegionalScope &operator=(const TRegionalScope &) = delete;

private:
  TRegionalSettings FSaved;
};
