#include "infra/Regional.h"

#include "infra/ConversionParts.h"

TRegionalSettings::TRegionalSettings() {
  ShortMonthNames = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                     QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                     QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                     QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
  LongMonthNames = {
      QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
      QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
      QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
      QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
}

TRegionalSettings TRegionalSettings::EnglishUS() {
  return TRegionalSettings();
}

namespace {

// The values taken at start-up: written by start-up code (and tests) before
// any conversion, read by every conversion context as it starts.
TRegionalSettings &Startup() {
  static TRegionalSettings settings;
  return settings;
}

// The values of a thread that has no conversion context bound.
TRegionalSettings &Unbound() {
  thread_local TRegionalSettings settings = Startup();
  return settings;
}

} // namespace

TRegionalSettings &Regional() {
  TRegionalSettings *bound = BoundParts().Regional;
  return bound ? *bound : Unbound();
}

const TRegionalSettings &StartupRegional() {
  return Startup();
}

void SetStartupRegional(const TRegionalSettings &settings) {
  Startup() = settings;
  Regional() = settings;
}

void ResetRegional() {
  Regional() = Startup();
}
