/*
 * Creates folder trees in a temporary folder and checks which file TMyFileSearcher returns for a
 * list of start patterns. The tests fix the search order, the case-insensitive comparison, the
 * treatment of symbolic links and the depth limit. Where an empty result alone would prove little,
 * the count of entered folders shows how far the search really went.
 */
#include "infra/FileSearch.h"

#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class FileSearchTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
  QString Path(const QString &relative) const { return tmp.filePath(relative); }
  // Creates the missing parent folders too and returns the full path, which the tests compare with
  // the search result.
  QString Touch(const QString &relative) {
    const QString path = Path(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
  }
  void MakeDir(const QString &relative) { ASSERT_TRUE(QDir().mkpath(Path(relative))); }
  // Targets are passed as absolute paths, because a relative one would be resolved from the folder
  // that holds the link.
  void Link(const QString &target, const QString &relative) {
    ASSERT_TRUE(QFile::link(target, Path(relative)));
  }

  QTemporaryDir tmp;
};

// The expected file is created second and lies two levels deeper than the one in "Quicken 2", so
// neither creation order nor the shortest path can explain the result.
TEST_F(FileSearchTest, FirstFileInPatternAndNameOrder) {
  Touch("pd/Quicken 2/fidir.txt");
  const QString first = Touch("pd/Quicken 1/deep/er/fidir.txt");
  const QString intuit = Touch("pd/Intuit/Quicken/fidir.txt");
  TMyFileSearcher s;
  // Depth first, start folders and subfolders in name order.
  EXPECT_EQ(s.SearchForFile({Path("pd/Quicken*"), Path("pd/Intuit/Quicken*")}, "fidir.txt"), first);
  // Patterns in the order given.
  EXPECT_EQ(s.SearchForFile({Path("pd/Intuit/Quicken*"), Path("pd/Quicken*")}, "fidir.txt"),
            intuit);
}

TEST_F(FileSearchTest, FileDirectlyInAFolderBeforeItsSubfolders) {
  Touch("pd/Quicken/a/fidir.txt");
  const QString direct = Touch("pd/Quicken/fidir.txt");
  TMyFileSearcher s;
  EXPECT_EQ(s.SearchForFile({Path("pd/Quicken*")}, "fidir.txt"), direct);
}

// Folder pattern and file name both differ in case from the disk, and the result keeps the
// spelling found on disk.
TEST_F(FileSearchTest, NamesComparedIgnoringCase) {
  const QString found = Touch("pd/QUICKEN/Inet/FiDir.TXT");
  TMyFileSearcher s;
  EXPECT_EQ(s.SearchForFile({Path("pd/Quicken*")}, "fidir.txt"), found);
}

// Quicken.txt matches the pattern but is a file, and fidir.txt lies beside the start folders, not
// inside one. A missing parent and an empty pattern are skipped as well.
TEST_F(FileSearchTest, OnlyFoldersStartASearch) {
  Touch("pd/Quicken.txt");
  Touch("pd/fidir.txt");
  TMyFileSearcher s;
  EXPECT_TRUE(
      s.SearchForFile({Path("pd/Quicken*"), Path("pd/missing/Quicken*"), QString()}, "fidir.txt")
          .isEmpty());
  EXPECT_EQ(s.DirectoriesEntered(), 0);
}

TEST_F(FileSearchTest, AFolderNamedLikeTheFileIsNotAResult) {
  MakeDir("pd/Quicken/fidir.txt");
  const QString file = Touch("pd/Quicken/fidir.txt/fidir.txt");
  TMyFileSearcher s;
  EXPECT_EQ(s.SearchForFile({Path("pd/Quicken")}, "fidir.txt"), file);
}

// The links lead back to the start folder, to its parent and to the root of the file system.
TEST_F(FileSearchTest, SymbolicLinkLoopBelowAStartFolder) {
  MakeDir("pd/Quicken/a/b");
  Link(Path("pd/Quicken"), "pd/Quicken/a/b/loop");
  Link(Path("pd"), "pd/Quicken/a/up");
  Link("/", "pd/Quicken/z:");
  TMyFileSearcher s;
  EXPECT_TRUE(s.SearchForFile({Path("pd/Quicken*")}, "fidir.txt").isEmpty());
  // Quicken, a and b: no link was entered.
  EXPECT_EQ(s.DirectoriesEntered(), 3);
}

TEST_F(FileSearchTest, FileBehindALinkBelowAStartFolderIsNotFound) {
  const QString outside = Touch("outside/fidir.txt");
  MakeDir("pd/Quicken");
  Link(Path("outside"), "pd/Quicken/linked-folder");
  TMyFileSearcher s;
  EXPECT_TRUE(s.SearchForFile({Path("pd/Quicken*")}, "fidir.txt").isEmpty());
  // A link to the file itself does not count as a result either, even with the right name.
  Link(outside, "pd/Quicken/fidir.txt");
  EXPECT_TRUE(s.SearchForFile({Path("pd/Quicken*")}, "fidir.txt").isEmpty());
}

// The returned path keeps the link's name and is not resolved to the target.
TEST_F(FileSearchTest, StartFolderThatIsALinkIsFollowed) {
  Touch("otherdisk/Quicken 2019/Inet/fidir.txt");
  MakeDir("pd");
  Link(Path("otherdisk/Quicken 2019"), "pd/Quicken");
  Link(Path("otherdisk"), "prefix");
  TMyFileSearcher s;
  EXPECT_EQ(s.SearchForFile({Path("pd/Quicken*")}, "fidir.txt"), Path("pd/Quicken/Inet/fidir.txt"));
  // A linked folder on the way to the start folders is followed too.
  EXPECT_EQ(s.SearchForFile({Path("prefix/Quicken*")}, "fidir.txt"),
            Path("prefix/Quicken 2019/Inet/fidir.txt"));
}

// The start folder is level 0, so a file in 1/2 needs a depth of 2. The longer chain has one
// subfolder per level, hence the count is the depth plus the start folder.
TEST_F(FileSearchTest, GoesAFixedNumberOfLevelsDown) {
  Touch("pd/Quicken/1/2/fidir.txt");
  EXPECT_FALSE(TMyFileSearcher(2).SearchForFile({Path("pd/Quicken")}, "fidir.txt").isEmpty());
  EXPECT_TRUE(TMyFileSearcher(1).SearchForFile({Path("pd/Quicken")}, "fidir.txt").isEmpty());
  Touch("pd/Quicken/1/2/3/4/5/6/7/other.txt");
  TMyFileSearcher deep;
  EXPECT_TRUE(deep.SearchForFile({Path("pd/Quicken")}, "other.txt").isEmpty());
  EXPECT_EQ(deep.DirectoriesEntered(), TMyFileSearcher::kDefaultMaxDepth + 1);
}

TEST_F(FileSearchTest, SearchOneFolder) {
  const QString file = Touch("one/x/fidir.txt");
  TMyFileSearcher s;
  EXPECT_EQ(s.SearchForFileInDirectory(Path("one"), "fidir.txt"), file);
  // Must be read before the failing searches below, which use the same searcher.
  EXPECT_EQ(s.LastDirectory(), Path("one/x"));
  EXPECT_TRUE(s.SearchForFileInDirectory(Path("one/x/fidir.txt"), "fidir.txt").isEmpty());
  EXPECT_TRUE(s.SearchForFileInDirectory(Path("missing"), "fidir.txt").isEmpty());
}

} // namespace
