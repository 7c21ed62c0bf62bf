// A card statement copied as text from a PDF: two pages, columns aligned by
// spaces, a two-line heading, a debit/credit flag column and each page's
// balance block. The flag words are given, so that one fixture serves
// several languages.
#pragma once

#include <QByteArray>

// Fills one fixed statement template with the caller's two flag words and returns the bytes,
// keeping no state between calls. Amounts carry no sign, so the flag alone tells a charge from a
// payment or refund. Rows give day and month only; the year stands in the statement date.
inline QByteArray FixedWidthStatement(const char *debit, const char *credit) {
  // Spacing is test data here. On page one the city starts 20 characters into the description, but
  // the bookshop's 22-character name pushes LONDON to 22, with no gap. The museum row has four
  // spaces inside its name and one before the city. Page two starts descriptions at 22 instead of
  // 24.
  QByteArray text =
      "Example Card Services                             Statement\n"
      "Statement date                                    Customer number\n"
      "14 March 2024                                     123456\n"
      "Previous balance        Payments        New charges       New balance\n"
      "250,00    {D}           250,00  {C}     64,90   {D}       64,90   {D}\n"
      "\n"
      "Transaction  Booking    Description                                 Foreign         Amount\n"
      "date         date                                                   amount          in "
      "euro\n"
      "\n"
      "02 mar       04 mar     PAYMENT RECEIVED, THANK YOU                                  250,00 "
      "     {C}\n"
      "\n"
      "Card ending in 1234\n"
      "04 mar       05 mar     BAKERY              AMSTERDAM     NL                           "
      "12,50    {D}\n"
      "05 mar       06 mar     BOOKSHOP INTERNATIONALLONDON      GB           GBP 20,00       "
      "23,40    {D}\n"
      "06 mar       07 mar     TRAINS              UTRECHT       NL                            "
      "4,10    {D}\n"
      "08 mar       11 mar     REFUND SHOE SHOP    ROTTERDAM     NL                            "
      "6,00    {C}\n"
      "09 mar       11 mar     MUSEUM    TICKETS 2 THE HAGUE     NL                           "
      "18,00    {D}\n"
      "\n"
      " Please pay at least 25,00 before 4 April 2024.\n"
      "Statement date                Customer number     Page\n"
      "14 March 2024                 123456              2 of 2\n"
      "250,00   {D}      250,00  {C}       64,90   {D}        64,90  {D}\n"
      "\n"
      "Transaction  Booking  Description                      Foreign    Amount\n"
      "date         date                                      amount     in euro\n"
      "\n"
      "12 mar       13 mar   GROCER          LEIDEN      NL                 9,90  {D}\n";
  // Replaces every marker, without padding: a two-letter word moves whatever follows it on a
  // balance line one place left. Transaction amounts stay put because their flag comes last.
  text.replace("{D}", debit);
  text.replace("{C}", credit);
  return text;
}
