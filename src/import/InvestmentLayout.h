// Whether a column mapping reads a brokerage statement, and why: the file's
// columns, by the header words that name them, hold an action and a security
// with a quantity or a price, or a security with both quantity and price.
// Such a statement is written as an investment account unless its rows state
// another account type, or the user or a profile chooses one.
#pragma once

#include "import/CSVConfig.h"

#include <QString>

// True for a brokerage layout; why (when given) receives the reason in words
// naming the columns ("the columns \"Action\", \"Symbol\" and \"Quantity\"
// hold an action, a security and a quantity").
bool IsInvestmentLayout(const TCSVConfig &config, QString *why = nullptr);
