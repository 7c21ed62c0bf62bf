// Names of the currencies whose codes the currency drop-down offers; the
// drop-down draws each item as "USD - United States Dollar". The table is a
// process-wide list of CODE=Name lines built on first use.
#pragma once

#include <QString>
#include <QStringList>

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
