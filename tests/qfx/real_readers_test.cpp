// Proof with real OFX readers: documents written by TOFXParser are parsed by
// three independent programs and must give no error and read back the
// transactions that were written.
//   1. OpenSP's onsgmls validates the SGML body against the OFX 1.6 DTD that
//      libofx ships (structure, nesting, entity references);
//   2. libofx's ofxdump (the reader of GnuCash, KMyMoney and Skrooge);
//   3. python3-ofxparse (decodes code pages 1255 and 932 by CHARSET).
// The Debian packages ofx, opensp and python3-ofxparse are installed by
// scripts/install-deps.
#include "QfxDocuments.h"

#include "OfxSgml.h"

#include "qfx/OFXEncoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

#include <unicode/ucnv.h>

#include <cmath>
#include <iostream>
#include <sstream>

namespace {

// One transaction as written or as read back.
struct TReadTx {
  QString account;
  QString date; // yyyy-MM-dd
  double amount = 0;
  QString id;
  QString payee;
};

std::ostream &operator<<(std::ostream &os, const TReadTx &t) {
  return os << t.account.toStdString() << ' ' << t.date.toStdString() << ' ' << t.amount << ' '
            << t.id.toStdString() << " '" << t.payee.toStdString() << "'";
}

struct TReaderOutcome {
  bool ok = false;
  QString message;
  QList<TReadTx> txs;
};

bool RunProcess(const QString &program, const QStringList &args, QByteArray *out, QByteArray *err,
                int *exitCode,
                const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(program, args);
  if (!p.waitForStarted(30000))
    return false;
  p.closeWriteChannel();
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    return false;
  }
  *out = p.readAllStandardOutput();
  *err = p.readAllStandardError();
  *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return true;
}

class TReaders {
public:
  explicit TReaders(const QString &workDir) : FWork(workDir), FDtd(OfxDtdFolder()) {}

  // Empty when every reader is available, else what is missing.
  QString Missing() const {
    QStringList missing;
    if (FDtd.isEmpty())
      missing << QStringLiteral("the libofx DTD (package ofx)");
    for (const char *tool : {"/usr/bin/onsgmls", "/usr/bin/ofxdump", "/usr/bin/python3"})
      if (!QFile::exists(QLatin1String(tool)))
        missing << QLatin1String(tool);
    QByteArray out, err;
    int rc = -1;
    if (!RunProcess(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QStringLiteral("import ofxparse")}, &out, &err, &rc) ||
        rc != 0)
      missing << QStringLiteral("python3-ofxparse");
    return missing.join(QStringLiteral(", "));
  }

  TReaderOutcome Onsgmls(const QString &file) const {
    const TSgmlOutcome sp = ValidateOfxSgml(file, FWork);
    TReaderOutcome r;
    r.ok = sp.ok;
    r.message = sp.message;
    return r;
  }

  TReaderOutcome Ofxdump(const QString &file) const {
    TReaderOutcome r;
    QByteArray out, err;
    int rc = -1;
    if (!RunProcess(QStringLiteral("/usr/bin/ofxdump"), {file}, &out, &err, &rc)) {
      r.message = QStringLiteral("ofxdump did not run");
      return r;
    }
    QStringList errors;
    for (const QByteArray &line : err.split('\n'))
      if (line.contains("LibOFX ERROR"))
        errors << QString::fromUtf8(line);
    r.ok = rc == 0 && errors.isEmpty();
    r.message = QStringLiteral("rc=%1 %2").arg(rc).arg(errors.join(QLatin1Char('\n')).left(2000));
    // Transaction blocks: "ofx_proc_transaction():" followed by indented
    // "label: value" lines up to an empty line.
    TReadTx *current = nullptr;
    for (const QByteArray &raw : out.split('\n')) {
      const QString line = QString::fromUtf8(raw);
      if (line.startsWith(QLatin1String("ofx_proc_transaction():"))) {
        r.txs.append(TReadTx());
        current = &r.txs.last();
        continue;
      }
      if (line.trimmed().isEmpty()) {
        current = nullptr;
        continue;
      }
      if (!current)
        continue;
      const qsizetype colon = line.indexOf(QLatin1Char(':'));
      if (colon < 0)
        continue;
      const QString label = line.left(colon).trimmed();
      const QString value = line.mid(colon + 2);
      if (label == QLatin1String("Account ID")) {
        current->account = value.trimmed().section(QLatin1Char(' '), -1);
      } else if (label == QLatin1String("Date posted")) {
        const QDateTime dt = QLocale::c().toDateTime(
            value.simplified(), QStringLiteral("ddd MMM d hh:mm:ss yyyy 'UTC'"));
        current->date = dt.date().toString(Qt::ISODate);
      } else if (label == QLatin1String("Total money amount")) {
        current->amount = value.trimmed().toDouble();
      } else if (label == QLatin1String("Financial institution's ID for this transaction")) {
        current->id = value.trimmed();
      } else if (label == QLatin1String("Name of payee or transaction description")) {
        current->payee = value;
      }
    }
    return r;
  }

  // Reads every file in one run of the interpreter (its start-up is slow).
  QList<TReaderOutcome> Ofxparse(const QStringList &files) const {
    static const QString script = QStringLiteral(
        "import sys, json, traceback\n"
        "from ofxparse import OfxParser\n"
        "results = []\n"
        "for name in sys.argv[1:]:\n"
        "    try:\n"
        "        o = OfxParser.parse(open(name, 'rb'))\n"
        "        txs = []\n"
        "        for a in o.accounts:\n"
        "            for t in a.statement.transactions:\n"
        "                txs.append([a.account_id, t.date.strftime('%Y-%m-%d'), str(t.amount),\n"
        "                            t.id, t.payee or ''])\n"
        "        results.append({'ok': True, 'txs': txs})\n"
        "    except Exception as e:\n"
        "        results.append({'ok': False, 'error': repr(e), 'txs': []})\n"
        "print(json.dumps(results))\n");
    QList<TReaderOutcome> outcomes(files.size());
    QByteArray out, err;
    int rc = -1;
    if (!RunProcess(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral("-c"), script} + files, &out, &err, &rc) ||
        rc != 0) {
      for (TReaderOutcome &o : outcomes)
        o.message = QStringLiteral("python3 failed: ") + QString::fromUtf8(err).right(2000);
      return outcomes;
    }
    const QJsonArray results = QJsonDocument::fromJson(out).array();
    for (qsizetype i = 0; i < files.size() && i < results.size(); ++i) {
      const QJsonObject result = results.at(i).toObject();
      TReaderOutcome &r = outcomes[i];
      r.ok = result.value(QStringLiteral("ok")).toBool();
      r.message = result.value(QStringLiteral("error")).toString();
      for (const auto &row : result.value(QStringLiteral("txs")).toArray()) {
        const QJsonArray a = row.toArray();
        r.txs.append(TReadTx{a.at(0).toString(), a.at(1).toString(), a.at(2).toString().toDouble(),
                             a.at(3).toString(), a.at(4).toString()});
      }
    }
    return outcomes;
  }

private:
  QString FWork;
  QString FDtd;
};

// Text as a reader sees it after the file's code page: characters that the
// code page cannot hold come back as their substitutes.
QString ThroughCodePage(const QString &text, const QString &encoding) {
  if (encoding == QLatin1String("Unicode"))
    return text;
  TOFXEncoder encoder(encoding);
  const QByteArray bytes = encoder.Encode(text);
  UErrorCode err = U_ZERO_ERROR;
  UConverter *conv = ucnv_open(TOFXEncoder::CodePageName(encoding), &err);
  if (U_FAILURE(err))
    return QString();
  QString out(bytes.size() * 2 + 1, QChar());
  err = U_ZERO_ERROR;
  const int32_t n =
      ucnv_toUChars(conv, reinterpret_cast<UChar *>(out.data()), static_cast<int32_t>(out.size()),
                    bytes.constData(), static_cast<int32_t>(bytes.size()), &err);
  ucnv_close(conv);
  out.truncate(U_FAILURE(err) ? 0 : n);
  return out;
}

// The text of an element value with its entity references resolved.
QString Unescaped(QString value) {
  value.replace(QLatin1String("&lt;"), QLatin1String("<"));
  value.replace(QLatin1String("&gt;"), QLatin1String(">"));
  value.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return value;
}

// The transactions of a document as written: the account id of the
// enclosing statement, the date part of DTPOSTED, TRNAMT, FITID and NAME
// (as the code page of the file holds it, entity references resolved).
QList<TReadTx> Written(const QStringList &lines, const QString &encoding = QString()) {
  QList<TReadTx> txs;
  QString account;
  TReadTx *current = nullptr;
  for (const QString &l : lines) {
    if (l.startsWith(QLatin1String("<ACCTID>"))) {
      account = l.mid(8);
    } else if (l == QLatin1String("<STMTTRN>")) {
      txs.append(TReadTx{account, QString(), 0, QString(), QString()});
      current = &txs.last();
    } else if (l == QLatin1String("</STMTTRN>")) {
      current = nullptr;
    } else if (current && l.startsWith(QLatin1String("<DTPOSTED>"))) {
      current->date =
          QDate::fromString(l.mid(10, 8), QStringLiteral("yyyyMMdd")).toString(Qt::ISODate);
    } else if (current && l.startsWith(QLatin1String("<TRNAMT>"))) {
      current->amount = QString(l.mid(8)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    } else if (current && l.startsWith(QLatin1String("<FITID>"))) {
      current->id = l.mid(7);
    } else if (current && l.startsWith(QLatin1String("<NAME>"))) {
      current->payee =
          Unescaped(encoding.isEmpty() ? l.mid(6) : ThroughCodePage(l.mid(6), encoding));
    }
  }
  return txs;
}

// Compares what a reader read with what was written; empty when equal.
QString Compare(const char *reader, const QList<TReadTx> &written, const QList<TReadTx> &read,
                double amountTolerance, bool comparePayee) {
  if (written.size() != read.size())
    return QStringLiteral("%1 read %2 transactions, %3 written")
        .arg(QLatin1String(reader))
        .arg(read.size())
        .arg(written.size());
  for (qsizetype i = 0; i < written.size(); ++i) {
    const TReadTx &w = written[i];
    const TReadTx &r = read[i];
    const bool same = w.account == r.account && w.date == r.date &&
                      std::fabs(w.amount - r.amount) <= amountTolerance && w.id == r.id &&
                      (!comparePayee || w.payee == r.payee);
    if (!same) {
      std::ostringstream os;
      os << reader << " transaction " << i << ": wrote " << w << ", read " << r;
      return QString::fromStdString(os.str());
    }
  }
  return QString();
}

// A written file and what it holds.
struct TWrittenFile {
  QString path;
  QStringList lines;
  QString encoding;
};

// Runs the three readers over the files; for each file an empty text when
// all accept it and read back what was written, else one line per problem.
QStringList CheckWithReaders(const TReaders &readers, const QList<TWrittenFile> &files) {
  QStringList paths;
  for (const TWrittenFile &f : files)
    paths << f.path;
  const QList<TReaderOutcome> parsed = readers.Ofxparse(paths);
  QStringList results;
  for (qsizetype i = 0; i < files.size(); ++i) {
    const TWrittenFile &file = files[i];
    QStringList problems;
    const QList<TReadTx> written = Written(file.lines, file.encoding);

    const TReaderOutcome sp = readers.Onsgmls(file.path);
    if (!sp.ok)
      problems << QStringLiteral("onsgmls: ") + sp.message;

    const TReaderOutcome dump = readers.Ofxdump(file.path);
    if (!dump.ok)
      problems << QStringLiteral("ofxdump: ") + dump.message;
    // libofx prints amounts with two decimals; it reads CHARSET 1255 and 932
    // as its default code page 1252, so payees are compared for the
    // encodings it decodes.
    const bool dumpPayees =
        file.encoding == QLatin1String("Western") || file.encoding == QLatin1String("Unicode");
    const QString dumpDiff = Compare("ofxdump", written, dump.txs, 0.005 + 1e-9, dumpPayees);
    if (!dumpDiff.isEmpty())
      problems << dumpDiff;

    const TReaderOutcome &py = parsed[i];
    if (!py.ok)
      problems << QStringLiteral("ofxparse: ") + py.message;
    const QString pyDiff = Compare("ofxparse", written, py.txs, 1e-9, true);
    if (!pyDiff.isEmpty())
      problems << pyDiff;
    results << problems.join(QLatin1Char('\n'));
  }
  return results;
}

QString CheckWithReaders(const TReaders &readers, const TWrittenFile &file) {
  return CheckWithReaders(readers, QList<TWrittenFile>{file}).value(0);
}

// Writes lines as a file in an encoding, the way the writer does.
void WriteLines(const QString &path, const QStringList &lines, const QString &encoding) {
  TOFXEncoder encoder(encoding);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(encoder.ByteOrderMark() +
          encoder.Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

class RealReaders : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FDir.isValid());
    FReaders = std::make_unique<TReaders>(FDir.path());
    const QString missing = FReaders->Missing();
    ASSERT_TRUE(missing.isEmpty())
        << "missing " << missing.toStdString() << " (run scripts/install-deps)";
  }
  QString Path(const QString &name) const { return FDir.filePath(name); }
  QTemporaryDir FDir;
  std::unique_ptr<TReaders> FReaders;
};

// Every account kind in one file, with checks, splits, markup and "&", in
// each of the four encodings.
void AllKinds(TQfxFixture &f, const QString &encoding) {
  f.Options.Encoding = encoding;
  f.Options.DeterministicReference = true;
  f.Options.QFXVersion = 0;
  TParsedAccount *inv = f.Account(QStringLiteral("Investment"), QStringLiteral("900"));
  TParsedAccount *card = f.Account(QStringLiteral("Visa"), QStringLiteral("4111"));
  TParsedAccount *chk = f.Account(QStringLiteral("Checking"), QStringLiteral("12-345"));
  TParsedAccount *line = f.Account(QStringLiteral("CREDITLINE"), QStringLiteral("31"));
  f.Tx(inv, QDate(2024, 5, 2), 12.34, QStringLiteral("Dividend & <b>Co</b>"));
  TParsedTransaction *p =
      f.Tx(inv, QDate(2024, 5, 3), -30, QStringLiteral("Fees"), QStringLiteral("Quarter"));
  TQfxFixture::Part(p, -10, QStringLiteral("Custody"));
  TQfxFixture::Part(p, -20, QStringLiteral("Trading"));
  f.Tx(card, QDate(2024, 5, 4), -9.99, QStringLiteral("Café ש 日本 <br> AT&T"));
  f.Tx(card, QDate(2024, 5, 4), -9.99, QStringLiteral("Café ש 日本 <br> AT&T"));
  TParsedTransaction *t = f.Tx(chk, QDate(2024, 5, 5), -1500, QStringLiteral("Rent"));
  t->SetCheckNum(QStringLiteral("2001"));
  t->SetReference2(QStringLiteral("R&D"));
  p = f.Tx(chk, QDate(2024, 5, 6), 99.5, QStringLiteral("Split deposit"), QStringLiteral("memo"));
  TQfxFixture::Part(p, 90, QStringLiteral("Salary"));
  TQfxFixture::Part(p, 9.5, QStringLiteral("Bonus/extra"));
  f.Tx(line, QDate(2024, 5, 7), -0.01, QStringLiteral("Interest"));
  // Markup characters read back as they are.
  f.Tx(chk, QDate(2024, 5, 8), -45, QStringLiteral("AT&T <b>"), QStringLiteral("a < b & c > d"));
}

} // namespace

TEST_F(RealReaders, AcceptEveryDocument) {
  QList<TWrittenFile> files;
  QStringList names;
  // The golden-file documents.
  for (const TSampleDocument &doc : SampleDocuments()) {
    const QString path = Path(QLatin1String(doc.name) + QStringLiteral(".qfx"));
    bool saved = false;
    const QStringList lines = WriteSample(doc, path, &saved);
    ASSERT_TRUE(saved) << doc.name;
    files.append({path, lines, doc.encoding});
    names << QLatin1String(doc.name);
  }
  // Every account kind in one file, in each encoding.
  for (const char *encoding : {"Western", "Unicode", "Hebrew", "Japanese"}) {
    TQfxFixture f;
    AllKinds(f, QLatin1String(encoding));
    const QString path = Path(QStringLiteral("kinds-%1.qfx").arg(QLatin1String(encoding)));
    ASSERT_TRUE(TOFXParser::CreateOFXFile(f.Options, path, QLatin1String(encoding), -1, f.List(),
                                          QString(), QString(), QStringLiteral("3000"), false, 2,
                                          4));
    const QStringList lines = f.Lines();
    EXPECT_EQ(Written(lines).size(), 10);
    EXPECT_TRUE(lines.contains(QStringLiteral("<NAME>AT&amp;T &lt;b&gt;")));
    files.append({path, lines, QLatin1String(encoding)});
    names << path;
  }
  // Time-based ids and a decimal comma; the ids are read back from the file.
  {
    TQfxFixture f;
    f.Options.QFXVersion = 3;
    TParsedAccount *a = f.Account(QStringLiteral("Savings"), QStringLiteral("77"));
    for (int i = 0; i < 50; ++i)
      f.Tx(a, QDate(2024, 6, 1).addDays(i), (i % 2 ? 1 : -1) * (i + 0.25),
           QStringLiteral("Payee %1").arg(i));
    const QString path = Path(QStringLiteral("many.qfx"));
    ASSERT_TRUE(TOFXParser::CreateOFXFile(f.Options, path, QStringLiteral("Western"), -1, f.List(),
                                          QString(), QString(), QStringLiteral("3000"), true, 2,
                                          4));
    const QStringList lines = QString::fromLatin1(ReadAll(path)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(Written(lines).size(), 50);
    files.append({path, lines, QStringLiteral("Western")});
    names << path;
  }
  const QStringList results = CheckWithReaders(*FReaders, files);
  ASSERT_EQ(results.size(), files.size());
  for (qsizetype i = 0; i < files.size(); ++i)
    EXPECT_EQ(results[i], QString()) << names[i].toStdString();
}

// The check fails on documents that break the rules the writer keeps.
struct BrokenCase {
  const char *name;
  QString reader; // a reader that must report the fault
  QStringList (*edit)(QStringList lines);
};

class RealReadersReject : public RealReaders, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(RealReadersReject, ReportTheFault) {
  TQfxFixture f;
  AllKinds(f, QStringLiteral("Western"));
  const QStringList good = f.Lines();
  const QStringList broken = GetParam().edit(good);
  ASSERT_NE(broken, good);
  const QString path = Path(QStringLiteral("broken.qfx"));
  WriteLines(path, broken, QStringLiteral("Western"));
  const QString problems =
      CheckWithReaders(*FReaders, TWrittenFile{path, good, QStringLiteral("Western")});
  EXPECT_TRUE(problems.contains(GetParam().reader)) << problems.toStdString();
  if (qEnvironmentVariableIsSet("LEDGRIX_SHOW_READERS"))
    std::cout << problems.toStdString() << std::endl;
}

namespace {

// One message set for every statement, as when the set is chosen from the
// first account only: card and investment statements inside BANKMSGSRSV1.
QStringList OneMessageSet(QStringList l) {
  l.removeAll(QStringLiteral("</BANKMSGSRSV1>"));
  l.removeAll(QStringLiteral("<CREDITCARDMSGSRSV1>"));
  l.removeAll(QStringLiteral("</CREDITCARDMSGSRSV1>"));
  l.removeAll(QStringLiteral("<INVSTMTMSGSRSV1>"));
  l.replaceInStrings(QRegularExpression(QStringLiteral("^</INVSTMTMSGSRSV1>$")),
                     QStringLiteral("</BANKMSGSRSV1>"));
  return l;
}

// Bare STMTTRN records inside INVTRANLIST.
QStringList BareInvestmentRecords(QStringList l) {
  l.removeAll(QStringLiteral("<INVBANKTRAN>"));
  l.removeAll(QStringLiteral("</INVBANKTRAN>"));
  l.removeAll(QStringLiteral("<SUBACCTFUND>CASH"));
  return l;
}

// An "&" that starts an entity reference.
QStringList EntityInName(QStringList l) {
  const qsizetype i = l.indexOf(QStringLiteral("<NAME>Rent"));
  l[i] = QStringLiteral("<NAME>AT&T Rent");
  return l;
}

// An amount that differs from the one written.
QStringList OtherAmount(QStringList l) {
  const qsizetype i = l.indexOf(QStringLiteral("<TRNAMT>-1500.00"));
  l[i] = QStringLiteral("<TRNAMT>-1500.10");
  return l;
}

// A record without its end tag and a statement without its end.
QStringList Truncated(QStringList l) {
  return l.mid(0, l.indexOf(QStringLiteral("</STMTTRN>")));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Faults, RealReadersReject,
    ::testing::Values(
        BrokenCase{"OneMessageSetForAllKinds", QStringLiteral("onsgmls"), OneMessageSet},
        BrokenCase{"BareRecordsInInvestment", QStringLiteral("onsgmls"), BareInvestmentRecords},
        BrokenCase{"EntityReference", QStringLiteral("onsgmls"), EntityInName},
        BrokenCase{"AmountChanged", QStringLiteral("ofxparse transaction"), OtherAmount},
        BrokenCase{"Truncated", QStringLiteral("onsgmls"), Truncated}),
    CaseName());
