// The STMTTRN records: transaction type, check numbers, payee and memo
// clean-up and limits, transaction ids, split parts.
#include "QfxTestUtil.h"

namespace {

// The expected DTPOSTED values and the keys of the hashed ids below spell this day out as
// 20240115, so changing it means changing those strings too.
const QDate kDay(2024, 1, 15);

// The lines of the first STMTTRN record, without its start and end tags.
QStringList FirstRecord(const QStringList &lines) {
  // The search compares whole lines, so a tag is found only where it stands alone on its line.
  const qsizetype b = lines.indexOf(QStringLiteral("<STMTTRN>"));
  const qsizetype e = lines.indexOf(QStringLiteral("</STMTTRN>"), b);
  // A missing start or end tag gives an empty list. The callers' comparisons then fail on content
  // instead of working on a wrongly cut range.
  if (b < 0 || e < 0)
    return {};
  return lines.mid(b + 1, e - b - 1);
}

// A separate 32-bit FNV-1a, so that the expected ids are computed here and not by the code under
// test. The product is taken modulo 2^32, which unsigned arithmetic guarantees.
quint32 Fnv1a(const QByteArray &bytes) {
  quint32 h = 2166136261u;
  // The cast matters for bytes above 0x7F. Where char is signed, such a byte would be
  // sign-extended and the XOR would also change the upper 24 bits of the hash. The payee "café" in
  // a test below has two such bytes in UTF-8.
  for (const char c : bytes)
    h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

QString Repeat(const QString &s, int n) {
  return s.repeated(n);
}

} // namespace

// --- Transaction type and check number -----------------------------------------------

struct TypeCase {
  const char *name;
  // The account type as text. The cases show that it takes part in the choice: the same withdrawal
  // with number 1042 is a CHECK for "Checking" but a DEBIT for "Visa".
  QString rawType;
  double amount;
  QString checkNum;
  QString trnType;
  QString checkLine; // expected CHECKNUM value, empty: no line
};

class TypeTest : public ::testing::TestWithParam<TypeCase> {};

// Writes one transaction per case and looks only at its record, so the rest of the document has no
// influence on the result.
TEST_P(TypeTest, ChoosesTypeAndCheckNumber) {
  const TypeCase &c = GetParam();
  TQfxFixture f;
  TParsedTransaction *t = f.Tx(f.Account(c.rawType), kDay, c.amount, QStringLiteral("Payee"));
  t->SetCheckNum(c.checkNum);
  const QStringList record = FirstRecord(f.Lines());
  // Comparing with a list of one value also fails when the type line is missing or written twice.
  EXPECT_EQ(Values(record, QStringLiteral("<TRNTYPE>")), QStringList{c.trnType});
  EXPECT_EQ(Values(record, QStringLiteral("<CHECKNUM>")).join(QString()), c.checkLine);
}

// CHECK needs a withdrawal, a check number and an account that is not a card. A deposit stays
// CREDIT but still writes its number. The type is chosen from the number as given: "<br>" makes a
// CHECK although nothing is left to write after clean-up. The limit of 12 characters applies
// before escaping: "A&<1>" has 5 characters and is written whole, although its escaped form has
// 15.
INSTANTIATE_TEST_SUITE_P(
    Types, TypeTest,
    ::testing::Values(
        TypeCase{"CheckingWithdrawalWithCheck", QStringLiteral("Checking"), -12.5,
                 QStringLiteral("1042"), QStringLiteral("CHECK"), QStringLiteral("1042")},
        TypeCase{"CardWithdrawalWithCheck", QStringLiteral("Visa"), -12.5, QStringLiteral("1042"),
                 QStringLiteral("DEBIT"), QString()},
        TypeCase{"DepositWithCheck", QStringLiteral("Checking"), 12.5, QStringLiteral("1042"),
                 QStringLiteral("CREDIT"), QStringLiteral("1042")},
        TypeCase{"WithdrawalWithoutCheck", QStringLiteral("Checking"), -1, QString(),
                 QStringLiteral("DEBIT"), QString()},
        TypeCase{"CheckNumberCutTo12", QStringLiteral("Savings"), -1,
                 QStringLiteral("123456789012345"), QStringLiteral("CHECK"),
                 QStringLiteral("123456789012")},
        TypeCase{"NonDigitCheck", QStringLiteral("Checking"), -1, QStringLiteral("A-7"),
                 QStringLiteral("CHECK"), QStringLiteral("A-7")},
        TypeCase{"CheckMarkupIsEntities", QStringLiteral("Checking"), -1, QStringLiteral("A&<1>"),
                 QStringLiteral("CHECK"), QStringLiteral("A&amp;&lt;1&gt;")},
        TypeCase{"MarkupOnlyCheckWritesNoLine", QStringLiteral("Checking"), -1,
                 QStringLiteral("<br>"), QStringLiteral("CHECK"), QString()},
        TypeCase{"InvestmentCheck", QStringLiteral("Investment"), -1, QStringLiteral("77"),
                 QStringLiteral("CHECK"), QStringLiteral("77")}),
    CaseName());

// Compares the whole record, so an extra, missing or moved line fails. The order matters because
// the OFX DTD defines these elements as a sequence.
TEST(TransactionTest, RecordLinesInOrderAndCheckNumberStoredBackClean) {
  TQfxFixture f;
  TParsedTransaction *t = f.Tx(f.Account(QStringLiteral("Checking")), kDay, -7.25,
                               QStringLiteral("Shop"), QStringLiteral("Note"));
  t->SetCheckNum(QStringLiteral("<br>12"));
  // A reference of its own gives the record a predictable FITID. Without one the id would hold the
  // running counter.
  t->SetReference(QStringLiteral("ABC-1"));
  EXPECT_EQ(FirstRecord(f.Lines()),
            (QStringList{QStringLiteral("<TRNTYPE>CHECK"),
                         QStringLiteral("<DTPOSTED>20240115000000.000[-5]"),
                         QStringLiteral("<TRNAMT>-7.25"), QStringLiteral("<FITID>ABC-1"),
                         QStringLiteral("<CHECKNUM>12"), QStringLiteral("<NAME>Shop"),
                         QStringLiteral("<MEMO>Note")}));
  // Writing changes the transaction: the cleaned number replaces "<br>12" in it. This has to be
  // checked after Lines(), which does the clean-up.
  EXPECT_EQ(t->CheckNum(), QStringLiteral("12"));
}

// --- Payee and memo ------------------------------------------------------------------

struct PayeeLengthCase {
  const char *name;
  // Goes into Options.QFXVersion unchanged. -1 stands for no selection and gets the same limit of
  // 32 as target 4.
  int target;
  // The number of payee characters that remain. For target 3 it is the full input length of 70, so
  // nothing is cut there.
  int expectedLength;
};

class PayeeLengthTest : public ::testing::TestWithParam<PayeeLengthCase> {};

TEST_P(PayeeLengthTest, CutsPayeeForTheTarget) {
  TQfxFixture f;
  f.Options.QFXVersion = GetParam().target;
  // 70 characters exceed both the limit of 32 and that of 60, but not the 255 of target 3, so each
  // of the three outcomes can be told apart.
  const QString payee = Repeat(QStringLiteral("abcdefghij"), 7); // 70 characters
  f.Tx(f.Account(QStringLiteral("Checking")), kDay, -1, payee);
  EXPECT_EQ(Values(FirstRecord(f.Lines()), QStringLiteral("<NAME>")),
            QStringList{payee.left(GetParam().expectedLength)});
}

INSTANTIATE_TEST_SUITE_P(Targets, PayeeLengthTest,
                         ::testing::Values(PayeeLengthCase{"Quicken2018", 0, 60},
                                           PayeeLengthCase{"Quicken2017", 1, 60},
                                           PayeeLengthCase{"Quicken2016", 2, 60},
                                           PayeeLengthCase{"YNABKeepsWhole", 3, 70},
                                           PayeeLengthCase{"RegularQFX", 4, 32},
                                           PayeeLengthCase{"NoneSelected", -1, 32}),
                         CaseName());

// Target 3 has a limit too, which the 70 characters of the cases above do not reach. Here 300
// characters go in and 255 come out.
TEST(TransactionTest, YnabPayeeIsCutTo255) {
  TQfxFixture f;
  f.Options.QFXVersion = 3;
  f.Options.Encoding = QStringLiteral("Unicode");
  f.Tx(f.Account(QStringLiteral("Checking")), kDay, -1, Repeat(QStringLiteral("x"), 300));
  // value(0) gives an empty string when there is no NAME line, so that case fails as length 0 and
  // does not index an empty list.
  EXPECT_EQ(Values(FirstRecord(f.Lines()), QStringLiteral("<NAME>")).value(0).size(), 255);
}

struct TextCase {
  const char *name;
  QString encoding;
  QString payee;
  QString memo;
  // A second reference, which is added to the memo after a space or becomes the memo when there is
  // no other text.
  QString reference2;
  QString expectedName; // expected NAME, empty: no line
  QString expectedMemo; // expected MEMO, empty: no line
};

class TextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextTest, CleansPayeeAndMemo) {
  const TextCase &c = GetParam();
  TQfxFixture f;
  f.Options.Encoding = c.encoding;
  // Target 0 sets the payee limit of 60 on which the limit cases below are built.
  f.Options.QFXVersion = 0;
  TParsedTransaction *t = f.Tx(f.Account(QStringLiteral("Checking")), kDay, -1, c.payee, c.memo);
  t->SetReference2(c.reference2);
  const QStringList record = FirstRecord(f.Lines());
  // The separator makes a repeated line visible: two NAME lines would read "a|b" and fail. No line
  // at all joins to an empty text, which is how a case expects nothing to be written.
  EXPECT_EQ(Values(record, QStringLiteral("<NAME>")).join(QLatin1Char('|')), c.expectedName);
  EXPECT_EQ(Values(record, QStringLiteral("<MEMO>")).join(QLatin1Char('|')), c.expectedMemo);
}

// The payee limit is 60 and the memo limit 63. 59 letters plus "&b" make 61 characters, so "b" is
// dropped and "&" is still written as a full entity. The second reference is added after the memo
// is cut and is not counted: 63 + 1 + 10 gives 74 characters. Break markup disappears without a
// space in any letter case, while each line break character becomes one space, so "\r\n" gives
// two. Folding works letter by letter: in "Łódź" the "ó" stays because the code page has it.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextTest,
    ::testing::Values(
        TextCase{"AmpersandIsAnEntity", QStringLiteral("Western"), QStringLiteral("Tom & Jerry"),
                 QStringLiteral("A&B"), QString(), QStringLiteral("Tom &amp; Jerry"),
                 QStringLiteral("A&amp;B")},
        TextCase{"BracketsAreEntities", QStringLiteral("Unicode"), QStringLiteral("AT&T <b>"),
                 QStringLiteral("<x> & >"), QString(), QStringLiteral("AT&amp;T &lt;b&gt;"),
                 QStringLiteral("&lt;x&gt; &amp; &gt;")},
        TextCase{"LineBreakMarkupRemoved", QStringLiteral("Western"),
                 QStringLiteral("Shop<BR>Inc <b>x</b>"), QStringLiteral("line<br>two<Br>"),
                 QString(), QStringLiteral("ShopInc &lt;b&gt;x&lt;/b&gt;"),
                 QStringLiteral("linetwo")},
        TextCase{"EmptyAfterCleanUpWritesNothing", QStringLiteral("Western"),
                 QStringLiteral(" <br> \t "), QStringLiteral("<BR>"), QString(), QString(),
                 QString()},
        // The limits count characters as they read, and the cut comes before
        // the escaping, so that it never splits an entity reference.
        TextCase{"PayeeLimitCountsAnEntityAsOne", QStringLiteral("Western"),
                 Repeat(QStringLiteral("a"), 59) + QStringLiteral("&b"), QString(), QString(),
                 Repeat(QStringLiteral("a"), 59) + QStringLiteral("&amp;"), QString()},
        TextCase{"PayeeOfEntitiesOnly", QStringLiteral("Unicode"), Repeat(QStringLiteral("<"), 70),
                 QString(), QString(), Repeat(QStringLiteral("&lt;"), 60), QString()},
        TextCase{"MemoLimitCountsAnEntityAsOne", QStringLiteral("Western"), QStringLiteral("P"),
                 Repeat(QStringLiteral("m"), 62) + QStringLiteral(">>"), QString(),
                 QStringLiteral("P"), Repeat(QStringLiteral("m"), 62) + QStringLiteral("&gt;")},
        // Code page 1252 holds these: "Western" keeps them; letters it lacks
        // are folded to ASCII.
        TextCase{"WesternKeepsItsCodePage", QStringLiteral("Western"),
                 QStringLiteral("Crème Brûlée"), QStringLiteral("Straße €"), QString(),
                 QStringLiteral("Crème Brûlée"), QStringLiteral("Straße €")},
        TextCase{"WesternFoldsWhatItLacks", QStringLiteral("Western"), QStringLiteral("Łódź"),
                 QStringLiteral("Škoda ČR"), QString(), QStringLiteral("Lódz"),
                 QStringLiteral("Škoda CR")},
        TextCase{"UnicodeKeepsAccents", QStringLiteral("Unicode"), QStringLiteral("Crème Brûlée"),
                 QStringLiteral("Straße €"), QString(), QStringLiteral("Crème Brûlée"),
                 QStringLiteral("Straße €")},
        TextCase{"MemoLimitThenSecondReference", QStringLiteral("Unicode"), QStringLiteral("P"),
                 Repeat(QStringLiteral("m"), 100), QStringLiteral("REF0123456"),
                 QStringLiteral("P"),
                 Repeat(QStringLiteral("m"), 63) + QStringLiteral(" REF0123456")},
        TextCase{"MemoLimitWithoutSecondReference", QStringLiteral("Western"), QStringLiteral("P"),
                 Repeat(QStringLiteral("m"), 100), QString(), QStringLiteral("P"),
                 Repeat(QStringLiteral("m"), 63)},
        TextCase{"SecondReferenceAloneIsTheMemo", QStringLiteral("Western"), QStringLiteral("P"),
                 QString(), QStringLiteral(" R2 "), QStringLiteral("P"), QStringLiteral("R2")},
        TextCase{"SecondReferenceKeepsAmpersand", QStringLiteral("Unicode"), QStringLiteral("P"),
                 QStringLiteral("m"), QStringLiteral("AT&T"), QStringLiteral("P"),
                 QStringLiteral("m AT&amp;T")},
        TextCase{"LineBreakInsideValueBecomesSpace", QStringLiteral("Unicode"),
                 QStringLiteral("a\nb"), QStringLiteral("c\r\nd"), QString(), QStringLiteral("a b"),
                 QStringLiteral("c  d")}),
    CaseName());

// --- Transaction ids -------------------------------------------------------------------

TEST(TransactionTest, OwnReferenceIsTheIdUnlessRegenerated) {
  TQfxFixture f;
  TParsedTransaction *t = f.Tx(f.Account(QStringLiteral("Checking")), kDay, -1);
  t->SetReference(QStringLiteral("BANK-REF-9"));
  EXPECT_EQ(Values(f.Lines(), QStringLiteral("<FITID>")),
            QStringList{QStringLiteral("BANK-REF-9")});
  // Deterministic ids alone do not replace a reference the transaction already has.
  f.Options.DeterministicReference = true;
  EXPECT_EQ(Values(f.Lines(), QStringLiteral("<FITID>")),
            QStringList{QStringLiteral("BANK-REF-9")});

  // This has to be off here. With both options on, the id would be a hash and not the time-based
  // one expected below.
  f.Options.DeterministicReference = false;
  f.Options.GenerateUniqueReference = true;
  // The counter is static and keeps running from one document to the next, so its value depends on
  // what was written earlier. It is read directly before the conversion, and the expectation is
  // relative to it.
  const quint64 before = TOFXParser::GetReferenceCounter();
  const QString id = Values(f.Lines(), QStringLiteral("<FITID>")).value(0);
  // The counter is raised before it is used, so the first new id ends in before + 1. The digits in
  // front of it come from the fixed clock.
  EXPECT_EQ(id, QStringLiteral("R20240301102030456") + QString::number(before + 1));
}

// Two transactions without references are written twice. The endings run from before + 1 to before
// + 4, so two documents made at the same instant still share no id.
TEST(TransactionTest, TimeBasedIdsCountOnAcrossDocuments) {
  TQfxFixture f;
  TParsedAccount *a = f.Account(QStringLiteral("Checking"));
  f.Tx(a, kDay, -1);
  f.Tx(a, kDay, -1);
  const quint64 before = TOFXParser::GetReferenceCounter();
  const QStringList first = Values(f.Lines(), QStringLiteral("<FITID>"));
  // Fresh options show that the count is not kept in them. The clock has to be set again, since
  // the assignment replaces it and the expected stamp depends on it.
  f.Options = TOFXWriteOptions();
  f.Options.Clock = FixedClock();
  const QStringList second = Values(f.Lines(), QStringLiteral("<FITID>"));
  const QString stamp = QStringLiteral("R20240301102030456");
  EXPECT_EQ(first, (QStringList{stamp + QString::number(before + 1),
                                stamp + QString::number(before + 2)}));
  EXPECT_EQ(second, (QStringList{stamp + QString::number(before + 3),
                                 stamp + QString::number(before + 4)}));
}

TEST(TransactionTest, DeterministicIdIsFnvOfDateAmountAndPayee) {
  TQfxFixture f;
  // With both options on, the hash wins over the time-based id and also over the reference set
  // below, which must not appear in the output.
  f.Options.DeterministicReference = true;
  f.Options.GenerateUniqueReference = true;
  TParsedTransaction *t = f.Tx(f.Account(QStringLiteral("Checking")), kDay, -4.5,
                               QStringLiteral("Coffee Shop & Bakery on the Corner of Main"));
  t->SetReference(QStringLiteral("ignored"));
  // Key: DTPOSTED text, TRNAMT text, first 30 payee characters upper-cased
  // after "&" became a space.
  const QByteArray key = "20240115000000.000[-5]-4.50COFFEE SHOP   BAKERY ON THE CO";
  // The amount enters the key as written, "-4.50" and not -4.5. "&" between its two spaces leaves
  // three spaces, and "COFFEE SHOP   BAKERY ON THE CO" is exactly 30 characters long. The id is
  // "R" followed by the hash in decimal.
  EXPECT_EQ(Values(f.Lines(), QStringLiteral("<FITID>")),
            QStringList{QStringLiteral("R") + QString::number(Fnv1a(key))});
}

TEST(TransactionTest, DeterministicIdUsesUtf8OfThePayee) {
  TQfxFixture f;
  f.Options.DeterministicReference = true;
  f.Options.Encoding = QStringLiteral("Unicode");
  f.Tx(f.Account(QStringLiteral("Checking")), kDay, 10, QStringLiteral("café"));
  // Only the ASCII letters are upper-cased: "café" becomes "CAFé", not "CAFÉ". The "é" is hashed
  // as its two UTF-8 bytes, so a one-byte form of the letter would give another id.
  const QByteArray key = QStringLiteral("20240115000000.000[-5]10.00CAFé").toUtf8();
  EXPECT_EQ(Values(f.Lines(), QStringLiteral("<FITID>")),
            QStringList{QStringLiteral("R") + QString::number(Fnv1a(key))});
}

// Equal date, amount and payee give equal keys. The first transaction uses the plain key, and the
// later ones append "#2" and "#3" before hashing. "Tea" differs in the payee and so starts with a
// plain key of its own.
TEST(TransactionTest, IdenticalTransactionsGetDistinctStableIds) {
  TQfxFixture f;
  f.Options.DeterministicReference = true;
  TParsedAccount *a = f.Account(QStringLiteral("Checking"));
  f.Tx(a, kDay, -3.2, QStringLiteral("Coffee"));
  f.Tx(a, kDay, -3.2, QStringLiteral("Coffee"));
  f.Tx(a, kDay, -3.2, QStringLiteral("Coffee"));
  f.Tx(a, kDay, -3.2, QStringLiteral("Tea"));
  const QStringList ids = Values(f.Lines(), QStringLiteral("<FITID>"));
  // Stops the test here if the count is wrong, because the lines below index into the list.
  ASSERT_EQ(ids.size(), 4);
  const QByteArray key = "20240115000000.000[-5]-3.20COFFEE";
  EXPECT_EQ(ids[0], QStringLiteral("R") + QString::number(Fnv1a(key)));
  EXPECT_EQ(ids[1], QStringLiteral("R") + QString::number(Fnv1a(key + "#2")));
  EXPECT_EQ(ids[2], QStringLiteral("R") + QString::number(Fnv1a(key + "#3")));
  EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 4);
  // Converting again gives the same ids.
  EXPECT_EQ(Values(f.Lines(), QStringLiteral("<FITID>")), ids);
  // Another offset from UTC changes the date text and so every id.
  f.UseFixedClock(2 * 3600);
  // The offset is part of the DTPOSTED text, and that text is part of the key. The same day with
  // another offset therefore hashes differently.
  const QStringList shifted = Values(f.Lines(), QStringLiteral("<FITID>"));
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(shifted[i], ids[i]);
}

// The key holds 30 payee characters, so the endings AAA and BBB do not reach it. Only the position
// tells the two apart: the second one gets "#2", and in the opposite order the ids would change
// places.
TEST(TransactionTest, DifferentPayeeBeyondThirtyCharactersSharesTheKey) {
  TQfxFixture f;
  f.Options.DeterministicReference = true;
  // Target 0 keeps 60 characters, so both payees of 33 characters fit into NAME. The shared key
  // comes from the key's own limit and not from the payee limit.
  f.Options.QFXVersion = 0;
  TParsedAccount *a = f.Account(QStringLiteral("Checking"));
  const QString stem = Repeat(QStringLiteral("p"), 30);
  f.Tx(a, kDay, -1, stem + QStringLiteral("AAA"));
  f.Tx(a, kDay, -1, stem + QStringLiteral("BBB"));
  const QStringList ids = Values(f.Lines(), QStringLiteral("<FITID>"));
  const QByteArray key = "20240115000000.000[-5]-1.00" + QByteArray(30, 'P');
  EXPECT_EQ(ids, (QStringList{QStringLiteral("R") + QString::number(Fnv1a(key)),
                              QStringLiteral("R") + QString::number(Fnv1a(key + "#2"))}));
}

// --- Split transactions -------------------------------------------------------------------

TEST(TransactionTest, SplitPartsAreWrittenInsteadOfTheParent) {
  TQfxFixture f;
  f.Options.QFXVersion = 3;
  TParsedTransaction *parent = f.Tx(f.Account(QStringLiteral("Checking")), kDay, -60,
                                    QStringLiteral("Market"), QStringLiteral("Weekly shop"));
  TParsedTransaction *food = TQfxFixture::Part(parent, -40, QStringLiteral("Food"));
  // A part with amount 0 is left out, which is why only three records are expected from four
  // parts.
  TQfxFixture::Part(parent, 0, QStringLiteral("Nothing"));
  // Without a text of its own the part's payee starts directly with "- ", while its memo is the
  // parent's memo with no prefix.
  TParsedTransaction *other = TQfxFixture::Part(parent, -20, QString());
  // A memo of its own is written as it is, with neither the part's text nor the parent's memo
  // added.
  TParsedTransaction *own =
      TQfxFixture::Part(parent, -5, QStringLiteral("Home"), QStringLiteral("own memo"));
  const QStringList lines = f.Lines();
  // The amounts are written as given and are not matched against the parent: they add up to -65.00
  // while the parent holds -60, and no balancing record appears.
  EXPECT_EQ(
      Values(lines, QStringLiteral("<TRNAMT>")),
      (QStringList{QStringLiteral("-40.00"), QStringLiteral("-20.00"), QStringLiteral("-5.00")}));
  EXPECT_EQ(Values(lines, QStringLiteral("<NAME>")),
            (QStringList{QStringLiteral("Food- Market"), QStringLiteral("- Market"),
                         QStringLiteral("Home- Market")}));
  EXPECT_EQ(Values(lines, QStringLiteral("<MEMO>")),
            (QStringList{QStringLiteral("Food - Weekly shop"), QStringLiteral("Weekly shop"),
                         QStringLiteral("own memo")}));
  EXPECT_EQ(Values(lines, QStringLiteral("<DTPOSTED>")),
            QStringList(3, QStringLiteral("20240115000000.000[-5]")));
  // The parts keep what they were given.
  EXPECT_EQ(food->Date(), parent->Date());
  // The conversion stores the composed payee and the inherited memo in the parts, so these checks
  // have to follow Lines().
  EXPECT_EQ(food->MappedPayee(), QStringLiteral("Food- Market"));
  EXPECT_EQ(other->Memo(), QStringLiteral("Weekly shop"));
  EXPECT_EQ(own->RawMemo(), QStringLiteral("own memo"));
}

TEST(TransactionTest, SplitPartsOfAnInvestmentAccountAreCashRecords) {
  TQfxFixture f;
  TParsedTransaction *parent =
      f.Tx(f.Account(QStringLiteral("Investment")), kDay, -3, QStringLiteral("Fees"));
  TQfxFixture::Part(parent, -1, QStringLiteral("A"));
  TQfxFixture::Part(parent, -2, QStringLiteral("B"));
  const QStringList lines = f.Lines();
  // Each part gets a wrapper and a cash line of its own. A count of 2 and not 3 also shows that
  // the parent is not written here either.
  EXPECT_EQ(lines.count(QStringLiteral("<INVBANKTRAN>")), 2);
  EXPECT_EQ(lines.count(QStringLiteral("<SUBACCTFUND>CASH")), 2);
  EXPECT_EQ(lines.count(QStringLiteral("<STMTTRN>")), 2);
}

// Calls the record writer directly, without a surrounding statement, so the list holds nothing but
// the record.
TEST(TransactionTest, AddTransactionWritesOneRecordOnItsOwn) {
  TQfxFixture f;
  TParsedTransaction *t = f.Tx(f.Account(QStringLiteral("Checking")), kDay, 2, QStringLiteral("X"));
  t->SetReference(QStringLiteral("id1"));
  QStringList lines;
  // The sink adds to the list it is given, which is therefore read directly afterwards and has to
  // outlive the sink.
  TOFXStringLines sink(lines);
  // The amount format comes from the caller: "0.0;-0.0" turns 2 into "2.0", where the documents
  // above have two decimals. A null transaction, as in the next call, adds no line.
  TOFXParser::AddTransaction(f.Options, sink, t, QStringLiteral("0.0;-0.0"), QString());
  TOFXParser::AddTransaction(f.Options, sink, nullptr, QString(), QString());
  EXPECT_EQ(lines, (QStringList{QStringLiteral("<STMTTRN>"), QStringLiteral("<TRNTYPE>CREDIT"),
                                QStringLiteral("<DTPOSTED>20240115000000.000[-5]"),
                                QStringLiteral("<TRNAMT>2.0"), QStringLiteral("<FITID>id1"),
                                QStringLiteral("<NAME>X"), QStringLiteral("</STMTTRN>")}));
}

// Both helpers trim the value first and write nothing when it is then empty, so the four calls
// leave two lines.
TEST(TransactionTest, LeafHelpersTrimAndDropEmptyValues) {
  QStringList lines;
  TOFXStringLines sink(lines);
  // The outer spaces go, the inner one does not exist here, and the markup characters are escaped.
  // No end tag is written.
  TOFXParser::TransactionItemToOFX(sink, QStringLiteral("<NAME>"), QStringLiteral(" <a>&b "));
  TOFXParser::TransactionItemToOFX(sink, QStringLiteral("<MEMO>"), QStringLiteral(" \r\n "));
  // With true as the last argument the value is closed by an end tag made from the start tag. "0"
  // is a value like others and is not taken for empty.
  TOFXParser::AddOFXTag(sink, QStringLiteral("<CODE>"), QStringLiteral("\t0 "), true);
  TOFXParser::AddOFXTag(sink, QStringLiteral("<CODE>"), QStringLiteral("\r\n"));
  EXPECT_EQ(lines, (QStringList{QStringLiteral("<NAME>&lt;a&gt;&amp;b"),
                                QStringLiteral("<CODE>0</CODE>")}));
}
