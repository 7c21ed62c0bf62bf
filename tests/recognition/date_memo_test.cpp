// Remembered date answers: a run of conversions with ConvertDate gives the
// dates, and leaves the order state, that the same run gives when every
// conversion is worked out afresh.
#include "app/ConversionContext.h"
#include "infra/Regional.h"
#include "recognition/DateHelper.h"

#include "OwnConversion.h"
#include "TestUtil.h"

namespace {

// One step of a run: a text to convert with an order and a year, or a change
// of the state between conversions ("@dot-off", "@rescan", "@year", "@sep",
// "@months", "@same-months", "@austin", "@preferred-d").
struct TStep {
  // A change step is known only by its exact text: RunSteps compares it with the "@" words, and a
  // text that matches none of them is converted.
  QString Text;
  QString Format;
  // 0 takes the default year for a date written without one, a positive number such as 2015 is
  // filled in instead, and -1 refuses such dates.
  int Year = 0;
};

// What the two runs of a case are compared by. Answers grow with each conversion, while the other
// fields are read once after the last step, so a state that differed only for a while shows
// through the answers alone.
struct TRunResult {
  QStringList Answers;
  QString Preferred;
  QString Confirmed;
  QList<int> Weights;
  bool Dot = false;
};

using TConvert = bool (*)(const QString &, TDateTime &, const QString &, int);

TRunResult RunSteps(const QList<TStep> &steps, TConvert convert) {
  // Both runs of a case start from the same state: a context of their own.
  TConversionContext context;
  // Declared after the context and so destroyed before it. The static calls below are given no
  // context; this binding ties them to the one of this run.
  const TConversionScope bound(context);
  TDateHelper::SetPreferredDateFormat(QStringLiteral("m/d/y"));
  TDateHelper::SetCurrentYear(2019);
  TDateHelper::SetDefaultYear(2019);
  TDateHelper::SetCalendarYear(2019);
  TDateHelper::ConsiderDotAsSeparator(true);
  TDateHelper::DateDotSeparatorConfirmed(false);
  TRunResult r;
  for (const TStep &step : steps) {
    if (step.Text == QLatin1String("@dot-off")) {
      TDateHelper::ConsiderDotAsSeparator(false);
    } else if (step.Text == QLatin1String("@rescan")) {
      // Turns the order proven by the earlier conversions into the preferred one, so later steps
      // with an empty format may read the same text differently.
      TDateHelper::SetConfirmedAsPreferredDateFormat();
    } else if (step.Text == QLatin1String("@year")) {
      // "1/2" falls in 2019 before this step and in 2021 after it, so the answer remembered
      // earlier must not be given again.
      TDateHelper::SetDefaultYear(2021);
    } else if (step.Text == QLatin1String("@sep")) {
      Regional().DateSeparator = QLatin1Char('.');
    } else if (step.Text == QLatin1String("@months")) {
      // A name for January that looks like a day or month number. It has only two characters, and
      // the month search must not match names that short.
      Regional().ShortMonthNames[0] = QStringLiteral("12");
    } else if (step.Text == QLatin1String("@same-months")) {
      // The same names in lists of their own.
      QStringList shortNames, longNames;
      // Building from pointer and size copies the characters. A plain QString copy would share the
      // old buffer, and the lists would differ in neither content nor address.
      for (const QString &n : Regional().ShortMonthNames)
        shortNames << QString(n.constData(), n.size());
      for (const QString &n : Regional().LongMonthNames)
        longNames << QString(n.constData(), n.size());
      Regional().ShortMonthNames = shortNames;
      Regional().LongMonthNames = longNames;
    } else if (step.Text == QLatin1String("@austin")) {
      // Index 2 is March. kWords holds "AUSTIN 5 2020", whose first word is the beginning of this
      // name, so an answer remembered under the old names may no longer hold.
      Regional().ShortMonthNames[2] = QStringLiteral("AUSTINX");
    } else if (step.Text == QLatin1String("@preferred-d")) {
      TDateHelper::SetPreferredDateFormat(QStringLiteral("d/m/y"));
    } else {
      // Neither 0 nor a plausible date, so a conversion that left the value untouched would show
      // up as -1.000000 in the answer.
      TDateTime d = -1;
      const bool ok = convert(step.Text, d, step.Format, step.Year);
      // The value is kept even when the conversion fails, so both ways must also agree on what
      // they leave behind. Six decimals show the time of day too: 13:00 ends in .541667.
      r.Answers << QStringLiteral("%1 %2 %3").arg(step.Text).arg(ok).arg(d, 0, 'f', 6);
    }
  }
  r.Preferred = TDateHelper::PreferredDateFormat();
  r.Confirmed = TDateHelper::ConfirmedDateFormat();
  for (const char *order : {"M/D/Y", "D/M/Y", "Y/M/D"})
    r.Weights << TDateHelper::DateFormatWeight(QLatin1String(order));
  r.Dot = TDateHelper::IsDotConsideredAsSeparator();
  return r;
}

// ConvertDate has a shorter overload as well; this wrapper fixes the four-argument form and gives
// it the signature of TConvert.
bool Remembering(const QString &s, TDateTime &d, const QString &f, int y) {
  return TDateHelper::ConvertDate(s, d, f, y);
}

// The reference side of the comparison: its answers are the ones the remembering run has to match.
bool Afresh(const QString &s, TDateTime &d, const QString &f, int y) {
  return TDateHelper::ConvertDateUncached(s, d, f, y);
}

// Each text twice in a row and once more after the others, so that answers
// are both worked out and taken from memory.
QList<TStep> Repeated(const QStringList &texts, const QString &format = QString(), int year = 0) {
  // For the texts a and b the steps are a a b b a b, three for each text.
  QList<TStep> steps;
  for (const QString &t : texts)
    steps << TStep{t, format, year} << TStep{t, format, year};
  // Here other texts lie between a text and its last conversion, so an answer has to be found by
  // its text and not just as the latest one.
  for (const QString &t : texts)
    steps << TStep{t, format, year};
  return steps;
}

// Works on its own copy of the first list, so calls can be nested to chain several changes. The
// steps of b start in whatever state a and the change have left; the format and year of the change
// step are not read.
QList<TStep> Then(QList<TStep> a, const QString &change, const QList<TStep> &b) {
  a << TStep{change, QString(), 0};
  a << b;
  return a;
}

// Each text converted in turn with two orders, so that the remembered
// answers are set aside and worked out again at every change.
QList<TStep> Alternating(const QStringList &texts) {
  // Per text the orders are empty, d/m/y, d/m/y: the second step changes the order and the third
  // repeats it. The second round comes back to each text after the others.
  QList<TStep> steps;
  for (int round = 0; round < 2; ++round)
    for (const QString &t : texts)
      steps << TStep{t, QString(), 0} << TStep{t, QStringLiteral("d/m/y"), 0}
            << TStep{t, QStringLiteral("d/m/y"), 0};
  return steps;
}

} // namespace

struct DateMemoCase {
  const char *name;
  QList<TStep> steps;
};

class DateMemoTest : public ::testing::TestWithParam<DateMemoCase> {};

// The state has to agree as well as the answers: a remembered date must still count towards the
// confirmed order and the weights, just as if it had been worked out.
TEST_P(DateMemoTest, SameAsConvertingAfresh) {
  const TRunResult remembered = RunSteps(GetParam().steps, &Remembering);
  const TRunResult afresh = RunSteps(GetParam().steps, &Afresh);
  EXPECT_EQ(remembered.Answers, afresh.Answers);
  EXPECT_EQ(remembered.Preferred, afresh.Preferred);
  EXPECT_EQ(remembered.Confirmed, afresh.Confirmed);
  EXPECT_EQ(remembered.Weights, afresh.Weights);
  EXPECT_EQ(remembered.Dot, afresh.Dot);
}

namespace {
const QStringList kIso = {QStringLiteral("2020-01-01"), QStringLiteral("2020-01-13"),
                          QStringLiteral("2020-12-31"), QStringLiteral("2019-02-29")};
// 13/02/2020 can only be day first and 02/13/2020 only month first, so one run gives weight to
// both orders. The last two texts have no year and depend on the year settings.
const QStringList kSlashes = {QStringLiteral("01/02/2020"), QStringLiteral("13/02/2020"),
                              QStringLiteral("02/13/2020"), QStringLiteral("31/12/19"),
                              QStringLiteral("1/2"),        QStringLiteral("12/31")};
const QStringList kDots = {QStringLiteral("01.02.2020"), QStringLiteral("13.02.2020"),
                           QStringLiteral("1.5"), QStringLiteral("12,50"),
                           QStringLiteral("2020.01.13")};
// Dotted dates whose leading field is looked up as a month name.
const QStringList kDotLookups = {QStringLiteral("13.02.2020"),  QStringLiteral("31.12.20"),
                                 QStringLiteral("13.AB.2020"),  QStringLiteral(" 9.13.2020"),
                                 QStringLiteral("JAN.13.2020"), QStringLiteral("131.2.2020")};
const QStringList kOdd = {QStringLiteral("20200113"),
                          QStringLiteral("130220"),
                          QStringLiteral("$12/01/2020"),
                          QStringLiteral("12345 67890"),
                          QStringLiteral("10/01/2020 10:30:00"),
                          QStringLiteral("'20"),
                          QStringLiteral("#12/01/2020"),
                          QStringLiteral("-"),
                          QString(),
                          QStringLiteral("13 02 2020"),
                          QStringLiteral("0/0/0")};
const QStringList kWords = {
    QStringLiteral("Jan 13 2020"),         QStringLiteral("13-MAR-2020"),
    QStringLiteral("Sept 5 2020"),         QStringLiteral("12/1/2020 EST"),
    QStringLiteral("12/01/2020"),          QStringLiteral("STARBUCKS"),
    QStringLiteral("AUSTIN 5 2020"),       QStringLiteral("1/2/3A"),
    QStringLiteral("MONDAY 1/2/2020"),     QStringLiteral("BALANCE 1/2/2020"),
    QStringLiteral("13MAR2020"),           QStringLiteral("5 Aug 2020"),
    QStringLiteral("2020-01-13T10:00:00Z")};
} // namespace

// Most cases with a change put the same texts before and after it, so that the second half meets
// answers remembered under the old state. IsoThenPreferred goes on with other texts instead.
INSTANTIATE_TEST_SUITE_P(
    Runs, DateMemoTest,
    ::testing::Values(
        DateMemoCase{"Iso", Repeated(kIso)}, DateMemoCase{"Slashes", Repeated(kSlashes)},
        DateMemoCase{"SlashesDayFirst", Repeated(kSlashes, QStringLiteral("d/m/y"))},
        DateMemoCase{"SlashesYearToUse", Repeated(kSlashes, QString(), 2015)},
        DateMemoCase{"SlashesNoYearAllowed", Repeated(kSlashes, QString(), -1)},
        DateMemoCase{"Dots", Repeated(kDots)}, DateMemoCase{"Odd", Repeated(kOdd)},
        DateMemoCase{"Words", Repeated(kWords)},
        DateMemoCase{"DotsThenDotOff",
                     Then(Repeated(kDots), QStringLiteral("@dot-off"), Repeated(kDots))},
        DateMemoCase{"SlashesThenRescan",
                     Then(Repeated(kSlashes), QStringLiteral("@rescan"), Repeated(kSlashes))},
        DateMemoCase{"ShortThenYear",
                     Then(Repeated(kSlashes), QStringLiteral("@year"), Repeated(kSlashes))},
        DateMemoCase{"DotsThenSeparator",
                     Then(Repeated(kDots), QStringLiteral("@sep"), Repeated(kDots))},
        DateMemoCase{"WordsThenMonths",
                     Then(Repeated(kWords), QStringLiteral("@austin"), Repeated(kWords))},
        DateMemoCase{"WordsThenSameMonths",
                     Then(Repeated(kWords), QStringLiteral("@same-months"), Repeated(kWords))},
        DateMemoCase{"WordsThenMonthsThenSame",
                     Then(Then(Repeated(kWords), QStringLiteral("@austin"), Repeated(kWords)),
                          QStringLiteral("@same-months"), Repeated(kWords))},
        DateMemoCase{"OddThenMonths",
                     Then(Repeated(kOdd), QStringLiteral("@months"), Repeated(kOdd))},
        DateMemoCase{"DotLookupsThenMonths",
                     Then(Repeated(kDotLookups), QStringLiteral("@months"), Repeated(kDotLookups))},
        DateMemoCase{"DotLookupsDayFirstThenMonths",
                     Then(Repeated(kDotLookups, QStringLiteral("d/m/y")), QStringLiteral("@months"),
                          Repeated(kDotLookups, QStringLiteral("d/m/y")))},
        DateMemoCase{"DotLookupsAlternatingOrders", Alternating(kDotLookups)},
        DateMemoCase{"DotsAlternatingOrders", Alternating(kDots)},
        DateMemoCase{"SlashesAlternatingOrders", Alternating(kSlashes)},
        DateMemoCase{"IsoThenPreferred",
                     Then(Repeated(kIso), QStringLiteral("@preferred-d"), Repeated(kSlashes))}),
    CaseName());

// Conversions skip the month search for texts shorter than three characters
// once trimmed, taking its answer as 0 whatever the regional names: the
// search itself must answer so, even for names that short.
TEST(DateMonthLookupTest, ShortTextsNameNoMonth) {
  const TOwnConversion conversion;
  // The three names equal texts of the loop below, so a search without the length rule would
  // answer 1, 2 or 3 for them. " AB " and "\t1" reach that length only before trimming.
  Regional().ShortMonthNames[0] = QStringLiteral("1");
  Regional().ShortMonthNames[1] = QStringLiteral("AB");
  Regional().LongMonthNames[2] = QStringLiteral("13");
  for (const char *text : {"1", "AB", "13", " AB ", "\t1", "", "J", "JA", "ab"})
    EXPECT_EQ(TDateHelper::LocateMonth(QString::fromUtf8(text)), 0) << text;
  // Three characters are enough. The short name of January was replaced above, so this answer has
  // to come from another name the search knows.
  EXPECT_EQ(TDateHelper::LocateMonth(QStringLiteral("JAN")), 1);
}
