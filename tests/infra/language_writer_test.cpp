/*
 * Checks that language files are written so that the reader gives back the same entries, and that
 * a failed write leaves the old file as it was. LanguageFileBytes turns entries into bytes and
 * refuses texts or section names that would not survive reading, while WriteLanguageFile puts the
 * result on disk. CheckTranslation also compares placeholders with the base text, which the writer
 * does not know. Tests that write files run in a temporary home, and one lowers a POSIX process
 * limit to make a write fail.
 */
#include "infra/LanguageFileWriter.h"
#include "infra/Translator.h"

#include "InfraTestEnv.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// Entries as "section:number=text|number=text" lines, for comparison.
QStringList Flatten(const TLanguageEntries &entries) {
  // Sections and entries keep their order, so a comparison also fails when something was only
  // moved.
  QStringList out;
  for (const TLanguageEntrySection &s : entries) {
    QStringList lines;
    for (const TLanguageEntry &e : s.Entries)
      lines.append(QString::number(e.Number) + QLatin1Char('=') + e.Text);
    out.append(s.Name + QLatin1Char(':') + lines.join(QLatin1Char('|')));
  }
  return out;
}

// Uses the same line splitting and parsing as the built-in resources, so the comparison covers
// what the program would load.
TLanguageEntries ReadBack(const QString &fileName) {
  QFile f(fileName);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << fileName.toStdString();
  return LanguageEntriesFromLines(LanguageFileLines(f.readAll()));
}

QStringList ResourceLines(const QString &code) {
  QFile f(TPellowTranslator::GetResourceLanguageFileName(code));
  return f.open(QIODevice::ReadOnly) ? LanguageFileLines(f.readAll()) : QStringList();
}

class LanguageWriterTest : public ::testing::Test, public TTempHomeTest {
protected:
  // Must run before Path() is used, because that dereferences the temporary folder created here.
  void SetUp() override { UseTemporaryHome(); }
};

} // namespace

// --- Round trip ---------------------------------------------------------------

TEST_F(LanguageWriterTest, WrittenEntriesReadBackUnchanged) {
  // The entries probe what a simple format could lose: equals signs inside and at the end of a
  // text, an empty text, characters outside Latin-1 and a section name made of dashes. Only the
  // first equals sign separates number and text.
  const TLanguageEntries entries = {
      {QStringLiteral("credits"), {{1, QStringLiteral("Ann Example")}, {2, "ann@example.org"}}},
      {QStringLiteral("TfmMain"),
       {{10003, QStringLiteral("Durchsuchen")},
        {10007, QStringLiteral("a=b = c")},
        {10028, QStringLiteral("%d Umsätze in %s")},
        {10036, QStringLiteral("Язык ( ℤ ) 言語")},
        {10037, QString()}}},
      {QStringLiteral("---default---"), {{7, QStringLiteral("x=")}}},
      {QStringLiteral("Empty"), {}}, // not written: the reader would drop it
  };
  const QString file = Path(QStringLiteral("xx.lng"));
  QString error;
  ASSERT_TRUE(WriteLanguageFile(file, entries, error)) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());

  // The section without entries is the last one, so removing it gives what the reader should
  // return.
  TLanguageEntries expected = entries;
  expected.pop_back();
  EXPECT_EQ(Flatten(ReadBack(file)), Flatten(expected));
  // The file starts without a byte order mark, and the next check shows a bare line feed and an
  // equals sign that is not escaped.
  EXPECT_FALSE(ReadFile(file).startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(ReadFile(file).contains("10007=a=b = c\n"));
}

// Real files add what a short sample lacks: many entries and, with Russian, a text mostly outside
// ASCII.
TEST_F(LanguageWriterTest, BuiltInLanguagesSurviveARoundTrip) {
  for (const char *code : {"de", "en", "ru"}) {
    const TLanguageEntries original = LanguageEntriesFromLines(ResourceLines(QLatin1String(code)));
    ASSERT_FALSE(original.empty()) << code;
    const QString file = Path(QLatin1String(code) + QStringLiteral(".lng"));
    QString error;
    ASSERT_TRUE(WriteLanguageFile(file, original, error)) << code << error.toStdString();
    EXPECT_EQ(Flatten(ReadBack(file)), Flatten(original)) << code;
  }
}

TEST_F(LanguageWriterTest, TranslatorFindsTheWrittenFile) {
  const QString folder = Path(QStringLiteral("shared"));
  QDir().mkpath(folder);
  TPellowTranslator t(QStringLiteral("Ledgrix"), QString());
  t.AddPath(folder);
  // Asked before the file exists, so that the later answer can only come from the file just
  // written.
  EXPECT_FALSE(t.IsTranslationAvailable(QStringLiteral("eo")));
  QString error;
  // The translator supplies the target path itself, so writing and looking up have to agree on
  // folder and file name.
  ASSERT_TRUE(WriteLanguageFile(t.GetFileName(QStringLiteral("eo"), t.GetPathToWrite()),
                                {{QStringLiteral("TfmMain"), {{10003, QStringLiteral("Foliumi")}}}},
                                error));
  EXPECT_EQ(t.GetTranslationType(QStringLiteral("eo")), tlftFile);
  QStringList lines;
  ASSERT_TRUE(t.GetLanguageFile(QStringLiteral("eo"), lines));
  EXPECT_EQ(lines, QStringList({"[TfmMain]", "10003=Foliumi"}));
}

// --- Refused texts ----------------------------------------------------------

struct RefusedCase {
  const char *name;
  QString base;
  QString text;
  TLanguageTextProblem problem;
  // The placeholder that is reported as dropped or added; empty for the other problems and for
  // accepted texts.
  QString placeholder;
};

class RefusedTextTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTextTest, NamesTheReason) {
  const RefusedCase &c = GetParam();
  const TLanguageTextCheck check = CheckTranslation(c.base, c.text);
  EXPECT_EQ(check.Problem, c.problem);
  EXPECT_EQ(check.Placeholder, c.placeholder);
  // The message is empty exactly when the text is accepted, so callers can rely on either one.
  EXPECT_EQ(check.Ok(), LanguageTextProblemText(check).isEmpty());
  if (!check.Ok() && !c.placeholder.isEmpty()) {
    EXPECT_TRUE(LanguageTextProblemText(check).contains(c.placeholder));
  }
  // The writer refuses what the check refuses for the file's sake.
  if (check.Problem != TLanguageTextProblem::PlaceholderDropped &&
      check.Problem != TLanguageTextProblem::PlaceholderAdded) {
    // Placeholder problems are left out because the writer gets no base text, and such a text can
    // still be stored and read back. Other refusals must make the writer fail too, with an error
    // message.
    QByteArray bytes;
    QString error;
    EXPECT_EQ(LanguageFileBytes({{QStringLiteral("S"), {{5, c.text}}}}, bytes, error), check.Ok());
    EXPECT_EQ(error.isEmpty(), check.Ok());
  }
}

using P = TLanguageTextProblem;
// Placeholders are compared by number and kind, not by position: swapping %s and %d is fine, but
// one %s where the base has two is a drop. When %d becomes %s, one is dropped and one added, and
// the drop is reported. An empty translation passes even if the base has placeholders, and an
// empty base switches the comparison off. An opening bracket is refused anywhere in the text,
// while a closing one alone is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTextTest,
    ::testing::Values(
        RefusedCase{"Plain", "Browse", "Durchsuchen", P::None, ""},
        RefusedCase{"EqualsSign", "a=b", "c=d", P::None, ""},
        RefusedCase{"NotTranslatedYet", "Found %d", "", P::None, ""},
        RefusedCase{"LineFeed", "Browse", "Durch\nsuchen", P::LineBreak, ""},
        RefusedCase{"CarriageReturn", "Browse", "Durch\rsuchen", P::LineBreak, ""},
        RefusedCase{"OpeningBracket", "Browse", "Durchsuchen [F3]", P::SectionBracket, ""},
        RefusedCase{"ClosingBracketOnly", "Browse", "Durchsuchen F3]", P::None, ""},
        RefusedCase{"LeadingBlank", "Browse", " Durchsuchen", P::SurroundingBlanks, ""},
        RefusedCase{"TrailingTab", "Browse", "Durchsuchen\t", P::SurroundingBlanks, ""},
        RefusedCase{"KeepsPlaceholders", "%s: %d lines", "%s : %d Zeilen", P::None, ""},
        RefusedCase{"PlaceholdersReordered", "%s: %d lines", "%d Zeilen in %s", P::None, ""},
        RefusedCase{"DropsString", "Saved to %s", "Gespeichert", P::PlaceholderDropped, "%s"},
        RefusedCase{"DropsOneOfTwo", "%s does not fit %s", "%s passt nicht", P::PlaceholderDropped,
                    "%s"},
        RefusedCase{"DropsNumber", "%d lines", "Zeilen", P::PlaceholderDropped, "%d"},
        RefusedCase{"AddsNumber", "Lines", "%d Zeilen", P::PlaceholderAdded, "%d"},
        RefusedCase{"SwapsKinds", "%d lines", "%s Zeilen", P::PlaceholderDropped, "%d"},
        RefusedCase{"NoBaseText", "", "%s neu", P::None, ""}),
    CaseName());

struct SectionNameCase {
  const char *name;
  QString section;
  TLanguageTextProblem problem;
};

class SectionNameTest : public ::testing::TestWithParam<SectionNameCase> {};

TEST_P(SectionNameTest, RefusesWhatTheReaderCannotGiveBack) {
  EXPECT_EQ(CheckLanguageSectionName(GetParam().section).Problem, GetParam().problem);
  QByteArray bytes;
  QString error;
  // The single entry is harmless, so only the section name can decide whether the bytes are
  // produced.
  EXPECT_EQ(LanguageFileBytes({{GetParam().section, {{1, QStringLiteral("x")}}}}, bytes, error),
            GetParam().problem == P::None);
}

// Names are stricter than texts: a closing bracket alone is refused, because it would end the
// section header early. A name made only of blanks counts as empty.
INSTANTIATE_TEST_SUITE_P(Cases, SectionNameTest,
                         ::testing::Values(SectionNameCase{"Plain", "TfmMain", P::None},
                                           SectionNameCase{"Empty", "", P::EmptyName},
                                           SectionNameCase{"Blank", "  ", P::EmptyName},
                                           SectionNameCase{"Closing", "A]B", P::ClosingBracket},
                                           SectionNameCase{"Opening", "A[B", P::SectionBracket},
                                           SectionNameCase{"LineBreak", "A\nB", P::LineBreak}),
                         CaseName());

// Names that differ only in case count as the same section.
TEST(LanguageFileBytesTest, RefusesASectionListedTwice) {
  QByteArray bytes;
  QString error;
  EXPECT_FALSE(LanguageFileBytes({{QStringLiteral("TfmMain"), {{1, QStringLiteral("a")}}},
                                  {QStringLiteral("tfmmain"), {{2, QStringLiteral("b")}}}},
                                 bytes, error));
  // contains() is case-sensitive here, so the message has to quote the second spelling.
  EXPECT_TRUE(error.contains(QStringLiteral("tfmmain")));
}

// --- Atomic writing -------------------------------------------------------------

TEST_F(LanguageWriterTest, RefusedTextLeavesTheOldFile) {
  const QString file = Path(QStringLiteral("de.lng"));
  WriteFile(file, "[TfmMain]\n10003=alt\n");
  QString error;
  EXPECT_FALSE(WriteLanguageFile(
      file, {{QStringLiteral("TfmMain"), {{10003, "neu"}, {10004, "zwei\nZeilen"}}}}, error));
  EXPECT_TRUE(error.contains(QStringLiteral("10004")));
  EXPECT_EQ(ReadFile(file), QByteArray("[TfmMain]\n10003=alt\n"));
}

// A plain file stands where the folder should be, so the target can neither be created nor its
// folder made.
TEST_F(LanguageWriterTest, FolderThatIsAFileFailsWithAReason) {
  const QString notAFolder = Path(QStringLiteral("plain-file"));
  WriteFile(notAFolder, "not a folder");
  QString error;
  EXPECT_FALSE(WriteLanguageFile(notAFolder + QStringLiteral("/de.lng"),
                                 {{QStringLiteral("TfmMain"), {{10003, "neu"}}}}, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(ReadFile(notAFolder), QByteArray("not a folder"));
}

TEST_F(LanguageWriterTest, TargetThatIsAFolderStaysAndFails) {
  const QString target = Path(QStringLiteral("de.lng"));
  // The inner folder makes the target non-empty and later shows that its content was not removed.
  QDir().mkpath(target + QStringLiteral("/inner"));
  QString error;
  EXPECT_FALSE(WriteLanguageFile(target, {{QStringLiteral("TfmMain"), {{10003, "neu"}}}}, error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(QFileInfo(target + QStringLiteral("/inner")).isDir());
  // No temporary file is left beside it.
  EXPECT_EQ(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// The old entry 10004 must vanish: the new content replaces the file and is not merged into it.
TEST_F(LanguageWriterTest, ReplacesTheOldFileAndLeavesNothingElse) {
  const QString folder = Path(QStringLiteral("lang"));
  QDir().mkpath(folder);
  const QString file = folder + QStringLiteral("/de.lng");
  WriteFile(file, "[TfmMain]\n10003=alt\n10004=weg\n");
  QString error;
  ASSERT_TRUE(WriteLanguageFile(file, {{QStringLiteral("TfmMain"), {{10003, "neu"}}}}, error));
  EXPECT_EQ(ReadFile(file), QByteArray("[TfmMain]\n10003=neu\n"));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"de.lng"}));
}

// A write that fails half way (the file-size limit of the process is hit, as
// on a full disk) leaves the old file whole and no temporary file behind.
TEST_F(LanguageWriterTest, WriteFailingHalfWayLeavesTheOldFile) {
  const QString folder = Path(QStringLiteral("lang"));
  QDir().mkpath(folder);
  const QString file = folder + QStringLiteral("/de.lng");
  const QByteArray old = "[TfmMain]\n10003=alt\n";
  WriteFile(file, old);
  // Each text has at least 30 characters, so 2000 entries come to more than 60000 bytes, far
  // beyond the limit of 4096 set below.
  TLanguageEntrySection big{QStringLiteral("TfmMain"), {}};
  for (quint16 n = 1; n <= 2000; ++n)
    big.Entries.push_back({n, QStringLiteral("a long enough text for entry %1").arg(n)});

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 4096;
  // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored, the write call returns an error that the writer can report.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  QString error;
  // The result is stored and checked later, since a fatal assertion here would return with the
  // limit still in place and disturb later tests.
  const bool written = WriteLanguageFile(file, {big}, error);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(written);
  EXPECT_FALSE(error.isEmpty());
  // Read after the limit is restored; the old bytes must be complete, not cut off or mixed with
  // new ones.
  EXPECT_EQ(ReadFile(file), old);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"de.lng"}));
}
