/*
 * Turns a workbook file into delimited text lines, whether it is a zip package, a compound binary
 * file, or HTML or XML markup under a workbook's name. ReadWorkbookAsText looks at the first bytes
 * and picks the reader. Each reader collects cells into TRow records with 0-based positions and
 * hands them to RowsToLines, which sorts, pads and quotes them. A zip package is read in order of
 * dependency: relationships, workbook, shared strings and styles, then one sheet, whose cells may
 * hold only indexes into the parts before it. Ok is set last, once the lines are built; earlier
 * exits leave a message in Error.
 */
#include "import/WorkbookReader.h"

#include "import/BiffReader.h"
#include "import/CompoundFileCheck.h"
#include "import/MarkupTableReader.h"
#include "import/TextDecoding.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QList>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace {

// ---------------------------------------------------------------- shared bits

struct TCell {
  int Column; // 0-based
  QString Text;
};

// A row as collected, before sorting. RowsToLines writes one line per TRow and does not fill gaps
// between Index values, so a reader that wants blank lines for missing rows must add empty records
// itself.
struct TRow {
  int Index; // 0-based sheet row
  std::vector<TCell> Cells;
  bool Hidden = false; // the sheet hides the row
};

// Needs cells sorted by column without duplicates, because next only moves forward. Every column
// but the first is preceded by a delimiter. With ";" and width 5, A in column 1 and B in column 3
// give ";A;;B;": five fields, four delimiters.
QString BuildLine(const std::vector<TCell> &cells, int width, QChar delimiter) {
  QString line;
  int next = 0; // the next column to write
  for (const TCell &c : cells) {
    for (; next < c.Column; ++next)
      if (next > 0)
        line += delimiter;
    if (c.Column > 0)
      line += delimiter;
    line += QuoteWorkbookCell(c.Text, delimiter);
    next = c.Column + 1;
  }
  // Pads the line to the common width; a width of 0 leaves it ending at its own last cell.
  for (; next < width; ++next)
    if (next > 0)
      line += delimiter;
  return line;
}

// Joins the collected rows into lines, one per row in sheet order. A hidden
// row gives an empty line, and its 1-based line goes to hiddenLines: what a
// sheet hides is no part of the statement it shows. False when the text
// would grow past the limit (lines is then empty).
bool RowsToLines(std::vector<TRow> &rows, QChar delimiter, const TWorkbookLimits &limits,
                 QStringList &lines, QList<int> *hiddenLines = nullptr) {
  // The sort must be stable here and for the cells below: records with equal keys keep the order
  // in which they were read, which is what makes "the first one" well defined when duplicates are
  // dropped.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TRow &a, const TRow &b) { return a.Index < b.Index; });
  int width = 0;
  for (TRow &r : rows) {
    std::stable_sort(r.Cells.begin(), r.Cells.end(),
                     [](const TCell &a, const TCell &b) { return a.Column < b.Column; });
    // Drop trailing empty cells so they do not widen the sheet.
    while (!r.Cells.empty() && r.Cells.back().Text.isEmpty())
      r.Cells.pop_back();
    // Hidden rows still count towards the width, since only their text is withheld later.
    if (!r.Cells.empty())
      width = std::max(width, r.Cells.back().Column + 1);
  }
  // One very wide row would otherwise pad every line to its width. Setting the width to 0 turns
  // padding off for the whole sheet, so lines may then differ in their number of fields.
  if (width > limits.MaxPaddedColumns)
    width = 0;
  lines.clear();
  lines.reserve(static_cast<qsizetype>(rows.size()));
  // A far-away cell on every row puts thousands of delimiters on each line:
  // the total is bounded so that such a sheet is refused, not held in memory.
  qint64 chars = 0;
  for (const TRow &r : rows) {
    // The line is not appended yet, so its 1-based number is the current size plus one. A hidden
    // row without any text is not reported, as nothing was withheld.
    if (r.Hidden && !r.Cells.empty() && hiddenLines)
      hiddenLines->append(static_cast<int>(lines.size() + 1));
    if (r.Cells.empty() || r.Hidden) {
      lines.append(QString());
      continue;
    }
    // Cells sharing a column (a malformed sheet) keep the first one.
    std::vector<TCell> unique;
    unique.reserve(r.Cells.size());
    // The cells are sorted, so comparing with the last one kept is enough to find a repeated
    // column. BuildLine would otherwise write both texts and shift the fields after them.
    for (const TCell &c : r.Cells)
      if (unique.empty() || unique.back().Column != c.Column)
        unique.push_back(c);
    lines.append(BuildLine(unique, width, delimiter));
    chars += lines.constLast().size();
    // Checked after each line, so the text held in memory passes the limit by one line at most.
    if (chars > limits.MaxTextChars) {
      lines.clear();
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------- XLSX

class TZipArchive {
public:
  // A failed open leaves FZip null; IsOpen reports that, and Has and Read test for it before using
  // the handle.
  explicit TZipArchive(const QString &fileName) {
    int err = 0;
    FZip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &err);
  }
  // The archive is only read, so it is closed by discarding, which never writes to the file.
  ~TZipArchive() {
    if (FZip)
      zip_discard(FZip);
  }
  // The object owns the handle; a copy would make two destructors release the same one.
  TZipArchive(const TZipArchive &) = delete;
  TZipArchive &operator=(const TZipArchive &) = delete;

  // Spreadsheet XML compresses up to some tens to one; beyond 100 to one for
  // a part of more than 16 MB the content is built to exhaust memory.
  static bool IsBombRatio(qint64 size, qint64 compressed) {
    // Dividing the size, rather than multiplying the compressed size, cannot overflow. For
    // 20,000,000 bytes the quotient is 200,000: a compressed size of 199,999 is refused, one of
    // 200,000 passes.
    return size > 16 * 1024 * 1024 && size / 100 > compressed;
  }

  bool IsOpen() const { return FZip != nullptr; }
  // Part names are matched without regard to case, here and in Read, so a part found by one is
  // found by the other.
  bool Has(const QString &name) const {
    return FZip && zip_name_locate(FZip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
  }

  // Reads one part, refusing parts larger than maxBytes uncompressed. The
  // size in the directory is not trusted: reading stops at the limit.
  bool Read(const QString &name, qint64 maxBytes, QByteArray &out, QString &error) const {
    // Cleared first, and again after a failed read, so that a caller never sees an earlier part or
    // half of this one.
    out.clear();
    if (!FZip) {
      error = QStringLiteral("not a zip archive");
      return false;
    }
    const zip_int64_t index = zip_name_locate(FZip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) {
      error = QStringLiteral("missing part ") + name;
      return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // libzip marks in st.valid which fields it filled in. A size that is not marked must not be
    // used; maxBytes alone then bounds the reading.
    const bool stated = zip_stat_index(FZip, static_cast<zip_uint64_t>(index), 0, &st) == 0;
    const bool sized = stated && (st.valid & ZIP_STAT_SIZE);
    if (sized && st.size > static_cast<zip_uint64_t>(maxBytes)) {
      error = QStringLiteral("part too large: ") + name;
      return false;
    }
    // A part that inflates far beyond what spreadsheet XML ever does is a
    // zip bomb; it is refused before any of it is inflated.
    const qint64 compressed =
        stated && (st.valid & ZIP_STAT_COMP_SIZE) ? static_cast<qint64>(st.comp_size) : -1;
    if (sized && compressed >= 0 && IsBombRatio(static_cast<qint64>(st.size), compressed)) {
      error = QStringLiteral("part too large for its compressed size: ") + name;
      return false;
    }
    // The directory may understate the size: reading never goes past it.
    const qint64 limit = sized ? static_cast<qint64>(st.size) : maxBytes;
    // The stated size has already been checked against maxBytes, so this reservation stays within
    // the caller's limit.
    if (sized)
      out.reserve(static_cast<qsizetype>(limit));
    zip_file_t *f = zip_fopen_index(FZip, static_cast<zip_uint64_t>(index), 0);
    if (!f) {
      error = QStringLiteral("cannot open part ") + name;
      return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
      const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
      if (n < 0) {
        error = QStringLiteral("cannot read part ") + name;
        ok = false;
        break;
      }
      if (n == 0)
        break;
      // Tested before appending, on the bytes really inflated, so out never grows past the limit.
      // The ratio is tested again because the directory may give no size or too small a one.
      if (out.size() + n > limit || (compressed >= 0 && IsBombRatio(out.size() + n, compressed))) {
        error = QStringLiteral("part too large: ") + name;
        ok = false;
        break;
      }
      out.append(buffer, static_cast<qsizetype>(n));
    }
    zip_fclose(f);
    if (!ok)
      out.clear();
    return ok;
  }

private:
  zip_t *FZip = nullptr;
};

// A workbook part never carries a document type declaration; one that does
// could declare entities, so it is refused outright rather than expanded.
bool RefuseDtd(QXmlStreamReader &xml, QString &error) {
  if (xml.tokenType() == QXmlStreamReader::DTD ||
      xml.tokenType() == QXmlStreamReader::EntityReference) {
    error = QStringLiteral("document type declarations are not accepted");
    return true;
  }
  return false;
}

// Matches the name without its namespace prefix, so "r:id" is found as "id" whatever prefix the
// document binds. The first match wins; a missing attribute gives an empty string.
QString AttributeByLocalName(const QXmlStreamAttributes &attrs, QStringView local) {
  for (const QXmlStreamAttribute &a : attrs)
    if (a.name() == local)
      return a.value().toString();
  return QString();
}

// Resolves a relationship target against the folder of the part that names it.
QString ResolvePartPath(const QString &baseDir, const QString &target) {
  // baseDir must be empty or end in a slash. With "xl/", both "worksheets/sheet1.xml" and
  // "/xl/worksheets/sheet1.xml" give "xl/worksheets/sheet1.xml", and "../a.xml" gives "a.xml".
  QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : baseDir + target;
  QStringList out;
  for (const QString &seg : path.split(QLatin1Char('/'))) {
    if (seg.isEmpty() || seg == QLatin1String("."))
      continue;
    // A ".." at the top has nothing to remove and is dropped, so the path cannot climb above the
    // package root.
    if (seg == QLatin1String("..")) {
      if (!out.isEmpty())
        out.removeLast();
      continue;
    }
    out.append(seg);
  }
  return out.join(QLatin1Char('/'));
}

// Keeps the trailing slash so that the result can be put straight before a name: "xl/workbook.xml"
// gives "xl/", and a name without a folder gives an empty string.
QString FolderOf(const QString &part) {
  const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : part.left(slash + 1);
}

struct TRelationship {
  QString Id;
  QString Type;
  QString Target;
};

// Entries are appended as they are met, so rels may be partly filled when this returns false;
// callers must then drop it. An absent attribute becomes an empty string.
bool ParseRelationships(const QByteArray &data, QList<TRelationship> &rels, QString &error) {
  QXmlStreamReader xml(data);
  while (!xml.atEnd()) {
    xml.readNext();
    if (RefuseDtd(xml, error))
      return false;
    if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
      const QXmlStreamAttributes a = xml.attributes();
      rels.append({a.value(QLatin1String("Id")).toString(),
                   a.value(QLatin1String("Type")).toString(),
                   a.value(QLatin1String("Target")).toString()});
    }
  }
  if (xml.hasError()) {
    error = xml.errorString();
    return false;
  }
  return true;
}

// Concatenates the text runs of a shared or inline string (<si> or <is>),
// leaving out phonetic guides.
QString ReadStringItem(QXmlStreamReader &xml) {
  QString text;
  // Call this with the reader on the start tag of the item. The name is saved because xml.name()
  // changes with every step; on well-formed input the reader is left on the matching end tag.
  const QString endName = xml.name().toString();
  int phonetic = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      // A counter rather than a flag keeps text out until the outermost phonetic run has closed.
      // readElementText also consumes the end tag of "t", so that tag never reaches the branch
      // below.
      if (xml.name() == QLatin1String("rPh"))
        ++phonetic;
      else if (xml.name() == QLatin1String("t") && phonetic == 0)
        text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
    } else if (xml.isEndElement()) {
      if (xml.name() == QLatin1String("rPh"))
        --phonetic;
      else if (xml.name() == endName)
        break;
    }
  }
  return text;
}

// Cells refer to these strings by position, so every item is appended, empty ones included;
// skipping one would shift all later strings.
bool ParseSharedStrings(const QByteArray &data, QStringList &strings, QString &error) {
  QXmlStreamReader xml(data);
  while (!xml.atEnd()) {
    xml.readNext();
    if (RefuseDtd(xml, error))
      return false;
    if (xml.isStartElement() && xml.name() == QLatin1String("si"))
      strings.append(ReadStringItem(xml));
  }
  if (xml.hasError()) {
    error = xml.errorString();
    return false;
  }
  return true;
}

// Number format ids of the file format that mean a date or a time without a format code being
// stored for them.
bool IsBuiltInDateFormat(int id) {
  return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

// For each cell style (index into cellXfs), whether it shows a date.
bool ParseStyles(const QByteArray &data, std::vector<bool> &dateStyles, QString &error) {
  QXmlStreamReader xml(data);
  // In a styles part the custom formats come before the cell styles, so this map is complete by
  // the time the first "xf" is looked up.
  QHash<int, QString> customFormats;
  // "xf" elements also occur in cellStyleXfs, which the cells' style numbers do not index.
  // Counting those would shift every entry of dateStyles.
  bool inCellXfs = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (RefuseDtd(xml, error))
      return false;
    if (xml.isStartElement()) {
      if (xml.name() == QLatin1String("numFmt")) {
        const QXmlStreamAttributes a = xml.attributes();
        customFormats.insert(a.value(QLatin1String("numFmtId")).toInt(),
                             a.value(QLatin1String("formatCode")).toString());
      } else if (xml.name() == QLatin1String("cellXfs")) {
        inCellXfs = true;
      } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
        const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
        bool isDate = IsBuiltInDateFormat(id);
        if (!isDate && customFormats.contains(id))
          isDate = IsDateFormatCode(customFormats.value(id));
        // One entry per "xf", date or not, because the position is the style number that a cell
        // carries.
        dateStyles.push_back(isDate);
        if (dateStyles.size() > 1000000) {
          error = QStringLiteral("too many styles");
          return false;
        }
      }
    } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
      inCellXfs = false;
    }
  }
  if (xml.hasError()) {
    error = xml.errorString();
    return false;
  }
  return true;
}

// Splits a reference such as "AB12" into a 0-based column and row; false when
// it is malformed or beyond the limits.
bool ParseCellReference(QStringView ref, int &column, int &row, const TWorkbookLimits &limits) {
  // The letters are a base-26 number with A as 1. In "AB12", A gives 1 and B gives 1 * 26 + 2 =
  // 28, so the 0-based column is 27 and the row 11. Testing the limit at each letter also keeps a
  // long run of letters from overflowing.
  qint64 col = 0;
  qsizetype i = 0;
  while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
    col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    if (col > limits.MaxColumns)
      return false;
    ++i;
  }
  if (i == 0)
    return false;
  qint64 r = 0;
  qsizetype digits = 0;
  while (i < ref.size() && ref[i].isDigit() && ref[i].unicode() < 128) {
    r = r * 10 + (ref[i].unicode() - '0');
    if (r > limits.MaxRows)
      return false;
    ++i;
    ++digits;
  }
  // Both a letter and a digit are needed, rows count from 1, and nothing may follow: "A0", "B" and
  // "A1:B2" are all refused. column and row are written only on success.
  if (digits == 0 || i != ref.size() || r == 0)
    return false;
  column = static_cast<int>(col - 1);
  row = static_cast<int>(r - 1);
  return true;
}

// Only the ten characters of the date are used, so "2024-03-05T10:00:00" gives "2024/03/05". Text
// that is no date comes back whole.
QString IsoDateToText(const QString &iso) {
  const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
  return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : iso;
}

bool ParseSheet(const QByteArray &data, const QStringList &shared,
                const std::vector<bool> &dateStyles, bool date1904, const TWorkbookLimits &limits,
                std::vector<TRow> &rows, QString &error) {
  QXmlStreamReader xml(data);
  // The index used for a row that states none: one past the row before it.
  int nextRow = 0;
  // Points into rows, whose push_back may move the elements, so it must be set again after every
  // push_back.
  TRow *current = nullptr;
  while (!xml.atEnd()) {
    xml.readNext();
    if (RefuseDtd(xml, error))
      return false;
    if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
      bool ok = false;
      const int r = xml.attributes().value(QLatin1String("r")).toInt(&ok);
      const int index = ok && r > 0 ? r - 1 : nextRow;
      nextRow = index + 1;
      // A row beyond the limit is skipped together with its cells; nextRow has already advanced
      // past it.
      if (index >= limits.MaxRows) {
        current = nullptr;
        xml.skipCurrentElement();
        continue;
      }
      const QStringView hidden = xml.attributes().value(QLatin1String("hidden"));
      rows.push_back(
          TRow{index, {}, hidden == QLatin1String("1") || hidden == QLatin1String("true")});
      current = &rows.back();
    } else if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
      const QXmlStreamAttributes a = xml.attributes();
      const QString type = a.value(QLatin1String("t")).toString();
      const QString ref = a.value(QLatin1String("r")).toString();
      bool styleOk = false;
      const int style = a.value(QLatin1String("s")).toInt(&styleOk);
      // A cell without a reference sits right after the last one stored in its row, or in column 0
      // when there is none. A reference, when present, replaces this guess for both column and
      // row.
      int column = current && !current->Cells.empty() ? current->Cells.back().Column + 1 : 0;
      int rowIndex = current ? current->Index : nextRow;
      bool inRange = column < limits.MaxColumns;
      if (!ref.isEmpty())
        inRange = ParseCellReference(ref, column, rowIndex, limits);
      QString value;
      QString inlineText;
      bool hasInline = false;
      // The cell is read to its end tag even when it is out of range, so that the outer loop
      // continues at the next cell. Children other than "v" and "is", such as formulas, are
      // skipped whole.
      while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
          if (xml.name() == QLatin1String("v"))
            value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
          else if (xml.name() == QLatin1String("is")) {
            inlineText = ReadStringItem(xml);
            hasInline = true;
          } else
            xml.skipCurrentElement();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
          break;
        }
      }
      if (!inRange)
        continue;
      // The cell's own reference decides its row. When it differs from the open row, or no row is
      // open, a new record is started and not marked hidden.
      if (!current || current->Index != rowIndex) {
        rows.push_back(TRow{rowIndex, {}, false});
        current = &rows.back();
        nextRow = rowIndex + 1;
      }
      QString text;
      // The value is an index into the shared strings. One that is no number or lies outside the
      // list leaves the cell empty instead of failing the sheet.
      if (type == QLatin1String("s")) {
        bool ok = false;
        const int i = value.toInt(&ok);
        if (ok && i >= 0 && i < shared.size())
          text = shared.at(i);
      } else if (type == QLatin1String("inlineStr")) {
        text = hasInline ? inlineText : value;
      } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
        text = value;
      } else if (type == QLatin1String("b")) {
        text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
      } else if (type == QLatin1String("d")) {
        text = IsoDateToText(value);
      } else if (!value.isEmpty()) {
        bool ok = false;
        // The remaining types are taken as numbers; a value that does not parse is kept as it
        // stands.
        const double v = value.toDouble(&ok);
        if (!ok)
          text = value;
        else if (styleOk && style >= 0 && static_cast<size_t>(style) < dateStyles.size() &&
                 dateStyles[static_cast<size_t>(style)]) {
          // A serial outside the date range gives no date text, and the plain number is shown
          // instead: -1 in a date style becomes "-1".
          text = WorkbookDateText(v, date1904);
          if (text.isEmpty())
            text = WorkbookNumberText(v);
        } else
          text = WorkbookNumberText(v);
      }
      // Empty cells are stored too, because a following cell without a reference counts its column
      // from the last one stored. RowsToLines drops those at the end of a row.
      current->Cells.push_back(TCell{column, text});
    }
  }
  if (xml.hasError()) {
    error = xml.errorString();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- XLS

} // namespace

// Whole numbers below 1e15 go through an integer, so that they never appear with an exponent.
// Others get 15 significant digits, which hides binary rounding: 0.30000000000000004 becomes
// "0.3". Infinite and NaN values give an empty text.
QString WorkbookNumberText(double v) {
  if (!std::isfinite(v))
    return QString();
  if (v == std::floor(v) && std::fabs(v) < 1e15)
    return QString::number(static_cast<qint64>(v));
  QString s = QString::number(v, 'g', 15);
  return s;
}

// The fraction of the serial is the time of day and is dropped. An empty result means that the
// serial is no date, and the readers then fall back to the number.
QString WorkbookDateText(double serial, bool date1904) {
  if (!std::isfinite(serial) || serial < 0 || serial > 2958465.0)
    return QString();
  qint64 days = static_cast<qint64>(std::floor(serial));
  QDate d;
  if (date1904) {
    // In the 1904 system serial 0 is the first day itself, and there is no false leap day to
    // correct.
    d = QDate(1904, 1, 1).addDays(days);
  } else {
    // The 1900 system counts a 29 February 1900 that never was: serial 60.
    if (days == 0)
      return QStringLiteral("1900/01/00");
    // Serials after 60 are one too high because of the false day, hence the two base dates: 59
    // gives 1900/02/28 from the first, and 61 gives 1900/03/01 from the second.
    if (days < 60)
      d = QDate(1899, 12, 31).addDays(days);
    else if (days == 60)
      return QStringLiteral("1900/02/29");
    else
      d = QDate(1899, 12, 30).addDays(days);
  }
  return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

QString QuoteWorkbookCell(const QString &cell, QChar delimiter) {
  if (!cell.contains(delimiter) && !cell.contains(QLatin1Char('"')) &&
      !cell.contains(QLatin1Char('\n')) && !cell.contains(QLatin1Char('\r')))
    return cell;
  QString q = cell;
  // Inner quotes are doubled before the outer pair is added, so a;"b" becomes "a;""b""". A line
  // break stays inside the quotes, so one entry of the result may span several text lines.
  q.replace(QLatin1String("\""), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// Collects the characters that really format the value, then looks for a date or time letter among
// them. [Red]0.00" days" leaves "0.00" and is a number; dd/mm/yyyy;@ leaves "dd/mm/yyyy" and is a
// date.
bool IsDateFormatCode(const QString &code) {
  QString plain;
  bool inQuote = false;
  int bracket = 0;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (inQuote) {
      if (c == QLatin1Char('"'))
        inQuote = false;
      continue;
    }
    if (c == QLatin1Char('"')) {
      inQuote = true;
    } else if (c == QLatin1Char('[')) {
      ++bracket;
    } else if (c == QLatin1Char(']')) {
      if (bracket > 0)
        --bracket;
    } else if (bracket > 0) {
      // Bracketed parts such as colours and conditions are ignored, or the "d" of [Red] would
      // count as a day. In [h]:mm the minutes outside the brackets still mark a time.
      continue;
    } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
      ++i; // the next character is shown literally or as padding
    } else if (c == QLatin1Char(';')) {
      break; // only the first section decides
    } else {
      plain += c.toLower();
    }
  }
  if (plain.contains(QLatin1String("general")))
    return false;
  for (QChar c : plain)
    if (c == QLatin1Char('d') || c == QLatin1Char('m') || c == QLatin1Char('y') ||
        c == QLatin1Char('h') || c == QLatin1Char('s'))
      return true;
  return false;
}

TWorkbookResult ReadXlsxAsText(const QString &fileName, QChar delimiter,
                               const TWorkbookLimits &limits) {
  TWorkbookResult result;
  TZipArchive zip(fileName);
  if (!zip.IsOpen()) {
    result.Error = QStringLiteral("not a zip archive");
    return result;
  }
  // An alias, so that the helpers write their message straight into the result and a plain return
  // carries it.
  QString &error = result.Error;
  QByteArray data;

  // The package relationships name the workbook part.
  QString workbookPath = QStringLiteral("xl/workbook.xml");
  // The conventional path set above stands when this part is absent or names no workbook. Targets
  // here are resolved against the package root.
  if (zip.Has(QStringLiteral("_rels/.rels"))) {
    QList<TRelationship> rels;
    if (!zip.Read(QStringLiteral("_rels/.rels"), limits.MaxPartBytes, data, error) ||
        !ParseRelationships(data, rels, error))
      return result;
    for (const TRelationship &r : rels)
      if (r.Type.endsWith(QLatin1String("/officeDocument")))
        workbookPath = ResolvePartPath(QString(), r.Target);
  }
  if (!zip.Read(workbookPath, limits.MaxPartBytes, data, error))
    return result;

  struct TSheetEntry {
    QString RelId;
  };
  QList<TSheetEntry> sheets;
  int activeTab = 0;
  bool date1904 = false;
  {
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
      xml.readNext();
      if (RefuseDtd(xml, error))
        return result;
      if (!xml.isStartElement())
        continue;
      // The sheets are kept in document order, which is what activeTab counts in.
      if (xml.name() == QLatin1String("sheet")) {
        sheets.append({AttributeByLocalName(xml.attributes(), u"id")});
      } else if (xml.name() == QLatin1String("workbookView")) {
        bool ok = false;
        const int tab = xml.attributes().value(QLatin1String("activeTab")).toInt(&ok);
        if (ok && tab >= 0)
          activeTab = tab;
      } else if (xml.name() == QLatin1String("workbookPr")) {
        const QStringView v = xml.attributes().value(QLatin1String("date1904"));
        date1904 = v == QLatin1String("1") || v == QLatin1String("true");
      }
    }
    if (xml.hasError()) {
      error = xml.errorString();
      return result;
    }
  }
  if (sheets.isEmpty()) {
    error = QStringLiteral("the workbook has no sheet");
    return result;
  }
  // A tab number past the last sheet falls back to the first sheet, so that the lookup below stays
  // in range.
  if (activeTab >= sheets.size())
    activeTab = 0;

  const QString baseDir = FolderOf(workbookPath);
  // The relationships of a part lie in a "_rels" folder beside it: "xl/workbook.xml" has
  // "xl/_rels/workbook.xml.rels".
  const QString relsPath = baseDir + QStringLiteral("_rels/") + workbookPath.mid(baseDir.size()) +
                           QStringLiteral(".rels");
  QList<TRelationship> rels;
  if (zip.Has(relsPath)) {
    if (!zip.Read(relsPath, limits.MaxPartBytes, data, error) ||
        !ParseRelationships(data, rels, error))
      return result;
  }
  QString sheetPath, sharedPath, stylesPath;
  for (const TRelationship &r : rels) {
    // The sheet is found by its id, as a workbook has many of that type; the other two by the end
    // of their type, which leaves the namespace before it open.
    if (r.Id == sheets.at(activeTab).RelId)
      sheetPath = ResolvePartPath(baseDir, r.Target);
    else if (r.Type.endsWith(QLatin1String("/sharedStrings")))
      sharedPath = ResolvePartPath(baseDir, r.Target);
    else if (r.Type.endsWith(QLatin1String("/styles")))
      stylesPath = ResolvePartPath(baseDir, r.Target);
  }
  // Without a usable relationship the customary names are tried: tab 0 gives
  // "worksheets/sheet1.xml" in the workbook's folder.
  if (sheetPath.isEmpty())
    sheetPath = baseDir + QStringLiteral("worksheets/sheet%1.xml").arg(activeTab + 1);
  if (sharedPath.isEmpty() && zip.Has(baseDir + QStringLiteral("sharedStrings.xml")))
    sharedPath = baseDir + QStringLiteral("sharedStrings.xml");
  if (stylesPath.isEmpty() && zip.Has(baseDir + QStringLiteral("styles.xml")))
    stylesPath = baseDir + QStringLiteral("styles.xml");

  QStringList shared;
  // A missing strings or styles part is no error. Without strings, cells that refer to them come
  // out empty; without styles, date serials appear as numbers.
  if (!sharedPath.isEmpty() && zip.Has(sharedPath)) {
    if (!zip.Read(sharedPath, limits.MaxPartBytes, data, error) ||
        !ParseSharedStrings(data, shared, error))
      return result;
  }
  std::vector<bool> dateStyles;
  if (!stylesPath.isEmpty() && zip.Has(stylesPath)) {
    if (!zip.Read(stylesPath, limits.MaxPartBytes, data, error) ||
        !ParseStyles(data, dateStyles, error))
      return result;
  }
  if (!zip.Read(sheetPath, limits.MaxPartBytes, data, error))
    return result;
  std::vector<TRow> rows;
  if (!ParseSheet(data, shared, dateStyles, date1904, limits, rows, error))
    return result;
  // The sheet's XML is no longer needed and can be large, so it is dropped before the lines are
  // built.
  data.clear();
  if (!RowsToLines(rows, delimiter, limits, result.Lines, &result.HiddenLines)) {
    result.Error = QStringLiteral("the sheet holds too much text");
    return result;
  }
  result.Ok = true;
  return result;
}

TWorkbookResult ReadXlsAsText(const QString &fileName, QChar delimiter,
                              const TWorkbookLimits &limits) {
  TWorkbookResult result;
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    result.Error = QStringLiteral("cannot open the file");
    return result;
  }
  // Checked before readAll, because the whole file is held in memory.
  if (f.size() > limits.MaxPartBytes) {
    result.Error = QStringLiteral("the workbook is too large");
    return result;
  }
  const QByteArray data = f.readAll();
  f.close();
  QByteArray stream;
  if (!ReadCompoundWorkbookStream(data, stream, result.Error))
    return result;
  // The sheet size of the binary format; the caller's limits can only narrow it.
  constexpr int kXlsMaxRows = 65536;
  constexpr int kXlsMaxColumns = 256;
  TBiffSheet sheet = ReadBiffSheet(stream, std::min(limits.MaxRows, kXlsMaxRows),
                                   std::min(limits.MaxColumns, kXlsMaxColumns));
  if (!sheet.Ok) {
    result.Error = sheet.Error;
    return result;
  }
  // A format code stored in the file decides first, and the built-in ids are used only when there
  // is none. A style number outside the table counts as no date.
  auto isDate = [&sheet](int xf) {
    if (xf < 0 || size_t(xf) >= sheet.XfFormats.size())
      return false;
    const int id = sheet.XfFormats[size_t(xf)];
    const auto code = sheet.FormatCodes.constFind(id);
    return code != sheet.FormatCodes.constEnd() ? IsDateFormatCode(*code) : IsBuiltInDateFormat(id);
  };
  std::vector<TRow> rows;
  // Maps a sheet row to its position in rows, so cells of one row need not arrive together.
  // Positions stay valid when the vector grows, which pointers would not.
  QHash<int, size_t> rowAt;
  for (TBiffCell &c : sheet.Cells) {
    QString text;
    switch (c.Kind) {
    case TBiffValue::Text:
    case TBiffValue::Error:
      text = std::move(c.Text);
      break;
    case TBiffValue::Boolean:
      text = c.Number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
      break;
    case TBiffValue::Number:
      if (isDate(c.Xf))
        text = WorkbookDateText(c.Number, sheet.Date1904);
      // Empty here either because the style shows no date or because the serial is out of range;
      // both end as a plain number.
      if (text.isEmpty())
        text = WorkbookNumberText(c.Number);
      break;
    }
    if (text.isEmpty())
      continue;
    auto it = rowAt.constFind(c.Row);
    if (it == rowAt.constEnd()) {
      it = rowAt.insert(c.Row, rows.size());
      rows.push_back(TRow{c.Row, {}, false});
    }
    rows[*it].Cells.push_back(TCell{c.Column, std::move(text)});
  }
  // Every sheet row up to the last one with a value gives a line, empty
  // rows included, as the sheet shows them.
  int lastRow = -1;
  for (const TRow &r : rows)
    lastRow = std::max(lastRow, r.Index);
  // With values in rows 2 and 5 only, lastRow is 5 and rows 0, 1, 3 and 4 are added, which makes
  // six lines. They are appended out of order, which RowsToLines puts right. A sheet without
  // values adds nothing.
  for (int r = 0; r < lastRow; ++r)
    if (!rowAt.contains(r))
      rows.push_back(TRow{r, {}, false});
  if (!RowsToLines(rows, delimiter, limits, result.Lines)) {
    result.Error = QStringLiteral("the sheet holds too much text");
    return result;
  }
  result.Ok = true;
  return result;
}

namespace {

// The text of an HTML export: a byte-order mark or well-formed UTF-8 decides,
// then the charset the page declares, else Windows-1252.
QString DecodeHtml(const QByteArray &data) {
  // The mark itself is cut off before decoding, so that it does not end up in the first cell.
  if (data.startsWith("\xEF\xBB\xBF"))
    return DecodeCodepage(data.mid(3), "UTF-8");
  if (data.startsWith("\xFF\xFE"))
    return DecodeCodepage(data.mid(2), "UTF-16LE");
  if (IsNonAsciiUtf8(data))
    return DecodeCodepage(data, "UTF-8");
  // Only the start of the page is searched, lower-cased so that "CHARSET=" is found as well.
  const QByteArray head = data.left(4096).toLower();
  const qsizetype at = head.indexOf("charset=");
  if (at >= 0) {
    qsizetype b = at + 8;
    while (b < head.size() && (head[b] == '"' || head[b] == '\'' || head[b] == ' '))
      ++b;
    qsizetype e = b;
    while (e < head.size() &&
           (std::isalnum(static_cast<uchar>(head[e])) || head[e] == '-' || head[e] == '_'))
      ++e;
    // For charset="windows-1250" the opening quote is skipped and the scan stops at the closing
    // one, leaving the bare name. An unknown name decodes to an empty text and falls through to
    // Windows-1252.
    const QByteArray name = head.mid(b, e - b);
    if (!name.isEmpty()) {
      const QString text = DecodeCodepage(data, name.constData());
      if (!text.isEmpty())
        return text;
    }
  }
  return DecodeCodepage(data, "windows-1252");
}

// Reads an export that is markup under a workbook's name: an HTML table or
// an XML Spreadsheet 2003 document.
TWorkbookResult ReadMarkupAsText(const QByteArray &data, TMarkupKind kind, QChar delimiter,
                                 const TWorkbookLimits &limits) {
  TWorkbookResult result;
  std::vector<TMarkupRow> markup;
  if (kind == TMarkupKind::SpreadsheetXml) {
    if (!ReadSpreadsheetXmlRows(data, markup, result.Error, limits.MaxRows, limits.MaxColumns))
      return result;
  } else if (!ReadHtmlTableRows(DecodeHtml(data), markup)) {
    result.Error = QStringLiteral("the page holds no table");
    return result;
  }
  std::vector<TRow> rows;
  rows.reserve(markup.size());
  for (TMarkupRow &m : markup) {
    TRow row{m.Index, {}, false};
    // The position in the list is the column, so an empty cell is left out without shifting those
    // after it: an empty cell followed by A stores A in column 1.
    for (qsizetype c = 0; c < m.Cells.size() && c < limits.MaxColumns; ++c)
      if (!m.Cells[c].isEmpty())
        row.Cells.push_back(TCell{int(c), std::move(m.Cells[c])});
    rows.push_back(std::move(row));
  }
  if (!RowsToLines(rows, delimiter, limits, result.Lines)) {
    result.Error = QStringLiteral("the sheet holds too much text");
    return result;
  }
  result.Ok = true;
  return result;
}

} // namespace

TWorkbookResult ReadWorkbookAsText(const QString &fileName, QChar delimiter,
                                   const TWorkbookLimits &limits) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    TWorkbookResult result;
    result.Error = QStringLiteral("cannot open the file");
    return result;
  }
  const QByteArray magic = f.read(8);
  // Decided by content, never by the file's extension. A file shorter than eight bytes just yields
  // a shorter prefix to compare.
  if (magic.startsWith("PK"))
    return ReadXlsxAsText(fileName, delimiter, limits);
  // The size is checked before the whole file is read for markup. A file that is too large or
  // holds no known markup goes on to ReadXlsAsText, and the caller gets that reader's message.
  if (!magic.startsWith("\xD0\xCF\x11\xE0") && f.size() <= limits.MaxPartBytes) {
    // The first eight bytes have been consumed, and markup detection needs the file from its
    // start.
    f.seek(0);
    const QByteArray data = f.readAll();
    const TMarkupKind kind = DetectMarkupTable(data);
    if (kind != TMarkupKind::None)
      return ReadMarkupAsText(data, kind, delimiter, limits);
  }
  f.close();
  return ReadXlsAsText(fileName, delimiter, limits);
}

// Makes the same three tests as ReadWorkbookAsText, so the two must be changed together. It judges
// only the opening bytes: any zip archive passes, and whether it holds a workbook shows only when
// it is read.
bool IsWorkbookContent(const QByteArray &head) {
  return head.startsWith("PK") || head.startsWith("\xD0\xCF\x11\xE0") ||
         DetectMarkupTable(head) != TMarkupKind::None;
}
