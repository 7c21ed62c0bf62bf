// Value types shared by every subsystem.
#pragma once

#include <QDate>
#include <QTime>

// A date as a count of days since 30 December 1899 (day 0), with the time of
// day as the fraction. 0 means "no date".
using TDateTime = double;

// Whole days between 30 December 1899 and the given calendar date, plus the
// time of day as a fraction.
inline TDateTime EncodeDate(const QDate &d, const QTime &t = QTime(0, 0)) {
  static const QDate kEpoch(1899, 12, 30);
  return static_cast<double>(kEpoch.daysTo(d)) + t.msecsSinceStartOfDay() / 86400000.0;
}

// The calendar date of a date value (the fraction is ignored; values before
// the epoch round towards it as whole days do).
inline QDate DecodeDate(TDateTime v) {
  static const QDate kEpoch(1899, 12, 30);
  return kEpoch.addDays(static_cast<qint64>(v));
}
