// Date recognition for statement cells: turns texts such as '03/12/2020',
// '12.03.2020', '20200312', 'Mar 12, 2020', '12-MAR-20' or '5. Mai 2020' into a
// date value, decides whether a text is a date at all, and keeps the
// day-month order state that one conversion builds up.
//
// Whether '03/12/2020' is 12 March or 3 December cannot be told from one cell.
// The class therefore keeps a preferred order (tried first) and a tally of the
// orders that unambiguous dates (day 13 or later) have proved; after the rows
// of a statement are read the importer asks RescanNeeded() and, when the
// proven order differs, makes it the preferred one and converts again.
//
// All operations are class-level; the state they read and change is the date
// state (DateState.h) of the conversion bound to the calling thread. Nothing
// here throws for any input text.
#pragma once

#include "infra/Types.h"

#include <QString>
#include <QStringList>

class TDateHelper {
public:
  TDateHelper() = delete;

  // --- Conversion -----------------------------------------------------------

  // Reads s as a date. aDate is 0 unless the result is true; then it holds the
  // date at 13:00. aDateFormat names the order tried first ("m/d/y", "d/m/y"
  // or "y/m/d" in either case; empty means the preferred order). YearToUse is
  // the year for texts without one: 0 means the default year, below 1 rejects
  // such texts. A conversion that proves an order confirms it.
  static bool ConvertDate(const QString &s, TDateTime &aDate, const QString &aDateFormat,
                          int YearToUse);
  // The same conversion worked out afresh every time. ConvertDate remembers
  // the answers for texts without letters; this is what it must agree with.
  static bool ConvertDateUncached(const QString &s, TDateTime &aDate, const QString &aDateFormat,
                                  int YearToUse);
  // The same with the current order (GetCurrentDateFormat()) tried first.
  static bool ConvertDate(const QString &s, TDateTime &aDate, int YearToUse);
  // Whether s converts with the current order and the default year.
  static bool IsDate(const QString &s);
  // False only where IsDate(s) is false and confirms no order, whatever the
  // state: a date needs a digit 1 to 9. Reads and changes nothing shared, so
  // it may run on any thread and spare the full test.
  static bool MayBeDate(QStringView s);

  // --- Formats and the order state ------------------------------------------

  // "m/d/y", "d/m/y", "y/m/d".
  static const QStringList &GetDefaultDateFormats();
  // The regional date separator, then "/", "-", "." (only while dots count as
  // separators, or when the regional separator is the dot) and "'".
  static const QStringList &GetDateSeparators();
  // Index in the default formats of the first entry starting with the same
  // letter as aShortDateFormat (ignoring case); empty means the preferred
  // format; -1 when none matches. 'dd.MM.yyyy' gives 1.
  static int GetDateFormatIndex(const QString &aShortDateFormat);
  // Entry i of list (of the default formats without one); i below 0 counts as
  // 0; out of range gives "".
  static QString GetDateFormatByIndex(int i);
  static QString GetDateFormatByIndex(int i, const QStringList &list);
  // The default-list spelling of the preferred format.
  static QString GetCurrentDateFormat();

  // Preferred := the default format chosen by the first letter of s (unknown
  // letters give "m/d/y", empty s keeps the current one); confirmed := the
  // same; every weight := 0.
  static void SetPreferredDateFormat(const QString &s);
  static QString PreferredDateFormat();
  static QString ConfirmedDateFormat();
  // Confirmed := s upper-cased; the weight of that order ("M/D/Y", "D/M/Y",
  // "Y/M/D") grows by one.
  static void SetConfirmedDateFormat(const QString &s);
  // Preferred := confirmed, then the order with the highest weight (the
  // earlier on a tie, none when all are 0) becomes preferred and confirmed.
  static void SetConfirmedAsPreferredDateFormat();
  // Whether the confirmed order differs from the preferred one.
  static bool RescanNeeded();
  static void ResetDateFormatWeights();
  // How many unambiguous dates proved the order "M/D/Y", "D/M/Y" or "Y/M/D"
  // (compared ignoring case); 0 for any other text.
  static int DateFormatWeight(const QString &order);

  // Whether "." may separate date fields; changing it rebuilds the separators.
  static void ConsiderDotAsSeparator(bool value);
  // A second switch that also lets "." separate date fields.
  static void DateDotSeparatorConfirmed(bool value);
  static bool IsDotConsideredAsSeparator();

  // --- Years ----------------------------------------------------------------

  // Pivot of the two-digit-year window; the calendar year at start-up.
  static int CurrentYear();
  static void SetCurrentYear(int y);
  static void InitCurrentYear();
  // Year given to dates written without one when the caller passes 0; the
  // calendar year at start-up.
  static int DefaultYear();
  static void SetDefaultYear(int y);
  // The calendar year of the clock, used at the moment of each conversion to
  // reject implausibly large numbers and to judge recent two-digit years.
  // SetCalendarYear fixes it (tests); 0 returns to the clock.
  static int CalendarYear();
  static void SetCalendarYear(int y);

  // Puts the whole state back to its start-up values: current and default
  // year from the clock, the preferred order from the regional short date
  // format (a year-first format gives "m/d/y"), weights 0, dots counting as
  // separators, the clock year not fixed.
  static void InitDateState();

  // --- Display --------------------------------------------------------------

  // A user-visible date format as a display format whose characters other
  // than d, m and y are quoted: "MM/DD/YYYY" gives MM"/"DD"/"YYYY.
  static QString NormalizeDateFormat(const QString &s);

  // --- Month names (MonthNames.cpp) -----------------------------------------

  // s with Afrikaans, Portuguese, Spanish, French, German and Dutch month
  // names (and garbled French abbreviations) replaced by English ones.
  static QString MonthToEnglish(const QString &s);
  // The month 1..12 whose English or regional name (short or long) begins
  // with s, after translation; 0 for none or for texts under 3 characters.
  static int LocateMonth(const QString &s);
  static bool HasMonth(const QString &s);
  // Keyword match of the translated sValue against the English month words
  // ("JAN".."DEC", "JANUARY".."DECEMBER").
  static bool MonthMatch(const QString &sValue, bool HasToBeExact, bool HastoStartWith,
                         const QString &ExtraValue);
};
