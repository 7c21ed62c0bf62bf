// Names of the currencies whose codes the currency drop-down offers; the
// drop-down draws each item as "USD - United States Dollar". The table is a
// process-wide list of CODE=Name lines built on first use.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

class TCurrencyList {
public:
  TCurrencyList() = delete;

  // The table of CODE=Name lines, filled by InitCurrencyList on the first call.
  static const QStringList &GetList();
  // Sets the name of every code of the currency code list that has one
  // (173 additions leaving 166 entries; "JAD", "BTC" and "ETH" have no name).
  static void InitCurrencyList();
  // Sets the name of Currency: an existing code keeps its place and takes the
  // new name, a new code is appended, an empty Description removes the code.
  static void AddCurrency(const QString &Currency, const QString &Description);
  // The name stored for Currency, looked up ignoring case; "" when unknown.
  static QString GetDescription(const QString &Currency);
};

// The currency a statement states in a cell of its own: a known three-letter
// code in any letter case ("eur"), an old code still in use ("RUR" is RUB),
// or an unambiguous currency sign ("€", "£"). The code is answered in
// capitals; empty when the cell names no currency. The dollar sign alone is
// no statement (it is shared by many currencies).
QString CurrencyOfCell(QStringView cell);
// The currency written on an amount: a sign or code before or after the
// number ("£12.50", "12,50 €", "EUR 12.50", "-12.50 USD", "US$ 3"); empty
// when the amount carries none. A plain number is answered at once.
QString CurrencyOnAmount(QStringView amount);
// The currency a money column's heading names: a sign ("Betrag (€)"), a
// code in capitals ("Amount (EUR)", "Withdrawals (SGD)") or the word euro
// ("Bedrag in euro's"); empty when it names none.
QString CurrencyInHeading(QStringView name);
