/*
 * Turns source and chosen paths into the names used for saving, by plain text work on the last "/"
 * and the last "." of a path. The disk is consulted only to see whether a file exists, and nothing
 * is written. The second half finds accounts that would look identical in the written file: it
 * walks the transactions, takes each account once, and groups accounts by the number and type that
 * TOFXParser gives them. Only groups with at least two accounts are returned.
 */
#include "app/ConvertFlow.h"

#include "infra/StrUtils.h"
#include "model/ParsedTransaction.h"
#include "qfx/OFXParser.h"

#include <QFileInfo>
#include <QHash>

namespace {

const QString &QfxExtension() {
  static const QString ext = QStringLiteral(".qfx");
  return ext;
}

// Position of the file name inside a path (after the last separator).
qsizetype FileNameStart(const QString &path) {
  // Without a "/" lastIndexOf gives -1, so the name starts at 0.
  return path.lastIndexOf(QLatin1Char('/')) + 1;
}

// Position of the extension's dot inside a path, or -1 when the file name
// has none.
qsizetype ExtensionDot(const QString &path) {
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  // A dot in a folder name is no extension: "/a.b/file" has its dot before the name start and
  // gives -1.
  return dot >= FileNameStart(path) ? dot : -1;
}

} // namespace

QString DefaultSaveFileName() {
  return QStringLiteral("file1.qfx");
}

QString SaveDialogFolderFromSetting(const QString &savePath) {
  if (savePath.isEmpty())
    return QString();
  const QFileInfo info(savePath);
  return info.isFile() ? info.absolutePath() : QString();
}

QString ChangeFileExtension(const QString &path, const QString &ext) {
  const qsizetype dot = ExtensionDot(path);
  return (dot < 0 ? path : path.left(dot)) + ext;
}

TSaveProposal ProposeSaveName(const QString &fileNameBox, bool pasted,
                              const QString &initialFolder) {
  TSaveProposal p;
  const QString box = Trim(fileNameBox);
  const qsizetype nameStart = FileNameStart(box);
  p.Folder = initialFolder;
  // A name start of 1 means the file lies directly in the root, where cutting off the slash would
  // leave an empty folder.
  if (p.Folder.isEmpty() && nameStart > 0)
    p.Folder = nameStart == 1 ? QStringLiteral("/") : box.left(nameStart - 1);
  const QString sourceName = box.mid(nameStart);
  if (pasted || sourceName.isEmpty()) {
    p.FileName = DefaultSaveFileName();
    return p;
  }
  p.FileName = ChangeFileExtension(sourceName, QfxExtension());
  // "a.QFX" becomes "a.qfx", which equals the source without case, so the proposal turns into
  // "a-new.qfx"; "a.csv" simply becomes "a.qfx".
  if (p.FileName.compare(sourceName, Qt::CaseInsensitive) == 0)
    p.FileName =
        p.FileName.chopped(QfxExtension().size()) + QStringLiteral("-new") + QfxExtension();
  return p;
}

TFinalSaveName FinalSaveName(const QString &chosen) {
  TFinalSaveName f;
  if (chosen.isEmpty())
    return f;
  const qsizetype dot = ExtensionDot(chosen);
  if (dot >= 0 && QStringView(chosen).mid(dot).compare(QfxExtension(), Qt::CaseInsensitive) == 0) {
    f.Path = chosen;
    return f;
  }
  f.Path = ChangeFileExtension(chosen, QfxExtension());
  f.NeedsOverwriteQuestion = QFileInfo::exists(f.Path);
  return f;
}

// --- Accounts the finance program would merge ---------------------------------

QString WrittenAccountType(const TParsedAccount *a) {
  quint8 kind = a ? a->FinalAccountType() : quint8(atNone);
  // A null account and an account without a type of its own both take the parser's default type.
  if (kind == atNone)
    kind = TParsedAccount::GetAccountType(TOFXParser::GetDefaultAccountType());
  return TOFXParser::OFXAccountTypeOfKind(kind);
}

QList<TSameNumberAccounts> FindSameNumberAccounts(const QList<TParsedTransaction *> &list) {
  // Accounts are few and transactions many: each account is looked at once.
  QList<TSameNumberAccounts> groups;
  QHash<QString, qsizetype> groupByKey;
  QHash<const TParsedAccount *, bool> seen;
  for (const TParsedTransaction *t : list) {
    if (!TOFXParser::WritesRecord(t))
      continue;
    const TParsedAccount *a = t->Account();
    if (seen.contains(a))
      continue;
    // Marked only after a written record was found, so an account whose first transactions are not
    // written still counts later.
    seen.insert(a, true);
    const QString id = TOFXParser::OFXAccountID(a);
    const QString type = WrittenAccountType(a);
    // The tab keeps number and type apart in the key.
    const QString key = id + QLatin1Char('\t') + type;
    auto it = groupByKey.constFind(key);
    if (it == groupByKey.cend()) {
      // The map holds positions in groups, which stay valid when the list grows.
      it = groupByKey.insert(key, groups.size());
      groups.append({id, type, {}});
    }
    groups[it.value()].Labels.append(a ? a->AccountLabel()
                                       : TParsedAccount::GetAccountLabel({}, {}, {}));
  }
  groups.removeIf([](const TSameNumberAccounts &g) { return g.Labels.size() < 2; });
  return groups;
}

QStringList SameNumberAccountLabels(const QList<TParsedTransaction *> &list) {
  QStringList labels;
  for (const TSameNumberAccounts &g : FindSameNumberAccounts(list))
    labels += g.Labels;
  return labels;
}
