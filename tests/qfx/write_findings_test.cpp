// What a write finds for the user and the ids it keeps stable: deterministic
// ids of payees with markup characters, characters the output encoding
// cannot hold, ids of records without a date, and references that repeat in
// a statement.
#include "QfxTestUtil.h"

#include <QSet>

namespace {

const QDate kDay(2024, 1, 15);

quint32 Fnv1a(const QByteArray &bytes) {
  quint32 h = 2166136261u;
  for (const char c : bytes)
    h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

QString Repeat(const QString &s, int n) {
  return s.repeated(n);
}

QString Id(const QByteArray &key) {
  return QStringLiteral("R") + QString::number(Fnv1a(key));
}

} // namespace

// --- Deterministic ids of payees with "&", "<" and ">" ----------------------------------

struct KeyCase {
  const char *name;
  QString payee;
  QByteArray keyPayee; // the payee part of the key, as ids were always made
  QString written;     // the NAME written
};

class MarkupKeyTest : public ::testing::TestWithParam<KeyCase> {};

// The key keeps the payee as it was written before markup characters became
// entity references ("&" a space, "<" and ">" removed, then cut), so that the
// ids of files users already imported stay the same.
TEST_P(MarkupKeyTest, IdKeepsTheFormerPayeeKey) {
  const KeyCase &c = GetParam();
  TQfxFixture f;
  f.Options.DeterministicReference = true;
  f.Tx(f.Account(QStringLiteral("Checking")), kDay, -4.5, c.payee);
  const QStringList lines = f.Lines();
  EXPECT_EQ(Values(lines, QStringLiteral("<FITID>")),
            QStringList{Id("20240115000000.000[-5]-4.50" + c.keyPayee)});
  EXPECT_EQ(Values(lines, QStringLiteral("<NAME>")), QStringList{c.written});
}

INSTANTIATE_TEST_SUITE_P(
    Payees, MarkupKeyTest,
    ::testing::Values(KeyCase{"AmpersandAndTag", QStringLiteral("AT&T <b>"), "AT T B",
                              QStringLiteral("AT&amp;T &lt;b&gt;")},
                      // "&" first: the key kept the space it became.
                      KeyCase{"LeadingAmpersand", QStringLiteral("& Sons<br>Ltd"), "  SONSLTD",
                              QStringLiteral("&amp; SonsLtd")},
                      // The former cut came after the brackets were removed: 32 "x" then.
                      KeyCase{"BracketsBeforeTheCut",
                              Repeat(QStringLiteral("<"), 5) + Repeat(QStringLiteral("x"), 35),
                              QByteArray(30, 'X'),
                              Repeat(QStringLiteral("&lt;"), 5) + Repeat(QStringLiteral("x"), 27)},
                      KeyCase{"NoMarkup", QStringLiteral("Coffee"), "COFFEE",
                              QStringLiteral("Coffee")}),
    CaseName());

// --- Characters the output encoding cannot hold -------------------------------------

struct EncodingCase {
  const char *name;
  QString encoding;
  int target; // QFX target: the payee limit
  QString payee;
  QString memo;
  QString reference2;
  qint64 characters; // none lost when 0
  QString example;
  QString writtenAs;
};

class UnwritableTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(UnwritableTest, CountsWhatDoesNotReadBack) {
  const EncodingCase &c = GetParam();
  TQfxFixture f;
  f.Options.Encoding = c.encoding;
  f.Options.QFXVersion = c.target;
  TParsedAccount *a = f.Account(QStringLiteral("Checking"));
  f.Tx(a, kDay, -1, QStringLiteral("Plain"))->SetSourceLine(2);
  TParsedTransaction *t = f.Tx(a, kDay, -2, c.payee, c.memo);
  t->SetReference2(c.reference2);
  t->SetSource(0);
  t->SetSourceLine(3);
  TParsedTransaction *other = f.Tx(a, kDay, -3, c.payee, c.memo);
  other->SetReference2(c.reference2);
  other->SetSourceLine(4);
  f.Lines();
  const QList<TOFXWriteFindings::TUnwritable> &found = f.Findings.Unwritable;
  if (c.characters == 0) {
    EXPECT_TRUE(found.isEmpty());
    return;
  }
  // The records of line 3 (input 0) and of line 4 (no input known).
  ASSERT_EQ(found.size(), 2);
  EXPECT_EQ(found[0].Input, 0);
  EXPECT_EQ(found[0].FirstLine, 3);
  EXPECT_EQ(found[0].Records, 1);
  EXPECT_EQ(found[0].Characters, c.characters);
  EXPECT_EQ(found[0].Example, c.example);
  EXPECT_EQ(found[0].WrittenAs, c.writtenAs);
  EXPECT_EQ(found[1].Input, -1);
  EXPECT_EQ(found[1].FirstLine, 4);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, UnwritableTest,
    ::testing::Values(
        EncodingCase{"CyrillicUnderWestern", QStringLiteral("Western"), 0,
                     QStringLiteral("Пятёрочка"), QString(), QString(), 9,
                     QStringLiteral("Пятёрочка"), QStringLiteral("?????????")},
        // Code page 1252 holds "ß", "€" and "ü": "Western" writes them as they
        // are; only the letters it lacks are folded, and counted.
        EncodingCase{"LettersOfTheCodePageKept", QStringLiteral("Western"), 0,
                     QStringLiteral("Straße €"), QStringLiteral("Müller"), QString(), 0, QString(),
                     QString()},
        EncodingCase{"FoldedLettersCount", QStringLiteral("Western"), 0,
                     QStringLiteral("Łódź Straße"), QStringLiteral("Müller"), QString(), 2,
                     QStringLiteral("Łódź Straße"), QStringLiteral("Lódz Straße")},
        EncodingCase{"MemoIsTheExampleWhenThePayeeIsPlain", QStringLiteral("Western"), 0,
                     QStringLiteral("Shop"), QStringLiteral("Grüße Kraków ČR"), QString(), 1,
                     QStringLiteral("Grüße Kraków ČR"), QStringLiteral("Grüße Kraków CR")},
        // A second reference is not folded: code page 1252 holds "€".
        EncodingCase{"SecondReferenceInTheCodePage", QStringLiteral("Western"), 0,
                     QStringLiteral("Shop"), QString(), QStringLiteral("€5 ü"), 0, QString(),
                     QString()},
        EncodingCase{"SecondReferenceOutsideTheCodePage", QStringLiteral("Western"), 0,
                     QStringLiteral("Shop"), QString(), QStringLiteral("Ж-1"), 1,
                     QStringLiteral("Ж-1"), QStringLiteral("?-1")},
        // Only what is written counts: the payee is cut to 32 characters.
        EncodingCase{"CutTextDoesNotCount", QStringLiteral("Western"), 4,
                     Repeat(QStringLiteral("Ж"), 40), QString(), QString(), 32,
                     Repeat(QStringLiteral("Ж"), 40), Repeat(QStringLiteral("?"), 40)},
        EncodingCase{"UnicodeKeepsEverything", QStringLiteral("Unicode"), 0,
                     QStringLiteral("Пятёрочка 日本 😀"), QStringLiteral("Straße"), QString(), 0,
                     QString(), QString()},
        EncodingCase{"HebrewHoldsHebrew", QStringLiteral("Hebrew"), 0, QStringLiteral("שלום"),
                     QString(), QString(), 0, QString(), QString()},
        EncodingCase{"HebrewLacksCyrillic", QStringLiteral("Hebrew"), 0, QStringLiteral("שלום Пят"),
                     QString(), QString(), 3, QStringLiteral("שלום Пят"),
                     QStringLiteral("שלום ???")},
        EncodingCase{"JapaneseHoldsJapanese", QStringLiteral("Japanese"), 0,
                     QStringLiteral("東京駅 ｶﾌｪ"), QString(), QString(), 0, QString(), QString()},
        EncodingCase{"OutsideTheBasicPlane", QStringLiteral("Japanese"), 0,
                     QStringLiteral("東京 😀"), QString(), QString(), 1, QStringLiteral("東京 😀"),
                     QStringLiteral("東京 ?")}),
    CaseName());

TEST(WriteFindingsTest, CheckNumberAndOwnReferenceCount) {
  TQfxFixture f;
  TParsedTransaction *t =
      f.Tx(f.Account(QStringLiteral("Checking")), kDay, -1, QStringLiteral("P"));
  t->SetCheckNum(QStringLiteral("№12"));
  t->SetReference(QStringLiteral("Ref-Ж"));
  f.Lines();
  const QList<TOFXWriteFindings::TUnwritable> &found = f.Findings.Unwritable;
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0].Characters, 2);
  EXPECT_EQ(found[0].Example, QStringLiteral("№12"));
  // Each write starts afresh.
  f.Options.Encoding = QStringLiteral("Unicode");
  f.Lines();
  EXPECT_TRUE(f.Findings.Unwritable.isEmpty());
}

// --- Deterministic ids of records without a date ----------------------------------------

TEST(WriteFindingsTest, UndatedIdComesFromInputLineAmountAndPayee) {
  TQfxFixture f;
  f.Options.DeterministicReference = true;
  f.Options.InputLabels = {QStringLiteral("first.csv"), QStringLiteral("bank.csv")};
  TParsedAccount *a = f.Account(QStringLiteral("Checking"));
  TParsedTransaction *undated = f.Tx(a, kDay, -12.5, QStringLiteral("Shop & Co"));
  undated->SetDate(0);
  undated->SetSource(1);
  undated->SetSourceLine(7);
  TParsedTransaction *dated = f.Tx(a, kDay, -3, QStringLiteral("Cafe"));
  const QStringList ids = Values(f.Lines(), QStringLiteral("<FITID>"));
  EXPECT_EQ(ids,
            (QStringList{Id("bank.csv:7:-12.50SHOP   CO"), Id("20240115000000.000[-5]-3.00CAFE")}));
  // Another clock (a second, a day later) gives the same ids.
  f.Options.Clock = {[] { return FixedNow().addSecs(86401); }, [] { return -5 * 3600; }};
  EXPECT_EQ(Values(f.Lines(), QStringLiteral("<FITID>")), ids);
  // The source line is part of the key.
  undated->SetSourceLine(8);
  EXPECT_NE(Values(f.Lines(), QStringLiteral("<FITID>")).value(0), ids[0]);
  (void)dated;
}

// --- References that repeat in a statement ----------------------------------------------

struct RepeatCase {
  const char *name;
  bool secondInput;   // the second row comes from another input
  bool secondAccount; // the second row is of another account
  QString secondReference;
  double secondAmount;
  bool regenerate;
  bool repeated; // the reference is not the FITID
};

class RepeatedReferenceTest : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatedReferenceTest, RepeatedReferenceIsNoId) {
  const RepeatCase &c = GetParam();
  TQfxFixture f;
  f.Options.GenerateUniqueReference = c.regenerate;
  TParsedAccount *a = f.Account(QStringLiteral("Checking"));
  TParsedAccount *b =
      c.secondAccount ? f.Account(QStringLiteral("Savings"), QStringLiteral("9")) : a;
  TParsedTransaction *t1 = f.Tx(a, QDate(2018, 3, 28), -800, QStringLiteral("V GmbH"));
  t1->SetReference(QStringLiteral("M-0001"));
  t1->SetSource(0);
  t1->SetSourceLine(2);
  TParsedTransaction *t2 = f.Tx(b, QDate(2018, 4, 28), c.secondAmount, QStringLiteral("V GmbH"));
  t2->SetReference(c.secondReference);
  t2->SetSource(c.secondInput ? 1 : 0);
  t2->SetSourceLine(3);
  TParsedTransaction *t3 = f.Tx(a, QDate(2018, 5, 2), -5, QStringLiteral("Other"));
  t3->SetReference(QStringLiteral("X-9"));
  t3->SetSource(0);
  t3->SetSourceLine(4);
  const QStringList ids = Values(f.Lines(), QStringLiteral("<FITID>"));
  const QList<TOFXWriteFindings::TRepeatedReference> &found = f.Findings.RepeatedReferences;
  if (c.repeated) {
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    ASSERT_EQ(ids.size(), 3);
    EXPECT_TRUE(ids[0].startsWith(QStringLiteral("R2")));
    EXPECT_TRUE(ids[1].startsWith(QStringLiteral("R2")));
    EXPECT_EQ(ids[2], QStringLiteral("X-9"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].Input, 0);
    EXPECT_EQ(found[0].Reference, QStringLiteral("M-0001"));
    EXPECT_EQ(found[0].Lines, (QList<int>{2, 3}));
  } else {
    EXPECT_TRUE(found.isEmpty());
    if (!c.regenerate) {
      EXPECT_EQ(ids.value(0), QStringLiteral("M-0001"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatedReferenceTest,
    ::testing::Values(
        RepeatCase{"SameAccountAndInput", false, false, QStringLiteral("M-0001"), -800, false,
                   true},
        // Two downloads of one account that overlap: the same ids merge them.
        RepeatCase{"OtherInput", true, false, QStringLiteral("M-0001"), -800, false, false},
        RepeatCase{"OtherAccount", false, true, QStringLiteral("M-0001"), -800, false, false},
        RepeatCase{"OtherReference", false, false, QStringLiteral("M-0002"), -800, false, false},
        // A row that is not written does not count.
        RepeatCase{"SecondNotWritten", false, false, QStringLiteral("M-0001"), 0, false, false},
        RepeatCase{"ReferencesRegenerated", false, false, QStringLiteral("M-0001"), -800, true,
                   false}),
    CaseName());

TEST(WriteFindingsTest, RepeatedReferenceFallsBackToTheDeterministicId) {
  TQfxFixture f;
  f.Options.DeterministicReference = true;
  TParsedAccount *a = f.Account(QStringLiteral("Checking"));
  for (const int month : {3, 4, 5}) {
    TParsedTransaction *t = f.Tx(a, QDate(2018, month, 28), -800, QStringLiteral("V GmbH"));
    t->SetReference(QStringLiteral("M-0001"));
    t->SetSourceLine(month - 1);
  }
  EXPECT_EQ(Values(f.Lines(), QStringLiteral("<FITID>")),
            (QStringList{Id("20180328000000.000[-5]-800.00V GMBH"),
                         Id("20180428000000.000[-5]-800.00V GMBH"),
                         Id("20180528000000.000[-5]-800.00V GMBH")}));
  ASSERT_EQ(f.Findings.RepeatedReferences.size(), 1);
  EXPECT_EQ(f.Findings.RepeatedReferences[0].Lines, (QList<int>{2, 3, 4}));
}
