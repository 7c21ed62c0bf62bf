/*
 * Fixes which characters NormalizeCharacters replaces and which it leaves. The entity &amp;
 * becomes "and" in any letter case, without added spaces, so AT&amp;T turns into ATandT; middle
 * dots and bullets become hyphens, and the left single quote an apostrophe. The right quote stays,
 * as does an ampersand without the rest of the entity.
 */
#include "recognition/CharNormalize.h"

#include "TestUtil.h"

struct NormalizeCase {
  const char *name;
  QString input;
  QString expected;
};

class NormalizeTest : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeTest, ReplacesTypographicCharacters) {
  EXPECT_EQ(NormalizeCharacters(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NormalizeTest,
    ::testing::Values(
        NormalizeCase{"EntityBetweenSpaces", QStringLiteral("Smith &amp; Sons"),
                      QStringLiteral("Smith and Sons")},
        NormalizeCase{"EntityInsideWord", QStringLiteral("AT&amp;T"), QStringLiteral("ATandT")},
        NormalizeCase{"UpperCaseEntity", QStringLiteral("Q &AMP; A"), QStringLiteral("Q and A")},
        NormalizeCase{"MixedCaseEntity", QStringLiteral("a&Amp;b"), QStringLiteral("aandb")},
        NormalizeCase{"MiddleDot", QStringLiteral("A \u00B7 B"), QStringLiteral("A - B")},
        NormalizeCase{"Bullet", QStringLiteral("Shop\u2022Online"), QStringLiteral("Shop-Online")},
        NormalizeCase{"LeftQuote", QStringLiteral("Joe\u2018s Diner"),
                      QStringLiteral("Joe's Diner")},
        NormalizeCase{"AllAtOnce", QStringLiteral("\u2018a\u2019 &amp; b\u00B7c&amp;d\u2022"),
                      QStringLiteral("'a\u2019 and b-candd-")},
        NormalizeCase{"BareAmpersandKept", QStringLiteral("A & B &amp"),
                      QStringLiteral("A & B &amp")},
        NormalizeCase{"Empty", QString(), QString()},
        NormalizeCase{"PlainUnchanged", QStringLiteral("Rent 12/01 #45, (ok) \"x\" \u00E9"),
                      QStringLiteral("Rent 12/01 #45, (ok) \"x\" \u00E9")}),
    CaseName());

TEST(NormalizeSharingTest, UnchangedTextIsNotCopied) {
  const QString plain = QStringLiteral("Grocery Store 123");
  // Compares the addresses of the character data, not the characters, since equal content would
  // also pass for a copy. constData() does not detach, so equal addresses mean that the result
  // shares the buffer of plain.
  EXPECT_EQ(NormalizeCharacters(plain).constData(), plain.constData());
}
