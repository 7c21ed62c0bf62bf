/*
 * Holds the two date formats as function-local strings, set from their start constants on first
 * use; setters and reset normalise each text before storing it, so the getters return normalised
 * formats only.
 */
#include "app/ParsedTransactionView.h"

#include "recognition/DateHelper.h"

namespace {

const QString kOutputStart = QStringLiteral("YYYY-MM-DD");
const QString kViewStart = QStringLiteral("MM/DD/YYYY");

// Returns a reference so that setter and reset assign to the very string the getter reads.
QString &OutputFormat() {
  static QString s = TDateHelper::NormalizeDateFormat(kOutputStart);
  return s;
}

QString &ViewFormat() {
  static QString s = TDateHelper::NormalizeDateFormat(kViewStart);
  return s;
}

} // namespace

void TParsedTransactionView::SetOutputDateFormat(const QString &s) {
  OutputFormat() = TDateHelper::NormalizeDateFormat(s);
}

QString TParsedTransactionView::OutputDateFormat() {
  return OutputFormat();
}

void TParsedTransactionView::SetViewDateFormat(const QString &s) {
  ViewFormat() = TDateHelper::NormalizeDateFormat(s);
}

QString TParsedTransactionView::ViewDateFormat() {
  return ViewFormat();
}

void TParsedTransactionView::ResetDateFormats() {
  OutputFormat() = TDateHelper::NormalizeDateFormat(kOutputStart);
  ViewFormat() = TDateHelper::NormalizeDateFormat(kViewStart);
}
