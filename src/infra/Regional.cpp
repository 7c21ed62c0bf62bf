#include "infra/Regional.h"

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

TRegionalSettings &Regional() {
  static TRegionalSettings settings;
  return settings;
}

namespace {

TRegionalSettings &Startup() {
  static TRegionalSettings settings;
  return settings;
}

} // namespace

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
