/*
 * Turns statement text into an account-type code by trying word groups in a fixed order, and a
 * code back into its raw name; the two are not inverses, since asset and liability have names but
 * are never recognised, while invoice and bill are recognised but share the unknown name.
 */
#include "recognition/AccountTypes.h"

#include "infra/StrUtils.h"
#include "recognition/MatchHelper.h"

quint8 RecogniseAccountType(const QString &text) {
  static const QString kChecking =
      QStringLiteral("\"BANK\",\"CHECKING\",\"CHEQUING\",\"CREDITUNION\"");
  static const QString kInvestment = QStringLiteral("\"INVST\",\"INVESTMENT\",\"401k\"");
  static const QString kCreditCard =
      QStringLiteral("\"CREDITCARD\",\"CCARD\",\"VISA\",\"MASTER\",\"AMERICANEXPRESS\"");
  // The substring tests below are case-sensitive and look for capitals, so "Cash" is found only
  // because the text is upper-cased first.
  const QString t = AsciiUpper(text);
  if (TMatchHelper::Match(t, kChecking, false, true))
    return atChecking;
  if (t.contains(QLatin1String("CASH")))
    return atCash;
  if (t.contains(QLatin1String("INVOICE")))
    return atInvoice;
  if (t.contains(QLatin1String("BILL")))
    return atBill;
  if (t.contains(QLatin1String("CREDITLINE")))
    return atCreditLine;
  // Matches anywhere in the text, so "Savings" gives atSaving as well.
  if (t.contains(QLatin1String("SAVING")))
    return atSaving;
  if (TMatchHelper::Match(t, kInvestment, false, true))
    return atInvestment;
  if (TMatchHelper::Match(t, kCreditCard, false, true))
    return atCreditCard;
  return atNone;
}

QString AccountTypeRawName(quint8 code) {
  switch (code) {
  case atChecking:
    return QStringLiteral("CHECKING");
  case atCreditCard:
    return QStringLiteral("CREDITCARD");
  case atCash:
    return QStringLiteral("CASH");
  case atInvestment:
    return QStringLiteral("INVESTMENT");
  case atAsset:
    return QStringLiteral("ASSET");
  case atLiability:
    return QStringLiteral("LIABILITY");
  case atCreditLine:
    return QStringLiteral("CREDITLINE");
  case atSaving:
    return QStringLiteral("SAVING");
  default:
    return QStringLiteral("UNKNOWN");
  }
}
