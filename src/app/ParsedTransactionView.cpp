#include "app/ParsedTransactionView.h"

#include "recognition/DateHelper.h"

namespace {

QString &OutputFormat() {
  static QString s = TDateHelper::NormalizeDateFormat(QStringLiteral("YYYY-MM-DD"));
  return s;
}

QString &ViewFormat() {
  static QString s = TDateHelper::NormalizeDateFormat(QStringLiteral("MM/DD/YYYY"));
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
