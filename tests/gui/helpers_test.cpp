/*
 * Checks caption marking and window placement against fixed input and expected results. The
 * captions go in as one list, because a letter counts as taken only through the captions before
 * it. The placement cases each run as their own test, so one failure does not hide the rest.
 */
#include "gui/Mnemonics.h"
#include "gui/WindowGeometry.h"

#include "TestUtil.h"

namespace {

TEST(MnemonicsTest, FirstFreeLetterPerScope) {
  // Ff stays unmarked, as File took F and it has no other letter; über moves on to b, since
  // Übersicht took Ü and case makes no difference.
  const QStringList in = {"File", "Font", "Ff", "P&L", "Übersicht", "über", "..."};
  const QStringList expected = {"&File", "F&ont", "Ff", "&P&&L", "&Übersicht", "ü&ber", "..."};
  EXPECT_EQ(AssignMnemonics(in), expected);
  EXPECT_EQ(StripMnemonic(QStringLiteral("&P&&L")), QStringLiteral("P&L"));
}

struct ClampCase {
  const char *name;
  QRect wanted;
  QList<QRect> screens;
  QRect expected;
};

class ClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampTest, OnAScreenThatExists) {
  EXPECT_EQ(ClampWindowRect(GetParam().wanted, GetParam().screens), GetParam().expected);
}

const QRect kLeft(0, 0, 1920, 1080);
const QRect kRight(1920, 0, 1280, 1024);

// RightEdge moves left to 1920 - 800 = 1120. MostlyOnSecond has 880 of its 1000 columns on the
// second screen, so it goes there.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClampTest,
    ::testing::Values(
        ClampCase{"Inside", QRect(100, 100, 800, 600), {kLeft}, QRect(100, 100, 800, 600)},
        ClampCase{"NoSize", QRect(100, 100, 0, 600), {kLeft}, QRect()},
        ClampCase{"NoScreen", QRect(100, 100, 800, 600), {}, QRect()},
        ClampCase{"RightEdge", QRect(1500, 100, 800, 600), {kLeft}, QRect(1120, 100, 800, 600)},
        ClampCase{"Negative", QRect(-300, -50, 800, 600), {kLeft}, QRect(0, 0, 800, 600)},
        ClampCase{"TooLarge", QRect(10, 10, 4000, 3000), {kLeft}, QRect(0, 0, 1920, 1080)},
        // A second screen that is gone: the window comes back to the first.
        ClampCase{"LostScreen", QRect(2500, 200, 800, 600), {kLeft}, QRect(1120, 200, 800, 600)},
        ClampCase{"SecondScreen",
                  QRect(2500, 200, 800, 600),
                  {kLeft, kRight},
                  QRect(2400, 200, 800, 600)},
        ClampCase{"MostlyOnSecond",
                  QRect(1800, 0, 1000, 500),
                  {kLeft, kRight},
                  QRect(1920, 0, 1000, 500)}),
    CaseName());

} // namespace
