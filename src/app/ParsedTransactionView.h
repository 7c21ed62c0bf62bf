// The display formats of the transaction grid that conversion also needs.
// Process-wide state with class-level operations only.
#pragma once

#include <QString>

class TParsedTransactionView {
public:
  TParsedTransactionView() = delete;

  // The output date format, normalised to a display format whose characters
  // other than d, m and y are quoted ("YYYY-MM-DD" at start).
  static void SetOutputDateFormat(const QString &s);
  static QString OutputDateFormat();
  // The view date format ("MM/DD/YYYY" at start), normalised the same way.
  static void SetViewDateFormat(const QString &s);
  static QString ViewDateFormat();
  // Both formats back to their start values.
  static void ResetDateFormats();
};
