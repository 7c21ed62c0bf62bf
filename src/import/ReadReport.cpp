#include "import/ReadReport.h"

#include "infra/Translator.h"

QString DoubtKindName(TDoubtKind kind) {
  switch (kind) {
  case TDoubtKind::Date:
    return QStringLiteral("date");
  case TDoubtKind::Amount:
    return QStringLiteral("amount");
  case TDoubtKind::Balance:
    return QStringLiteral("balance");
  case TDoubtKind::Encoding:
    return QStringLiteral("encoding");
  case TDoubtKind::Reference:
    return QStringLiteral("reference");
  case TDoubtKind::Currency:
    return QStringLiteral("currency");
  case TDoubtKind::Input:
    return QStringLiteral("input");
  case TDoubtKind::Sign:
    return QStringLiteral("sign");
  }
  return QString();
}

QString LeftOutReasonName(TLeftOutReason reason) {
  switch (reason) {
  case TLeftOutReason::Summary:
    return QStringLiteral("summary");
  case TLeftOutReason::Unusable:
    return QStringLiteral("unusable");
  case TLeftOutReason::BadAmount:
    return QStringLiteral("bad-amount");
  case TLeftOutReason::ZeroAmount:
    return QStringLiteral("zero-amount");
  case TLeftOutReason::OutOfRange:
    return QStringLiteral("out-of-range");
  case TLeftOutReason::Neutral:
    return QStringLiteral("neutral");
  case TLeftOutReason::Hidden:
    return QStringLiteral("hidden");
  case TLeftOutReason::Pending:
    return QStringLiteral("pending");
  }
  return QString();
}

QString LeftOutReasonText(TLeftOutReason reason) {
  switch (reason) {
  case TLeftOutReason::Summary:
    return QStringLiteral("balance, total or turnover line");
  case TLeftOutReason::Unusable:
    return QStringLiteral("no date or amount could be read");
  case TLeftOutReason::BadAmount:
    return QStringLiteral("the amount cannot be read");
  case TLeftOutReason::ZeroAmount:
    return QStringLiteral("zero amount");
  case TLeftOutReason::OutOfRange:
    return QStringLiteral("outside the date range");
  case TLeftOutReason::Neutral:
    return QStringLiteral("neither money in nor money out");
  case TLeftOutReason::Hidden:
    return QStringLiteral("a hidden row of the workbook");
  case TLeftOutReason::Pending:
    return QStringLiteral("pending, not booked yet (no date)");
  }
  return QString();
}

void TReadReport::AddDoubt(TDoubtKind kind, const QList<int> &lines, const QString &text) {
  Doubts.append({kind, Label, lines, text});
}

QString LineListText(const QList<int> &lines, int shown) {
  QStringList parts;
  for (qsizetype i = 0; i < lines.size() && i < shown; ++i)
    parts << QString::number(lines.at(i));
  QString text = parts.join(QStringLiteral(", "));
  if (lines.size() > shown)
    text += QLatin1Char(' ') +
            TranslatedText(QStringLiteral("TfmMain"), 10741, QStringLiteral("and %d more"))
                .replace(QLatin1String("%d"), QString::number(lines.size() - shown));
  return text;
}

QString DoubtLocationText(const TDoubt &d) {
  if (d.Lines.isEmpty())
    return QStringLiteral("%1: %2").arg(d.Input, d.Text);
  return QStringLiteral("%1:%2: %3").arg(d.Input).arg(d.Lines.first()).arg(d.Text);
}
