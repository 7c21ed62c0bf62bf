/*
 * Reads tables out of two kinds of markup into rows of cell texts. DetectMarkupTable looks at the
 * start of the raw bytes and tells which reader fits. HTML goes through a forgiving scan from tag
 * to tag that copes with missing end tags, spreadsheet XML through Qt's stream reader, where
 * malformed input fails the whole read. Both readers clear the caller's rows first and put empty
 * cells where a span pushes later cells along, so that these keep their column. HTML rows are
 * numbered consecutively, while spreadsheet rows keep the position the file states.
 */
#include "import/MarkupTableReader.h"

#include <QDate>
#include <QHash>
#include <QXmlStreamReader>

namespace {

// Control characters, tabs and line breaks count as blanks, and so does the no-break space (0xA0).
inline bool IsSpace(QChar c) {
  return c.unicode() <= 32 || c.unicode() == 0xA0;
}

// Where the content begins: after a UTF-8 or UTF-16 byte-order mark and
// blanks.
qsizetype ContentStart(const QByteArray &data) {
  qsizetype i = 0;
  if (data.startsWith("\xEF\xBB\xBF"))
    i = 3;
  // The cast matters where char is signed: a byte of 0x80 or more would be negative and pass for a
  // blank.
  while (i < data.size() && static_cast<uchar>(data[i]) <= 32)
    ++i;
  return i;
}

// Appends text to a cell, collapsing runs of blanks to one space.
void AppendText(QString &cell, QStringView text) {
  for (QChar c : text) {
    if (IsSpace(c)) {
      // Looks at the cell and not at the text, so blanks also collapse across calls: "a " followed
      // by " b" gives "a b". Leading blanks are dropped; one trailing blank can remain, which
      // finishCell removes.
      if (!cell.isEmpty() && cell.back() != QLatin1Char(' '))
        cell += QLatin1Char(' ');
    } else {
      cell += c;
    }
  }
}

// The character an HTML entity (the text between "&" and ";") stands for;
// a null character when it is not one known here.
QChar EntityChar(QStringView name) {
  if (name.startsWith(QLatin1Char('#'))) {
    bool ok = false;
    // "#x41" is read in base 16 and "#65" in base 10; both give 65, the letter A.
    const uint code =
        name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'))
            ? name.mid(2).toUInt(&ok, 16)
            : name.mid(1).toUInt(&ok, 10);
    // Codes above 0xFFFF do not fit one QChar; they yield a null character and the entity stays as
    // written.
    return ok && code > 0 && code < 0xFFFF ? QChar(char16_t(code)) : QChar();
  }
  // Looked up with regard to case, which "Auml" and "auml" rely on.
  static const QHash<QString, char16_t> named = {
      {QStringLiteral("amp"), u'&'},    {QStringLiteral("lt"), u'<'},
      {QStringLiteral("gt"), u'>'},     {QStringLiteral("quot"), u'"'},
      {QStringLiteral("apos"), u'\''},  {QStringLiteral("nbsp"), u' '},
      {QStringLiteral("euro"), u'€'},   {QStringLiteral("pound"), u'£'},
      {QStringLiteral("yen"), u'¥'},    {QStringLiteral("minus"), u'−'},
      {QStringLiteral("ndash"), u'–'},  {QStringLiteral("mdash"), u'—'},
      {QStringLiteral("auml"), u'ä'},   {QStringLiteral("ouml"), u'ö'},
      {QStringLiteral("uuml"), u'ü'},   {QStringLiteral("Auml"), u'Ä'},
      {QStringLiteral("Ouml"), u'Ö'},   {QStringLiteral("Uuml"), u'Ü'},
      {QStringLiteral("szlig"), u'ß'},  {QStringLiteral("eacute"), u'é'},
      {QStringLiteral("egrave"), u'è'}, {QStringLiteral("agrave"), u'à'},
      {QStringLiteral("ccedil"), u'ç'}, {QStringLiteral("ntilde"), u'ñ'},
      {QStringLiteral("aacute"), u'á'}, {QStringLiteral("iacute"), u'í'},
      {QStringLiteral("oacute"), u'ó'}, {QStringLiteral("uacute"), u'ú'},
      {QStringLiteral("aring"), u'å'},  {QStringLiteral("oslash"), u'ø'},
      {QStringLiteral("aelig"), u'æ'}};
  const auto it = named.constFind(name.toString());
  return it == named.constEnd() ? QChar() : QChar(*it);
}

// Text between tags with its entities decoded.
QString DecodeEntities(QStringView text) {
  if (!text.contains(QLatin1Char('&')))
    return text.toString();
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&')) {
      const qsizetype semi = text.indexOf(QLatin1Char(';'), i + 1);
      // A name has one to nine characters, so a bare "&" is not paired with a distant semicolon.
      // In "R&D; x" the name "D" is unknown and the text stays unchanged.
      if (semi > i + 1 && semi - i <= 10) {
        const QChar c = EntityChar(text.mid(i + 1, semi - i - 1));
        if (!c.isNull()) {
          out += c;
          // Continues after the semicolon, so decoded text is not decoded again: "&amp;lt;"
          // becomes "&lt;" and not "<".
          i = semi;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

// The value of attribute name in the text of a start tag; empty when absent.
QString TagAttribute(QStringView tag, QLatin1StringView name) {
  qsizetype from = 0;
  while (true) {
    const qsizetype at = tag.indexOf(name, from, Qt::CaseInsensitive);
    if (at < 0)
      return QString();
    from = at + name.size();
    // A hit inside a longer name, such as "data-colspan", is skipped and the search resumes behind
    // it.
    if (at > 0 && !IsSpace(tag[at - 1]))
      continue;
    qsizetype i = from;
    while (i < tag.size() && IsSpace(tag[i]))
      ++i;
    if (i >= tag.size() || tag[i] != QLatin1Char('='))
      continue;
    ++i;
    while (i < tag.size() && IsSpace(tag[i]))
      ++i;
    if (i >= tag.size())
      return QString();
    const QChar quote = tag[i];
    if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
      // Without a closing quote the value runs to the end of the tag.
      const qsizetype end = tag.indexOf(quote, i + 1);
      return tag.mid(i + 1, (end < 0 ? tag.size() : end) - i - 1).toString();
    }
    qsizetype end = i;
    while (end < tag.size() && !IsSpace(tag[end]) && tag[end] != QLatin1Char('>'))
      ++end;
    return tag.mid(i, end - i).toString();
  }
}

// An attribute by its local name, whatever its prefix ("ss:Index").
QStringView LocalAttribute(const QXmlStreamAttributes &attrs, QLatin1StringView local) {
  // The returned view refers to the attribute's own text, so convert it while attrs is still
  // alive. An absent attribute gives a null view, whose toInt fails and returns 0.
  for (const QXmlStreamAttribute &a : attrs)
    if (a.name() == local)
      return a.value();
  return QStringView();
}

} // namespace

TMarkupKind DetectMarkupTable(const QByteArray &data) {
  const qsizetype start = ContentStart(data);
  if (start >= data.size() || data[start] != '<')
    return TMarkupKind::None;
  // Only the first 64 KB are searched, which bounds the work on large files.
  const QByteArray head = data.mid(start, 64 * 1024);
  if (head.contains("urn:schemas-microsoft-com:office:spreadsheet") &&
      (head.contains("<Workbook") || head.contains(":Workbook")))
    return TMarkupKind::SpreadsheetXml;
  // Any other content starting with "<" ends up here; whether it holds a table shows only when
  // ReadHtmlTableRows returns true.
  return TMarkupKind::Html;
}

// Collects text only while a cell is open. A new cell or row tag first closes what is still open,
// which makes end tags optional. The rows of all tables go into one list with one running number,
// and a row tag inside a cell ends the outer row.
bool ReadHtmlTableRows(const QString &html, std::vector<TMarkupRow> &rows) {
  rows.clear();
  const QStringView v(html);
  bool inRow = false, inCell = false;
  int span = 1;
  QString cell;
  TMarkupRow row;
  int nextIndex = 0;
  auto finishCell = [&]() {
    if (!inCell)
      return;
    if (cell.endsWith(QLatin1Char(' ')))
      cell.chop(1);
    row.Cells.append(cell);
    // A colspan of 3 adds the text and two empty cells.
    for (int k = 1; k < span; ++k)
      row.Cells.append(QString());
    cell.clear();
    inCell = false;
  };
  auto finishRow = [&]() {
    finishCell();
    // A row without cells is dropped and takes no number.
    if (inRow && !row.Cells.isEmpty()) {
      row.Index = nextIndex++;
      rows.push_back(std::move(row));
    }
    row = TMarkupRow();
    inRow = false;
  };
  qsizetype i = 0;
  while (i < v.size()) {
    const qsizetype lt = v.indexOf(QLatin1Char('<'), i);
    const qsizetype textEnd = lt < 0 ? v.size() : lt;
    if (inCell && textEnd > i)
      AppendText(cell, DecodeEntities(v.mid(i, textEnd - i)));
    if (lt < 0)
      break;
    // Handled before the search for ">", since a comment may contain that character; an unclosed
    // comment swallows the rest of the text.
    if (v.mid(lt, 4) == QLatin1String("<!--")) {
      const qsizetype end = v.indexOf(QLatin1String("-->"), lt + 4);
      i = end < 0 ? v.size() : end + 3;
      continue;
    }
    const qsizetype gt = v.indexOf(QLatin1Char('>'), lt + 1);
    // A tag cut off at the end stops the scan, but the finishRow after the loop still keeps the
    // row read so far.
    if (gt < 0)
      break;
    const QStringView tag = v.mid(lt + 1, gt - lt - 1);
    i = gt + 1;
    const bool closing = tag.startsWith(QLatin1Char('/'));
    const QStringView body = closing ? tag.mid(1) : tag;
    qsizetype n = 0;
    while (n < body.size() && body[n].isLetterOrNumber())
      ++n;
    const QString name = body.left(n).toString().toLower();
    if (name == QLatin1String("script") || name == QLatin1String("style")) {
      if (!closing) {
        // Skips to the end tag, because a "<" within a script or style would otherwise be read as
        // markup.
        const qsizetype end = v.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
        i = end < 0 ? v.size() : end;
      }
    } else if (name == QLatin1String("tr")) {
      // Start and end tags both finish the open row; only a start tag opens the next.
      finishRow();
      inRow = !closing;
    } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
      finishCell();
      if (!closing) {
        // A cell outside any row opens one itself.
        if (!inRow) {
          finishRow();
          inRow = true;
        }
        inCell = true;
        bool ok = false;
        span = TagAttribute(body, QLatin1StringView("colspan")).toInt(&ok);
        // The limit bounds the padding: "0" gives 1, "1000" gives 256, and a missing or unreadable
        // value gives 1.
        span = ok ? std::clamp(span, 1, 256) : 1;
      }
    } else if (name == QLatin1String("table") && closing) {
      finishRow();
    } else if (inCell && (name == QLatin1String("br") || name == QLatin1String("p") ||
                          name == QLatin1String("div"))) {
      // Keeps words apart, so "Rent<br>May" becomes "Rent May".
      AppendText(cell, u" ");
    }
  }
  finishRow();
  return !rows.empty();
}

bool ReadSpreadsheetXmlRows(const QByteArray &data, std::vector<TMarkupRow> &rows, QString &error,
                            int maxRows, int maxColumns) {
  rows.clear();
  // The active sheet is named before the sheets; a first pass finds it.
  int active = 0;
  {
    // A separate reader, as the stream cannot be rewound. A parse error merely ends this pass; the
    // second pass meets it again and reports it.
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
      xml.readNext();
      if (xml.isStartElement() && xml.name() == QLatin1String("ActiveSheet")) {
        bool ok = false;
        const int n = xml.readElementText().trimmed().toInt(&ok);
        if (ok && n >= 0)
          active = n;
        break;
      }
      if (xml.isStartElement() && xml.name() == QLatin1String("Worksheet"))
        break;
    }
  }
  QXmlStreamReader xml(data);
  int sheet = -1;
  bool reading = false, anySheet = false;
  int nextRow = 0;
  std::vector<TMarkupRow> first; // the first sheet, when the active one is missing
  std::vector<TMarkupRow> *into = nullptr;
  while (!xml.atEnd()) {
    xml.readNext();
    // Refuses files that declare or use entities of their own; predefined ones such as "&amp;"
    // arrive as ordinary text.
    if (xml.tokenType() == QXmlStreamReader::DTD ||
        xml.tokenType() == QXmlStreamReader::EntityReference) {
      error = QStringLiteral("document type declarations are not accepted");
      rows.clear();
      return false;
    }
    if (xml.isStartElement() && xml.name() == QLatin1String("Worksheet")) {
      ++sheet;
      anySheet = true;
      // With active 2, sheet 2 fills rows, sheet 0 fills first as a reserve, and sheet 1 is
      // skipped.
      into = sheet == active ? &rows : sheet == 0 ? &first : nullptr;
      reading = into != nullptr;
      nextRow = 0;
    } else if (xml.isEndElement() && xml.name() == QLatin1String("Worksheet")) {
      reading = false;
    } else if (reading && xml.isStartElement() && xml.name() == QLatin1String("Row")) {
      bool ok = false;
      const int index = LocalAttribute(xml.attributes(), QLatin1StringView("Index")).toInt(&ok);
      // The stated index counts from 1: a row with Index 5 gets 4, and a following row without one
      // gets 5.
      const int rowIndex = ok && index > 0 ? index - 1 : nextRow;
      nextRow = rowIndex + 1;
      TMarkupRow row{rowIndex, {}};
      int column = 0;
      // Consumes everything up to the row's end tag, so the outer loop never sees its cells.
      while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("Row"))
          break;
        if (!xml.isStartElement() || xml.name() != QLatin1String("Cell"))
          continue;
        const QXmlStreamAttributes a = xml.attributes();
        bool indexOk = false;
        const int cellIndex = LocalAttribute(a, QLatin1StringView("Index")).toInt(&indexOk);
        if (indexOk && cellIndex > 0)
          column = cellIndex - 1;
        const int merge =
            std::clamp(LocalAttribute(a, QLatin1StringView("MergeAcross")).toInt(), 0, 256);
        QString text, type;
        while (!xml.atEnd()) {
          xml.readNext();
          if (xml.isEndElement() && xml.name() == QLatin1String("Cell"))
            break;
          if (xml.isStartElement() && xml.name() == QLatin1String("Data")) {
            type = LocalAttribute(xml.attributes(), QLatin1StringView("Type")).toString();
            text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
          }
        }
        if (type == QLatin1String("DateTime")) {
          // The first ten characters hold the date: "2024-03-05T00:00:00.000" becomes
          // "2024/03/05". Text that is no valid date stays as it is.
          const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
          if (d.isValid())
            text = d.toString(QStringLiteral("yyyy/MM/dd"));
        } else if (type == QLatin1String("Boolean")) {
          text = text.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE")
                                                      : QStringLiteral("FALSE");
        }
        if (column < maxColumns) {
          // Fills the gap left by a stated index or a merge: after a first cell with MergeAcross
          // 2, column is 3 and positions 1 and 2 are padded. A cell whose index points back to a
          // filled position is dropped.
          while (row.Cells.size() < column)
            row.Cells.append(QString());
          if (row.Cells.size() == column)
            row.Cells.append(text);
        }
        column += 1 + merge;
      }
      // The row's position is compared, not the number of rows stored, so a sparse sheet can yield
      // far fewer than maxRows.
      if (rowIndex < maxRows)
        into->push_back(std::move(row));
    }
  }
  // The loop also ends on a parse error, so this check is what tells a complete read from a broken
  // one; rows read before the error are discarded.
  if (xml.hasError()) {
    error = xml.errorString();
    rows.clear();
    return false;
  }
  if (!anySheet) {
    error = QStringLiteral("the workbook has no worksheet");
    return false;
  }
  // sheet is now the last sheet's position. With two sheets it is 1, so an active sheet of 5 does
  // not exist and the first sheet's rows are used. Unlike the HTML reader, an empty sheet still
  // returns true.
  if (active > sheet)
    rows.swap(first);
  return true;
}
