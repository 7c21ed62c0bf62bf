// OpenSP's onsgmls as a reader of written QFX files: it validates the SGML
// body against the OFX 1.6 DTD that libofx ships (structure, nesting, entity
// references). The Debian packages opensp and ofx are installed by
// scripts/install-deps.
#pragma once

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

// The folder of the OFX DTD that libofx installs, or empty.
inline QString OfxDtdFolder() {
  QDirIterator it(QStringLiteral("/usr/share"), {QStringLiteral("libofx*")}, QDir::Dirs);
  while (it.hasNext()) {
    const QString dir = it.next() + QStringLiteral("/libofx/dtd");
    if (QFile::exists(dir + QStringLiteral("/ofx160.dtd")))
      return dir;
  }
  return QString();
}

// libofx's SGML declaration admits only 7-bit characters; this one also
// admits the bytes 128 to 255, so that text in any 8-bit code page or UTF-8
// is character data (the body is read as ISO-8859-1).
inline QByteArray OfxEightBitDeclaration(const QString &dtdFolder) {
  QFile file(dtdFolder + QStringLiteral("/opensp.dcl"));
  const QByteArray dcl = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  QList<QByteArray> out;
  for (QByteArray line : dcl.split('\n')) {
    if (line.startsWith("SHUNCHAR CONTROLS "))
      line = "SHUNCHAR " + line.mid(18);
    if (line.endsWith(" 127 255"))
      line.chop(4);
    out << line;
    if (line.trimmed() == "127  1 UNUSED") {
      out << "BASESET \"ISO Registration Number 176//CHARSET ISO/IEC 10646-1:1993 UCS-2 with "
             "implementation level 3//ESC 2/5 2/15 4/5\"";
      out << "DESCSET 128 128 128";
    }
  }
  return out.join('\n');
}

// True when onsgmls and the DTD are there.
inline bool OnsgmlsAvailable() {
  return QFile::exists(QStringLiteral("/usr/bin/onsgmls")) && !OfxDtdFolder().isEmpty();
}

struct TSgmlOutcome {
  bool ok = false;
  QString message; // what onsgmls said, or why it did not run
};

// Validates the SGML body of a QFX file (from <OFX> on, without the Intuit
// extension elements that the DTD does not know); workDir takes the
// declaration and the body.
inline TSgmlOutcome ValidateOfxSgml(const QString &file, const QString &workDir) {
  TSgmlOutcome r;
  const QString dtd = OfxDtdFolder();
  if (dtd.isEmpty()) {
    r.message = QStringLiteral("the libofx DTD is missing (package ofx)");
    return r;
  }
  QFile in(file);
  const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  const qsizetype start = bytes.indexOf("<OFX>");
  if (start < 0) {
    r.message = QStringLiteral("no <OFX> element");
    return r;
  }
  QList<QByteArray> kept;
  for (const QByteArray &line : bytes.mid(start).split('\n'))
    if (!line.startsWith("<INTU."))
      kept << line;
  const QString declaration = workDir + QStringLiteral("/ofx-8bit.dcl");
  const QString body = workDir + QStringLiteral("/body.sgml");
  for (const auto &[path, content] :
       {std::pair{declaration, OfxEightBitDeclaration(dtd)}, std::pair{body, kept.join('\n')}}) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size()) {
      r.message = QStringLiteral("cannot write ") + path;
      return r;
    }
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("SP_CHARSET_FIXED"), QStringLiteral("1"));
  env.insert(QStringLiteral("SP_ENCODING"), QStringLiteral("ISO-8859-1"));
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("/usr/bin/onsgmls"),
          {QStringLiteral("-s"), QStringLiteral("-E"), QStringLiteral("20"), declaration,
           dtd + QStringLiteral("/ofx160.dtd"), body});
  if (!p.waitForStarted(30000) || !p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    r.message = QStringLiteral("onsgmls did not run");
    return r;
  }
  const QByteArray err = p.readAllStandardError();
  r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 && err.isEmpty();
  r.message = QString::fromLocal8Bit(err).left(2000);
  return r;
}
