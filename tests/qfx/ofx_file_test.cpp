// Saving the document: bytes per encoding, line ends, safe replacement of the
// previous file, failures, and golden files of whole documents.
#include "QfxDocuments.h"

#include "qfx/OFXEncoding.h"

#include <QDirIterator>

#include <csignal>
#include <sys/resource.h>

namespace {

const QDate kDay(2024, 1, 15);

// LEDGRIX_TEST_DATA_DIR has to be a string literal supplied by the build, since it is joined with
// "/qfx/" at compile time.
QString GoldenPath(const char *name) {
  return QStringLiteral(LEDGRIX_TEST_DATA_DIR "/qfx/") + QLatin1String(name) +
         QStringLiteral(".qfx");
}

// Every argument but the path and the encoding is fixed here, so tests that use this helper differ
// only in the fixture and the target. No progress hook is passed; tests that need one call
// CreateOFXFile themselves with the same other values. The fixture is const, yet a save can still
// change its transactions, as SaveFailureTest checks.
bool Save(const TQfxFixture &f, const QString &path, const QString &encoding) {
  return TOFXParser::CreateOFXFile(f.Options, path, encoding, -1, f.List(), QString(), QString(),
                                   QStringLiteral("3000"), false, 2, 4);
}

// The bytes of the line that starts with the tag, without its line end.
QByteArray LineBytes(const QByteArray &file, const QByteArray &tag) {
  // The line end in front is part of the search, so a tag in the middle of a line does not match,
  // and neither does one on the very first line. Only the first match is used, which is why the
  // callers keep to a single transaction.
  const qsizetype b = file.indexOf("\r\n" + tag);
  if (b < 0)
    return QByteArray();
  // The search starts after the two bytes of the CR LF just matched; from b it would find that
  // same pair again.
  const qsizetype e = file.indexOf("\r\n", b + 2);
  // With b = 10, the tag <NAME> of 6 bytes and e = 23, the value starts at 18 and is 23 - 10 - 2 -
  // 6 = 5 bytes long.
  return file.mid(b + 2 + tag.size(), e - b - 2 - tag.size());
}

} // namespace

// --- Bytes per encoding ---------------------------------------------------------

struct BytesCase {
  // One transaction and the bytes it must give: the payee is looked up on the <NAME> line and the
  // reference on the <FITID> line. The expected bytes are written out by hand, so they do not
  // depend on the encoder under test.
  const char *name;
  QString encoding;
  QString payee;
  QString reference;
  QByteArray nameBytes;
  QByteArray fitidBytes;
};

class BytesTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(BytesTest, WritesTheCodePage) {
  const BytesCase &c = GetParam();
  TQfxFixture f;
  // The encoding is set here as well as passed to Save, because f.Lines() further down takes no
  // encoding argument.
  f.Options.Encoding = c.encoding;
  f.Options.QFXVersion = 3;
  TParsedTransaction *t = f.Tx(f.Account(QStringLiteral("Checking")), kDay, -1, c.payee);
  t->SetReference(c.reference);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.qfx"));
  ASSERT_TRUE(Save(f, path, c.encoding));
  const QByteArray bytes = ReadAll(path);
  EXPECT_EQ(LineBytes(bytes, "<NAME>"), c.nameBytes);
  EXPECT_EQ(LineBytes(bytes, "<FITID>"), c.fitidBytes);
  const bool utf8 = c.encoding == QLatin1String("Unicode");
  // These three bytes are the UTF-8 byte order mark. The comparison works both ways: Unicode must
  // have it and the code pages must not.
  EXPECT_EQ(bytes.startsWith("\xEF\xBB\xBF"), utf8);
  EXPECT_TRUE(bytes.startsWith(utf8 ? QByteArray("\xEF\xBB\xBFOFXHEADER:100\r\n")
                                    : QByteArray("OFXHEADER:100\r\n")));
  EXPECT_TRUE(bytes.endsWith("</OFX>\r\n"));
  // Every line feed ends a CR LF pair.
  EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
  // The file holds exactly the lines of the document.
  QStringList lines = f.Lines();
  // The expected side is built with the encoder itself, so this checks the layout of the file,
  // while the hand-written bytes above pin the code page. join() puts line ends only between
  // lines, hence the extra one for the last line.
  TOFXEncoder encoder(c.encoding);
  EXPECT_EQ(bytes, encoder.ByteOrderMark() +
                       encoder.Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// A character outside the code page becomes "?", except where a close letter exists: Ł is expected
// as L in Western. The euro sign is the single byte 80 in both Western and Hebrew, and 日 takes the
// two bytes 93 FA in Japanese. The literal for Ä1€ is split after \xC4 because a hex escape takes
// in every hex digit that follows, so \xC41 would be read as one value.
INSTANTIATE_TEST_SUITE_P(
    Encodings, BytesTest,
    ::testing::Values(
        BytesCase{"WesternWritesItsCodePage", QStringLiteral("Western"), QStringLiteral("Café € Ł"),
                  QStringLiteral("Ä1€"), QByteArray("Caf\xE9 \x80 L"),
                  QByteArray("\xC4"
                             "1\x80")},
        BytesCase{"WesternUnmappableReference", QStringLiteral("Western"), QStringLiteral("x"),
                  QStringLiteral("日1"), QByteArray("x"), QByteArray("?1")},
        BytesCase{"UnicodeUtf8", QStringLiteral("Unicode"), QStringLiteral("Café 日本"),
                  QStringLiteral("r"), QByteArray("Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"),
                  QByteArray("r")},
        BytesCase{"Hebrew1255", QStringLiteral("Hebrew"), QStringLiteral("שלום ₪ €"),
                  QStringLiteral("r"), QByteArray("\xF9\xEC\xE5\xED \xA4 \x80"), QByteArray("r")},
        BytesCase{"HebrewUnmappable", QStringLiteral("Hebrew"), QStringLiteral("日x"),
                  QStringLiteral("r"), QByteArray("?x"), QByteArray("r")},
        BytesCase{"Japanese932", QStringLiteral("Japanese"), QStringLiteral("日本 ｱ"),
                  QStringLiteral("r"), QByteArray("\x93\xFA\x96\x7B \xB1"), QByteArray("r")},
        BytesCase{"JapaneseUnmappable", QStringLiteral("Japanese"), QStringLiteral("שx"),
                  QStringLiteral("r"), QByteArray("?x"), QByteArray("r")}),
    CaseName());

TEST(FileTest, EncoderNamesTheCodePages) {
  EXPECT_STREQ(TOFXEncoder::CodePageName(QStringLiteral("Western")), "windows-1252");
  EXPECT_STREQ(TOFXEncoder::CodePageName(QStringLiteral("Hebrew")), "windows-1255");
  EXPECT_STREQ(TOFXEncoder::CodePageName(QStringLiteral("Japanese")), "windows-932");
  EXPECT_STREQ(TOFXEncoder::CodePageName(QStringLiteral("Unicode")), "UTF-8");
  // An unknown name falls back to the Western code page instead of failing.
  EXPECT_STREQ(TOFXEncoder::CodePageName(QStringLiteral("other")), "windows-1252");
}

// --- Saving -------------------------------------------------------------------------

TEST(FileTest, SavingReplacesAnExistingFile) {
  TQfxFixture f;
  f.Tx(f.Account(QStringLiteral("Checking")), kDay, -1, QStringLiteral("x"));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.qfx"));
  {
    // The block closes the file, which flushes it, before Save replaces it.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Writing over this long file without truncating it would leave a tail of z bytes. The check
    // below also relies on the new document holding no z of its own.
    old.write(QByteArray(100000, 'z'));
  }
  ASSERT_TRUE(Save(f, path, QStringLiteral("Western")));
  const QByteArray bytes = ReadAll(path);
  EXPECT_TRUE(bytes.startsWith("OFXHEADER:100\r\n"));
  EXPECT_FALSE(bytes.contains('z'));
}

// An empty relativePath stands for an empty path as a whole, not for the folder itself.
struct FailCase {
  const char *name;
  QString relativePath; // inside a temporary folder that holds a file "file"
};

class SaveFailureTest : public ::testing::TestWithParam<FailCase> {};

TEST_P(SaveFailureTest, ReturnsFalse) {
  TQfxFixture f;
  TParsedTransaction *t = f.Tx(f.Account(QStringLiteral("Checking")), kDay, -1);
  t->SetCheckNum(QStringLiteral("<BR>7"));
  QTemporaryDir dir;
  {
    // This empty file acts as the parent in the ParentIsAFile case and is the one entry that may
    // remain after each failed save.
    QFile file(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // Joining an empty name to the folder would give the folder's own path and repeat the
  // PathIsAFolder case.
  const QString path =
      GetParam().relativePath.isEmpty() ? QString() : dir.filePath(GetParam().relativePath);
  EXPECT_FALSE(Save(f, path, QStringLiteral("Western")));
  // The document was still built: the check number is stored back without
  // its line break.
  EXPECT_EQ(t->CheckNum(), QStringLiteral("7"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("file")});
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SaveFailureTest,
    ::testing::Values(FailCase{"MissingFolder", QStringLiteral("missing/out.qfx")},
                      FailCase{"ParentIsAFile", QStringLiteral("file/out.qfx")},
                      FailCase{"PathIsAFolder", QStringLiteral(".")},
                      FailCase{"EmptyName", QString()}),
    CaseName());

// A write that fails half-way (here: the file-size limit of the process)
// leaves the previous file as it was and no temporary file behind.
TEST(FileTest, FailureHalfWayKeepsThePreviousFile) {
  TQfxFixture f;
  TParsedAccount *a = f.Account(QStringLiteral("Checking"));
  // The document has to outgrow the 64 KiB limit set below, which takes about 22 bytes per
  // transaction; the last check of the test confirms it.
  for (int i = 0; i < 3000; ++i)
    f.Tx(a, kDay, -1 - i, QStringLiteral("Payee number ") + QString::number(i));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.qfx"));
  const QByteArray previous("previous document\r\n");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(previous);
  }
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // The default action of SIGXFSZ ends the process. Ignored, it lets the write past the limit fail
  // with an error that Save can report, so this must come before the limit is lowered.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit changes. The hard limit stays as it was, so an unprivileged process can
  // raise the soft one again.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after the limit and the handler are restored. Both apply
  // to the whole process, so they would otherwise affect later tests and any output written to a
  // file.
  const bool ok = Save(f, path, QStringLiteral("Western"));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(ReadAll(path), previous);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("out.qfx")});
  // Without the limit the same save succeeds.
  EXPECT_TRUE(Save(f, path, QStringLiteral("Western")));
  // This shows that the document really is larger than the limit, so the failed save above did run
  // into it.
  EXPECT_GT(ReadAll(path).size(), 64 * 1024);
}

// A write cancelled through its progress hook, before anything was flushed,
// after a part of the records went to the temporary file, or at the last
// record, leaves the previous file byte for byte (or no file) and no
// temporary file.
struct CancelCase {
  const char *name;
  qint64 cancelAt; // the records written when the hook says no
  bool previousFile;
};

class CancelTest : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelTest, KeepsThePreviousFile) {
  const CancelCase &c = GetParam();
  TQfxFixture f;
  TParsedAccount *a = f.Account(QStringLiteral("Checking"));
  for (int i = 0; i < 3000; ++i)
    f.Tx(a, kDay, -1 - i, QStringLiteral("Payee number ") + QString::number(i));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.qfx"));
  const QByteArray previous("previous document\r\n");
  if (c.previousFile) {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(previous);
  }
  // Starting at -1 tells a hook called with 0 records, as in AtOnce, from one that was never
  // called.
  qint64 seen = -1;
  const bool ok = TOFXParser::CreateOFXFile(f.Options, path, QStringLiteral("Western"), -1,
                                            f.List(), QString(), QString(), QStringLiteral("3000"),
                                            false, 2, 4, [&](qint64 done, qint64 total) {
                                              EXPECT_EQ(total, 3000);
                                              seen = done;
                                              // With cancelAt = 2000 the hook agrees at 1999 and
                                              // refuses at 2000. Because seen is stored first, the
                                              // check after the save also proves that the hook was
                                              // not called again with another count.
                                              return done < c.cancelAt;
                                            });
  EXPECT_FALSE(ok);
  EXPECT_EQ(seen, c.cancelAt);
  EXPECT_EQ(QFileInfo::exists(path), c.previousFile);
  if (c.previousFile) {
    EXPECT_EQ(ReadAll(path), previous);
  }
  // Hidden files are listed too, so a temporary file whose name starts with a dot would also show
  // up.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
            c.previousFile ? QStringList{QStringLiteral("out.qfx")} : QStringList());
}

INSTANTIATE_TEST_SUITE_P(Points, CancelTest,
                         ::testing::Values(CancelCase{"AtOnce", 0, true},
                                           CancelCase{"HalfWay", 2000, true},
                                           CancelCase{"AtTheLastRecord", 2999, true},
                                           CancelCase{"HalfWayNoPreviousFile", 2000, false}),
                         CaseName());

// A hook that lets the write run sees every record counted up to the total
// and changes no byte of the file.
TEST(FileTest, ProgressHookChangesNoByte) {
  TQfxFixture f;
  TParsedAccount *checking = f.Account(QStringLiteral("Checking"));
  TParsedAccount *card = f.Account(QStringLiteral("CREDITCARD"), QStringLiteral("44445555"));
  // Every third record goes to the card: 167 there and 333 to checking. With two accounts, a count
  // that started again for each account would break the checks below.
  for (int i = 0; i < 500; ++i)
    f.Tx(i % 3 ? checking : card, kDay, -1 - i, QStringLiteral("Payee ") + QString::number(i));
  f.Tx(checking, kDay, 0); // amount zero: no record
  // The two saves are compared byte for byte, so the references must come out the same in both.
  f.Options.DeterministicReference = true;
  QTemporaryDir dir;
  const QString plain = dir.filePath(QStringLiteral("plain.qfx"));
  const QString hooked = dir.filePath(QStringLiteral("hooked.qfx"));
  ASSERT_TRUE(Save(f, plain, QStringLiteral("Western")));
  qint64 last = 0;
  bool monotonic = true;
  ASSERT_TRUE(TOFXParser::CreateOFXFile(f.Options, hooked, QStringLiteral("Western"), -1, f.List(),
                                        QString(), QString(), QStringLiteral("3000"), false, 2, 4,
                                        [&](qint64 done, qint64 total) {
                                          // Repeated counts are allowed, steps back are not. The
                                          // result is gathered in a flag and checked once after
                                          // the save.
                                          monotonic = monotonic && done >= last && done <= total;
                                          last = done;
                                          return true;
                                        }));
  EXPECT_TRUE(monotonic);
  // The fixture holds 501 transactions, but the one with amount zero is not counted.
  EXPECT_EQ(last, 500);
  EXPECT_EQ(ReadAll(hooked), ReadAll(plain));
}

// --- Golden files ---------------------------------------------------------------------

class GoldenTest : public ::testing::TestWithParam<TSampleDocument> {};

// Compares whole files, including encoding and line ends, so the golden files must be stored
// without any line-end conversion.
TEST_P(GoldenTest, MatchesTheGoldenFile) {
  const TSampleDocument &doc = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("out.qfx"));
  bool saved = false;
  WriteSample(doc, path, &saved);
  ASSERT_TRUE(saved);
  const QByteArray bytes = ReadAll(path);
  const QString golden = GoldenPath(doc.name);
  // With the variable set, the golden file is replaced first and then compared with the same
  // bytes. Such a run accepts whatever was written, so the changed files have to be read through
  // before they are kept.
  if (qEnvironmentVariableIsSet("LEDGRIX_UPDATE_GOLDEN")) {
    // The file is closed at the end of this block, before ReadAll opens it again for the
    // comparison.
    QFile out(golden);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
  }
  EXPECT_EQ(bytes, ReadAll(golden)) << "set LEDGRIX_UPDATE_GOLDEN=1 to rewrite " << doc.name;
}

// The golden file is found by the name of the sample, so a new or renamed sample needs a file
// under that name.
INSTANTIATE_TEST_SUITE_P(Documents, GoldenTest, ::testing::ValuesIn(SampleDocuments()), CaseName());
