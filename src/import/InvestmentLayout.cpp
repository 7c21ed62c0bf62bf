/*
 * Judges a column mapping by which investment fields it names, without looking at any row, and
 * words the reason from the same flags that decided the answer.
 */
#include "import/InvestmentLayout.h"

#include <QStringList>

bool IsInvestmentLayout(const TCSVConfig &config, QString *why) {
  // The ticker counts only when no security name column is mapped; with both, the reason quotes
  // the name column.
  const QString &security =
      !config.SecurityNameField.isEmpty() ? config.SecurityNameField : config.TickerField;
  if (security.isEmpty())
    return false;
  const bool action = !config.InvestmentActionField.isEmpty();
  const bool quantity = !config.QuantityField.isEmpty();
  const bool price = !config.PriceField.isEmpty();
  if (!(action && (quantity || price)) && !(quantity && price))
    return false;
  // A false return leaves the caller's string untouched.
  if (why) {
    QStringList columns;
    QStringList roles;
    if (action) {
      columns << config.InvestmentActionField;
      roles << QStringLiteral("an action");
    }
    columns << security;
    roles << QStringLiteral("a security");
    if (quantity) {
      columns << config.QuantityField;
      roles << QStringLiteral("a quantity");
    }
    if (price) {
      columns << config.PriceField;
      roles << QStringLiteral("a price");
    }
    // takeLast needs a non-empty list; a layout accepted above yields three or four entries.
    const auto join = [](QStringList items) {
      const QString last = items.takeLast();
      return items.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    };
    // Both lists then go into one arg call, so a column name holding "%2" is not replaced in turn.
    for (QString &c : columns)
      c = QLatin1Char('"') + c + QLatin1Char('"');
    *why = QStringLiteral("the columns %1 hold %2").arg(join(columns), join(roles));
  }
  return true;
}
