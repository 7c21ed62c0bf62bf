// Sample documents shared by the golden-file and the real-reader tests. Each
// sets the writer options and fills the fixture with accounts and
// transactions; ids are deterministic or the bank's own, so the bytes do not
// depend on the order in which tests run.
#pragma once

#include "QfxTestUtil.h"

struct TSampleDocument {
  const char *name;
  QString encoding;
  bool decimalComma;
  int decimals;
  void (*fill)(TQfxFixture &f);
};

namespace samples {

// A checking account with checks, deposits, markup and "&" in payees,
// accented letters folded by "Western", a bank reference as id.
inline void CheckingWestern(TQfxFixture &f) {
  f.Options.DeterministicReference = true;
  f.Options.QFXVersion = 0;
  f.Options.SetDefaultBankID(QStringLiteral("021000021"));
  TParsedAccount *a = f.Account(QStringLiteral("Checking"), QStringLiteral("12-345"));
  a->SetBalance(1520.75);
  TParsedTransaction *t = f.Tx(a, QDate(2024, 1, 3), -125, QStringLiteral("Landlord & Sons"),
                               QStringLiteral("Rent <b>January</b>"));
  t->SetCheckNum(QStringLiteral("1042"));
  f.Tx(a, QDate(2024, 1, 5), 2500, QStringLiteral("Payroll<br>ACME Corp"));
  t = f.Tx(a, QDate(2024, 1, 9), -4.5, QStringLiteral("Café Münster"), QStringLiteral("Crème"));
  t->SetReference(QStringLiteral("BANK-0009"));
  f.Tx(a, QDate(2024, 1, 9), -4.5, QStringLiteral("Café Münster"));
  f.Tx(a, QDate(2024, 1, 9), -4.5, QStringLiteral("Café Münster"));
  t = f.Tx(a, QDate(2024, 1, 12), 0, QStringLiteral("Zero is skipped"));
  t = f.Tx(a, QDate(2024, 1, 15), -1234567.89, QStringLiteral("Big"));
  t->SetReference2(QStringLiteral("INV-77"));
}

// Checking, card, savings and investment accounts in one file, listed
// card first; UTF-8 with accents and markup.
inline void MixedUnicode(TQfxFixture &f) {
  f.Options.DeterministicReference = true;
  f.Options.QFXVersion = 3;
  f.Options.Encoding = QStringLiteral("Unicode");
  TParsedAccount *card =
      f.Account(QStringLiteral("Visa"), QStringLiteral("4111-1111"), QStringLiteral("eur"));
  TParsedAccount *chk = f.Account(QStringLiteral("Checking"), QStringLiteral("987654321"));
  TParsedAccount *sav = f.Account(QStringLiteral("Savings"), QStringLiteral("55"));
  TParsedAccount *inv = f.Account(QStringLiteral("Investment"), QStringLiteral("BRK-7"));
  card->SetBalance(-310.2);
  f.Tx(card, QDate(2024, 2, 1), -19.99, QStringLiteral("Bücherstube & Café"));
  TParsedTransaction *t = f.Tx(card, QDate(2024, 2, 2), -50, QStringLiteral("Garage"));
  t->SetCheckNum(QStringLiteral("9")); // a card writes no CHECKNUM
  f.Tx(card, QDate(2024, 2, 3), 20, QStringLiteral("Refund"));
  t = f.Tx(chk, QDate(2024, 2, 1), -80, QStringLiteral("Utility"),
           QStringLiteral("Gas\nand power"));
  t->SetCheckNum(QStringLiteral("301"));
  f.Tx(chk, QDate(2024, 2, 4), 1000, QStringLiteral("Señor Pérez"));
  f.Tx(sav, QDate(2024, 2, 5), 0.01, QStringLiteral("Interest"));
  f.Tx(inv, QDate(2024, 2, 6), 75.5, QStringLiteral("Dividend"));
  f.Tx(inv, QDate(2024, 2, 7), -1.25, QStringLiteral("Fee"));
}

// Hebrew payees, a split transaction, branch id and a balance override.
inline void SplitsHebrew(TQfxFixture &f) {
  f.Options.DeterministicReference = true;
  f.Options.QFXVersion = 1;
  f.Options.Encoding = QStringLiteral("Hebrew");
  f.Options.SetBranchID(QStringLiteral("12"));
  f.Options.SetBalance(777.7);
  TParsedAccount *a = f.Account(QStringLiteral("Savings"),
                                QStringLiteral("IL-620108000000099999999"), QStringLiteral("ils"));
  TParsedTransaction *p =
      f.Tx(a, QDate(2024, 3, 10), -150, QStringLiteral("סופרמרקט"), QStringLiteral("קניות"));
  TQfxFixture::Part(p, -100, QStringLiteral("מזון"));
  TQfxFixture::Part(p, 0, QStringLiteral("Empty"));
  TQfxFixture::Part(p, -50, QString());
  f.Tx(a, QDate(2024, 3, 11), 42, QStringLiteral("משכורת ₪"));
}

// A card statement in code page 932 with a decimal comma, three decimals and
// a forced currency.
inline void CardJapanese(TQfxFixture &f) {
  f.Options.DeterministicReference = true;
  f.Options.QFXVersion = 4;
  f.Options.Encoding = QStringLiteral("Japanese");
  f.Options.SetForceCurrency(true, QStringLiteral("jpy"));
  TParsedAccount *a =
      f.Account(QStringLiteral("MasterCard"), QStringLiteral("5500"), QStringLiteral("USD"));
  f.Tx(a, QDate(2024, 4, 1), -1200, QStringLiteral("東京駅 ｶﾌｪ"));
  f.Tx(a, QDate(2024, 4, 2), -0.5, QStringLiteral("コンビニ"), QStringLiteral("おにぎり"));
  f.Tx(a, QDate(2024, 4, 3), 300.125, QStringLiteral("返金"));
}

// Only zero amounts: header, sign-on block and the end tag.
inline void ZeroOnly(TQfxFixture &f) {
  TParsedAccount *a = f.Account(QStringLiteral("Checking"));
  f.Tx(a, QDate(2024, 1, 1), 0, QStringLiteral("Nothing"));
}

} // namespace samples

inline const std::vector<TSampleDocument> &SampleDocuments() {
  static const std::vector<TSampleDocument> docs{
      {"checking_western", QStringLiteral("Western"), false, 2, samples::CheckingWestern},
      {"mixed_unicode", QStringLiteral("Unicode"), false, 2, samples::MixedUnicode},
      {"splits_hebrew", QStringLiteral("Hebrew"), false, 2, samples::SplitsHebrew},
      {"card_japanese_comma", QStringLiteral("Japanese"), true, 3, samples::CardJapanese},
      {"zero_only", QStringLiteral("Western"), false, 2, samples::ZeroOnly},
  };
  return docs;
}

// Writes a sample document to the file; returns the lines of the same
// document as built in memory.
inline QStringList WriteSample(const TSampleDocument &doc, const QString &path, bool *saved) {
  TQfxFixture f;
  doc.fill(f);
  const QStringList lines = f.Lines(doc.decimalComma, doc.decimals);
  // A second build must give the same document: the ids are deterministic.
  *saved =
      TOFXParser::CreateOFXFile(f.Options, path, doc.encoding, -1, f.List(), QString(), QString(),
                                QStringLiteral("3000"), doc.decimalComma, doc.decimals, 4);
  return lines;
}
