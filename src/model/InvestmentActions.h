// What a brokerage row does: the action words of brokerage exports, in the
// languages the column header words cover, turned into the kind of OFX
// investment transaction the row becomes.
//
// The action text is the row's action cell, or its memo when the statement
// has no action column. It is read word by word (letters and digits; case,
// accents and punctuation aside), and the first entry of one table that
// matches decides, so "VERKAUF" is a sale although it ends in "KAUF", and
// "INT" is interest only as a word of its own ("INTERNATIONAL" is not).
#pragma once

#include <QString>
#include <QStringView>

class TParsedTransaction;

// What the words of an action name.
enum class TActionWord : quint8 {
  None,         // nothing the table knows
  Reinvest,     // a dividend put back into the security
  Buy,          // a purchase of units
  Sell,         // a sale or redemption of units
  Dividend,     // a dividend or fund distribution
  Interest,     // interest
  CapGainLong,  // a long-term capital gain distribution
  CapGainShort, // a short-term capital gain distribution
  TransferIn,   // securities or money coming in from elsewhere
  TransferOut,  // securities or money going out
  Cash,         // a cash movement the table knows (deposit, fee, tax, journal)
};
TActionWord ClassifyActionText(QStringView action);

// The OFX investment transaction a row becomes.
enum class TInvestmentKind : quint8 {
  Cash,     // INVBANKTRAN
  Buy,      // BUYSTOCK, BUYMF or BUYOTHER
  Sell,     // SELLSTOCK, SELLMF or SELLOTHER
  Income,   // INCOME
  Reinvest, // REINVEST: one row carrying both the income and its purchase
  Transfer, // TRANSFER of units in or out, no money
};

// INCOMETYPE of an income or reinvestment.
enum class TIncomeKind : quint8 { None, Dividend, Interest, CapGainLong, CapGainShort, Misc };

struct TInvestmentRow {
  TInvestmentKind Kind = TInvestmentKind::Cash;
  TIncomeKind Income = TIncomeKind::None;
  bool In = true;       // the direction of a transfer
  bool Matched = false; // the action text named something the table knows
  TActionWord Word = TActionWord::None;
};

// The action text of a row: its action cell, else its memo.
const QString &InvestmentActionText(const TParsedTransaction &t);

// What the row becomes in an investment statement. A trade, income or
// transfer needs a security; a transfer needs units and moves no money;
// income is money in. Anything else stays a cash move, with the dividend or
// interest words still known (Word) for the TRNTYPE of its INVBANKTRAN.
TInvestmentRow ClassifyInvestmentRow(const TParsedTransaction &t);

// The units as the investment statement writes them: positive for a
// purchase, a reinvestment or a transfer in, negative for a sale or a
// transfer out, whatever sign the file showed; the quantity as it is for a
// row that moves no units of its own (cash, income).
double WrittenUnits(const TInvestmentRow &row, double quantity);
// The same for a row as it stands: classified when its account is an
// investment account, else its quantity as read (no units are written).
double WrittenUnits(const TParsedTransaction &t);

// Whether the row names a security (by name or ticker).
bool HasSecurity(const TParsedTransaction &t);
