// Recognition of money amounts written in any national notation: '1,234.56',
// '1.234,56', '1 234,56', "1'234.56", with currency symbols or ISO codes,
// negative values in parentheses, a trailing minus or a debit/credit suffix
// ("DR", "CR", "D", "OD"). Also builds number display formats and holds the
// list of currency codes offered for the output file.
//
// Every operation is class-level; the little state there is (the forced
// decimal separator and the shared code list) lives in the unit. No operation
// throws for any input.
#pragma once

#include <QString>
#include <QStringList>

class TAmountHelper {
public:
  TAmountHelper() = delete;

  // Largest amount accepted; there is no lower bound.
  static constexpr double MaxAmount = 999999999999.99;
  // Texts longer than this are rejected without being examined.
  static constexpr int MaxAmountTextLength = 120;

  // The amount in s, or 0 when s is not an amount.
  static double ConvertAmount(const QString &s);
  // Parses sValue. True with d set on success. On failure d becomes 0, except
  // for a text longer than 120 characters and for a dotted date such as
  // '12.03.20', which leave d as the caller set it. With keepalphas false,
  // letters and stray characters around the number are discarded; with
  // keepalphas true they are kept, so a text carrying words fails.
  static bool TryConvertAmount(const QString &sValue, double &d, bool keepalphas);
  // The strict test used to classify cells: false for the empty text,
  // otherwise TryConvertAmount with keepalphas true.
  static bool isThisAmount(const QString &s);
  // True for a number in exponent notation that is too large to be an amount,
  // such as a long identifier a spreadsheet wrote as '4.12345E+15'.
  static bool isThisEAmount(const QString &s);
  // The text upper-cased, with currency marks, signs and debit/credit markers
  // normalised; a debit marker becomes a "-".
  static QString AmountCleanup(const QString &sAmount);
  // Forces "," or "." as the decimal separator; empty restores detection from
  // the text.
  static void SetDecimalSeparator(const QString &decimal);
  // "0." followed by min(Decimals, 13) zeros, then ";-" and the same again:
  // 2 gives "0.00;-0.00".
  static QString PrepareAmountFormat(quint8 Decimals);
  // s + ";-" + s when s has no ";", otherwise s.
  static QString NormalizeAmountFormat(const QString &s);
  // The shared list of three-letter currency codes (176 entries, the first
  // seven repeated in their alphabetical place), built on first use.
  static const QStringList &Currencies();
  // Replaces the contents of list with a copy of the currency code list.
  static void FillCurrencies(QStringList &list);
  // The codes offered for a new choice: each once (the seven common ones
  // first, then the others in alphabetical order) and none that ISO 4217 has
  // withdrawn (BYR, LTL, VEF …). Withdrawn codes stay in Currencies(): files
  // and saved settings that name them are still read.
  static const QStringList &ChoosableCurrencies();
};

// Internals exposed for the unit tests.
namespace AmountDetail {
// The clean-up. With fast false every step runs in full; with fast true a
// plain number skips the marker steps, and the currency-code removal first
// checks in one scan whether any code occurs in the text at all. Both give the
// same result.
QString Cleanup(const QString &sAmount, bool fast);
} // namespace AmountDetail
