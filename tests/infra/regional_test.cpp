/*
 * Checks trimming of text, ASCII upper-casing and the scope object that restores regional
 * settings. Settings are changed inside the scope and read again after it closes.
 */
#include "infra/Regional.h"
#include "infra/StrUtils.h"

#include "OwnConversion.h"
#include "TestUtil.h"

struct TrimCase {
  const char *name;
  QString input;
  QString expected;
};

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, RemovesControlAndSpaceAtBothEnds) {
  EXPECT_EQ(Trim(GetParam().input), GetParam().expected);
}

// A no-break space is outside the trimmed set, so it stays in front of the letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrimTest,
    ::testing::Values(TrimCase{"Empty", QString(), QString()},
                      TrimCase{"Spaces", QStringLiteral("  a b  "), QStringLiteral("a b")},
                      TrimCase{"Controls", QStringLiteral("\t\r\na\x01"), QStringLiteral("a")},
                      TrimCase{"NoBreakSpaceKept", QStringLiteral("\u00A0a"),
                               QStringLiteral("\u00A0a")}),
    CaseName());

TEST(RegionalTest, ScopeRestoresSettings) {
  const TOwnConversion conversion;
  {
    TRegionalScope scope;
    Regional().DecimalSeparator = QLatin1Char(',');
    Regional().ListSeparator = QLatin1Char(';');
    EXPECT_EQ(Regional().DecimalSeparator, QLatin1Char(','));
  }
  // TRegionalScope must bring back both separators, or one import's comma decimals would leak into
  // later work.
  EXPECT_EQ(Regional().DecimalSeparator, QLatin1Char('.'));
  EXPECT_EQ(Regional().ListSeparator, QLatin1Char(','));
  // Only a to z change: ß and é pass through as they are.
  EXPECT_EQ(AsciiUpper(QStringLiteral("straße é")), QStringLiteral("STRAßE é"));
}
