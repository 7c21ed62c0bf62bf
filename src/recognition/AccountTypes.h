// The account-type vocabulary: the codes an account's type takes, how a text
// from a statement (an account-type cell, an account name) is recognised as
// one, and the raw type name each code is written under.
#pragma once

#include <QString>
#include <QtGlobal>

// Account-type codes.
enum : quint8 {
  atNone = 0,
  atChecking = 1,
  atCreditCard = 2,
  atCash = 3,
  atInvestment = 4,
  atAsset = 5,
  atLiability = 6,
  atCreditLine = 7,
  atSaving = 8,
  atInvoice = 9,
  atBill = 10,
};

// The account-type code a text names, atNone when it names none. Checking
// words are tried first, then cash, invoice, bill, credit line, saving,
// investment and credit-card words, so "Cash Back Visa" is a cash account.
quint8 RecogniseAccountType(const QString &text);

// The raw type name of an account-type code ("UNKNOWN" for atNone, atInvoice,
// atBill and codes out of range).
QString AccountTypeRawName(quint8 code);
