// Writes with different options in one process: each gives the document and
// the findings it gives alone, one after the other and on two threads at once.
#include "QfxTestUtil.h"

#include <atomic>
#include <thread>

namespace {

// A document and what its write found.
struct TWritten {
  QStringList Lines;
  TOFXWriteFindings Findings;
};

// How a document is written besides its options.
struct TDocument {
  TQfxFixture Fixture;
  bool DecimalComma = false;
  int Decimals = 2;
};

TWritten Write(const TDocument &d) {
  TWritten w;
  TOFXParser::CreateOFX(d.Fixture.Options, -1, d.Fixture.List(), w.Lines, QString(), QString(),
                        QStringLiteral("3000"), d.DecimalComma, d.Decimals, 4, {}, &w.Findings);
  return w;
}

// The findings as one comparable text.
QString FindingsText(const TOFXWriteFindings &f) {
  QStringList parts;
  for (const TOFXWriteFindings::TUnwritable &u : f.Unwritable)
    parts << QStringLiteral("U %1 %2 %3 %4 %5 %6")
                 .arg(u.Input)
                 .arg(u.Characters)
                 .arg(u.Records)
                 .arg(u.FirstLine)
                 .arg(u.Example, u.WrittenAs);
  for (const TOFXWriteFindings::TRepeatedReference &r : f.RepeatedReferences) {
    QStringList lines;
    for (const int l : r.Lines)
      lines << QString::number(l);
    parts << QStringLiteral("R %1 %2 %3").arg(r.Input).arg(r.Reference, lines.join(u','));
  }
  return parts.join(u'\n');
}

bool Same(const TWritten &a, const TWritten &b) {
  return a.Lines == b.Lines && FindingsText(a.Findings) == FindingsText(b.Findings);
}

// Bank, card and brokerage statements of `rows` rows each, with texts the
// code page may lack, references that repeat, split rows and trades; the
// payees and securities differ by `tag`, so that two documents differ.
void Fill(TQfxFixture &f, const QString &tag, int rows) {
  TParsedAccount *checking = f.Account(QStringLiteral("Checking"), QStringLiteral("1001"));
  TParsedAccount *card = f.Account(QStringLiteral("Visa"), QStringLiteral("4111"));
  TParsedAccount *broker = f.Account(QStringLiteral("Investment"), QStringLiteral("77"));
  checking->SetBalance(1520.75);
  for (int i = 0; i < rows; ++i) {
    const QDate day = QDate(2024, 1, 1).addDays(i / 40);
    TParsedTransaction *t = f.Tx(i % 3 ? checking : card, day, (i % 5 ? -1 : 1) * (i + 0.125),
                                 tag + QStringLiteral(" Łódź café ש %1").arg(i % 17),
                                 QStringLiteral("Memo ₪ %1").arg(i));
    t->SetSource(i % 2);
    t->SetSourceLine(i + 2);
    if (i % 50 == 0)
      t->SetReference(QStringLiteral("RENT-") + tag); // repeats: not an id
    if (i % 97 == 0) {
      TQfxFixture::Part(t, t->Amount() / 2, QStringLiteral("Half"));
      TQfxFixture::Part(t, t->Amount() / 2, QString());
    }
  }
  for (int i = 0; i < 20; ++i) {
    TParsedTransaction *x = f.Tx(broker, QDate(2024, 2, 1).addDays(i), -(100.0 + i), QString(),
                                 QStringLiteral("Bought shares"));
    x->SetInvestmentAction(QStringLiteral("Buy"));
    x->SetSecurityName(tag + QStringLiteral(" Index Fund %1").arg(i % 3));
    x->SetQuantity(1.5 + i);
    x->SetPrice(10.25);
  }
}

// Two documents whose every option differs.
void FillWestern(TDocument &d) {
  TOFXWriteOptions &o = d.Fixture.Options;
  o.Encoding = QStringLiteral("Western");
  o.DeterministicReference = true;
  o.QFXVersion = 0;
  o.SetDefaultBankID(QStringLiteral("021000021"));
  o.InputLabels = {QStringLiteral("a.csv"), QStringLiteral("b.csv")};
  o.Clock = FixedClock(-5 * 3600);
  Fill(d.Fixture, QStringLiteral("West"), 3000);
}

void FillHebrew(TDocument &d) {
  TOFXWriteOptions &o = d.Fixture.Options;
  o.Encoding = QStringLiteral("Hebrew");
  o.DeterministicReference = true;
  o.QFXVersion = 3;
  o.SetBranchID(QStringLiteral("12"));
  o.SetBalance(777.7);
  o.SetForceCurrency(true, QStringLiteral("ils"));
  o.MemoLimit = 20;
  o.Clock = FixedClock(2 * 3600);
  d.DecimalComma = true;
  d.Decimals = 3;
  Fill(d.Fixture, QStringLiteral("Hebr"), 2500);
}

class ConcurrentWriteTest : public ::testing::Test {
protected:
  void SetUp() override {
    FillWestern(FWestern);
    FillHebrew(FHebrew);
    FWesternAlone = Write(FWestern);
    FHebrewAlone = Write(FHebrew);
  }
  TDocument FWestern;
  TDocument FHebrew;
  TWritten FWesternAlone;
  TWritten FHebrewAlone;
};

// The documents differ as their options say, and each found something.
TEST_F(ConcurrentWriteTest, DocumentsFollowTheirOwnOptions) {
  EXPECT_TRUE(FWesternAlone.Lines.contains(QStringLiteral("CHARSET:1252")));
  EXPECT_TRUE(FHebrewAlone.Lines.contains(QStringLiteral("CHARSET:1255")));
  EXPECT_TRUE(FWesternAlone.Lines.contains(QStringLiteral("<BANKID>021000021")));
  EXPECT_TRUE(FHebrewAlone.Lines.contains(QStringLiteral("<BRANCHID>12")));
  EXPECT_TRUE(FHebrewAlone.Lines.contains(QStringLiteral("<BALAMT>777,700")));
  EXPECT_TRUE(FHebrewAlone.Lines.contains(QStringLiteral("<CURDEF>ILS")));
  EXPECT_TRUE(FWesternAlone.Lines.contains(QStringLiteral("<DTSERVER>20240301102030.000[-5]")));
  EXPECT_TRUE(FHebrewAlone.Lines.contains(QStringLiteral("<DTSERVER>20240301102030.000[2]")));
  EXPECT_FALSE(FWesternAlone.Findings.Unwritable.isEmpty());
  EXPECT_FALSE(FHebrewAlone.Findings.Unwritable.isEmpty());
  EXPECT_FALSE(FWesternAlone.Findings.RepeatedReferences.isEmpty());
  EXPECT_NE(FindingsText(FWesternAlone.Findings), FindingsText(FHebrewAlone.Findings));
  EXPECT_TRUE(FWesternAlone.Lines.contains(QStringLiteral("<SECLIST>")));
}

// One after the other in one process: no write leaves anything behind for
// the next (options, ids given, securities, findings).
TEST_F(ConcurrentWriteTest, OneAfterTheOtherEachGivesWhatItGivesAlone) {
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(Same(Write(FHebrew), FHebrewAlone)) << round;
    EXPECT_TRUE(Same(Write(FWestern), FWesternAlone)) << round;
  }
}

// On two threads at once, each many times.
TEST_F(ConcurrentWriteTest, TwoThreadsAtOnceEachGiveWhatTheyGiveAlone) {
  constexpr int kRounds = 8;
  std::atomic<int> westernWrong{0};
  std::atomic<int> hebrewWrong{0};
  std::atomic<int> ready{0};
  const auto run = [&ready](const TDocument &d, const TWritten &alone, std::atomic<int> &wrong) {
    // Both threads start writing together.
    ready.fetch_add(1);
    while (ready.load() < 2)
      std::this_thread::yield();
    for (int i = 0; i < kRounds; ++i)
      if (!Same(Write(d), alone))
        wrong.fetch_add(1);
  };
  std::thread western(run, std::cref(FWestern), std::cref(FWesternAlone), std::ref(westernWrong));
  std::thread hebrew(run, std::cref(FHebrew), std::cref(FHebrewAlone), std::ref(hebrewWrong));
  western.join();
  hebrew.join();
  EXPECT_EQ(westernWrong.load(), 0);
  EXPECT_EQ(hebrewWrong.load(), 0);
}

} // namespace
