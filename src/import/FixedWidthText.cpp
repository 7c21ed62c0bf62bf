#include "import/FixedWidthText.h"

#include "import/CSVParser.h"
#include "recognition/AmountHelper.h"
#include "recognition/DateHelper.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Characters [Start, End) of a line.
struct TSpan {
  qsizetype Start = 0;
  qsizetype End = 0;
};

inline bool Overlap(const TSpan &a, const TSpan &b) {
  return a.Start < b.End && b.Start < a.End;
}

inline qsizetype OverlapLength(const TSpan &a, const TSpan &b) {
  return std::max<qsizetype>(0, std::min(a.End, b.End) - std::max(a.Start, b.Start));
}

// The fields of every line in one array: line i has Spans[First[i]] up to
// Spans[First[i + 1]].
struct TLineFields {
  std::vector<TSpan> Spans;
  std::vector<qsizetype> First;
  qsizetype Count(qsizetype i) const { return First[i + 1] - First[i]; }
  const TSpan *Of(qsizetype i) const { return Spans.data() + First[i]; }
};

// Appends the fields of a line: runs of text that hold no two spaces in a
// row. A single space stays inside a field ("01 sep", "NETFLIX.COM").
void AppendFields(QStringView line, std::vector<TSpan> &out) {
  const qsizetype n = line.size();
  qsizetype i = 0;
  while (i < n) {
    while (i < n && line[i] == QLatin1Char(' '))
      ++i;
    if (i == n)
      break;
    const qsizetype start = i;
    while (i < n && (line[i] != QLatin1Char(' ') || (i + 1 < n && line[i + 1] != QLatin1Char(' '))))
      ++i;
    out.push_back({start, i});
  }
}

inline QStringView FieldText(const QString &line, const TSpan &s) {
  return QStringView(line).mid(s.Start, s.End - s.Start);
}

inline bool IsDateOrAmount(QStringView text) {
  const QString t = text.toString();
  return TDateHelper::IsDate(t) || TAmountHelper::isThisAmount(t);
}

// Lines searched for the first heading, as the header search does.
constexpr qsizetype kHeadingSearch = 1000;
// Header words a heading holds at least, as the header search asks.
constexpr int kHeadingWords = 3;
// Heading lines below the first that may continue it.
constexpr qsizetype kContinuations = 2;

// A heading: three fields or more, none a date or an amount, with at least
// three header words among them.
bool IsHeading(const QString &line, const TSpan *fields, qsizetype count) {
  if (count < 3)
    return false;
  QString joined;
  for (qsizetype k = 0; k < count; ++k) {
    const QStringView text = FieldText(line, fields[k]);
    if (IsDateOrAmount(text))
      return false;
    if (k > 0)
      joined += QLatin1Char('\t');
    joined += text;
  }
  return MostHeaderWords(QStringList{joined}, 1) >= kHeadingWords;
}

// A column of one table: a heading field's (Heading >= 0) or a column under
// no heading field, in the gap after the first Gap heading fields.
struct TColumn {
  TSpan Span;
  int Heading = -1;
  int Gap = 0;
};

// The columns of one table and its heading fields' spans (continued).
struct TTable {
  std::vector<TColumn> Columns;
  std::vector<TSpan> Heading;
};

// What becomes of a line.
enum class TLineRole : unsigned char { Untouched, Heading, Continuation, Row, OffLayout };

// Output cells: slot 2k + 1 is heading field k, slot 2g the gap before
// heading field g (the last gap follows the last field).
inline std::size_t HeadingSlot(qsizetype field) {
  return static_cast<std::size_t>(2 * field + 1);
}
inline std::size_t GapSlot(int gap) {
  return static_cast<std::size_t>(2 * gap);
}

// The heading fields that begin before start.
int GapOf(const std::vector<TSpan> &heading, qsizetype start) {
  int gap = 0;
  for (const TSpan &h : heading)
    gap += h.Start < start;
  return gap;
}

// The column a field belongs to: the one its first character stands in,
// else the first it overlaps; -1 for none.
int ColumnOf(const std::vector<TColumn> &columns, const TSpan &field) {
  int overlapping = -1;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const TSpan &s = columns[c].Span;
    if (field.Start >= s.Start && field.Start < s.End)
      return static_cast<int>(c);
    if (overlapping < 0 && Overlap(field, s))
      overlapping = static_cast<int>(c);
  }
  return overlapping;
}

// Whether a field stands on a column: it begins where the column begins or
// ends where it ends, give or take a character.
bool StandsOnColumn(const std::vector<TColumn> &columns, const TSpan &field) {
  const int c = ColumnOf(columns, field);
  if (c < 0)
    return false;
  const TSpan &s = columns[static_cast<std::size_t>(c)].Span;
  return std::abs(field.Start - s.Start) <= 1 || std::abs(field.End - s.End) <= 1;
}

class TFixedWidthTables {
public:
  explicit TFixedWidthTables(QStringList &lines) : FLines(lines) {}
  bool Align(QList<int> *offLayout);

private:
  QStringList &FLines;
  TLineFields FFields;
  std::vector<TLineRole> FRoles;
  std::vector<int> FTableOf; // the table of each row line
  std::vector<TTable> FTables;
  QStringList FNames;          // the first heading's fields, continued
  std::vector<bool> FUsedSlot; // which output slots some line fills

  bool SameHeading(qsizetype i, qsizetype first) const;
  std::pair<qsizetype, qsizetype> LongestRun(qsizetype from, qsizetype to) const;
  std::vector<TSpan> Columns(qsizetype from, qsizetype to) const;
  bool Aligned(qsizetype from, qsizetype to, const std::vector<TSpan> &spans) const;
  bool ReadTable(qsizetype heading, qsizetype end, bool first);
  std::size_t SlotOf(const TTable &table, const TSpan &field) const;
};

bool TFixedWidthTables::SameHeading(qsizetype i, qsizetype first) const {
  const qsizetype count = FFields.Count(first);
  if (FFields.Count(i) != count)
    return false;
  for (qsizetype k = 0; k < count; ++k)
    if (FieldText(FLines[i], FFields.Of(i)[k]) != FieldText(FLines[first], FFields.Of(first)[k]))
      return false;
  return true;
}

// The longest run of consecutive lines of three fields or more in [from,
// to), the first of equal ones: the rows that show the columns.
std::pair<qsizetype, qsizetype> TFixedWidthTables::LongestRun(qsizetype from, qsizetype to) const {
  qsizetype runFrom = from, runTo = from;
  for (qsizetype i = from; i < to;) {
    qsizetype j = i;
    while (j < to && FFields.Count(j) >= 3)
      ++j;
    if (j - i > runTo - runFrom) {
      runFrom = i;
      runTo = j;
    }
    i = std::max(j, i + 1);
  }
  return {runFrom, runTo};
}

// The columns of lines [from, to): runs of positions that more than one
// line in ten fills (every line's, in a run under ten lines).
std::vector<TSpan> TFixedWidthTables::Columns(qsizetype from, qsizetype to) const {
  qsizetype width = 0;
  for (qsizetype i = from; i < to; ++i)
    if (FFields.Count(i) > 0)
      width = std::max(width, FFields.Of(i)[FFields.Count(i) - 1].End);
  std::vector<int> cover(static_cast<std::size_t>(width) + 1, 0);
  for (qsizetype i = from; i < to; ++i)
    for (qsizetype k = 0; k < FFields.Count(i); ++k) {
      ++cover[static_cast<std::size_t>(FFields.Of(i)[k].Start)];
      --cover[static_cast<std::size_t>(FFields.Of(i)[k].End)];
    }
  const int spare = static_cast<int>((to - from) / 10);
  std::vector<TSpan> columns;
  int filled = 0;
  for (qsizetype p = 0; p < width; ++p) {
    filled += cover[static_cast<std::size_t>(p)];
    if (filled <= spare)
      continue;
    if (!columns.empty() && columns.back().End == p)
      columns.back().End = p + 1;
    else
      columns.push_back({p, p + 1});
  }
  return columns;
}

// Whether rows [from, to) are aligned: at least two rows, three columns,
// and nine fields in ten begin where a field of another row begins, or end
// where one ends (left- and right-aligned columns). Text split by two
// spaces but not aligned has fields that begin and end anywhere.
bool TFixedWidthTables::Aligned(qsizetype from, qsizetype to,
                                const std::vector<TSpan> &spans) const {
  if (to - from < 2 || spans.size() < 3)
    return false;
  qsizetype width = 0;
  for (qsizetype i = from; i < to; ++i)
    if (FFields.Count(i) > 0)
      width = std::max(width, FFields.Of(i)[FFields.Count(i) - 1].End);
  std::vector<int> starts(static_cast<std::size_t>(width) + 1, 0);
  std::vector<int> ends(starts.size(), 0);
  for (qsizetype i = from; i < to; ++i)
    for (qsizetype k = 0; k < FFields.Count(i); ++k) {
      ++starts[static_cast<std::size_t>(FFields.Of(i)[k].Start)];
      ++ends[static_cast<std::size_t>(FFields.Of(i)[k].End)];
    }
  qsizetype fields = 0, anchored = 0;
  for (qsizetype i = from; i < to; ++i)
    for (qsizetype k = 0; k < FFields.Count(i); ++k) {
      const TSpan &f = FFields.Of(i)[k];
      ++fields;
      anchored += starts[static_cast<std::size_t>(f.Start)] > 1 ||
                  ends[static_cast<std::size_t>(f.End)] > 1;
    }
  return anchored * 10 >= fields * 9;
}

std::size_t TFixedWidthTables::SlotOf(const TTable &table, const TSpan &field) const {
  const int c = ColumnOf(table.Columns, field);
  if (c < 0)
    return GapSlot(GapOf(table.Heading, field.Start));
  const TColumn &column = table.Columns[static_cast<std::size_t>(c)];
  return column.Heading >= 0 ? HeadingSlot(column.Heading) : GapSlot(column.Gap);
}

// Reads the table whose heading is line heading and whose body ends before
// end. False when the first table shows no aligned rows.
bool TFixedWidthTables::ReadTable(qsizetype heading, qsizetype end, bool first) {
  const qsizetype headingCount = FFields.Count(heading);
  TTable table;
  table.Heading.assign(FFields.Of(heading), FFields.Of(heading) + headingCount);
  std::vector<TSpan> &headingSpans = table.Heading;
  if (first)
    for (const TSpan &s : headingSpans)
      FNames.append(FieldText(FLines[heading], s).toString());

  // Lines right below whose fields each stand under one heading field, and
  // are no date or amount, continue the heading.
  std::vector<std::size_t> under;
  qsizetype body = heading + 1;
  for (; body < end && body <= heading + kContinuations; ++body) {
    const qsizetype count = FFields.Count(body);
    if (count == 0)
      break;
    under.assign(static_cast<std::size_t>(count), 0);
    bool continues = true;
    for (qsizetype k = 0; k < count && continues; ++k) {
      const TSpan &f = FFields.Of(body)[k];
      int found = 0;
      for (qsizetype h = 0; h < headingCount; ++h)
        if (Overlap(f, headingSpans[static_cast<std::size_t>(h)])) {
          ++found;
          under[static_cast<std::size_t>(k)] = static_cast<std::size_t>(h);
        }
      continues = found == 1 && !IsDateOrAmount(FieldText(FLines[body], f));
    }
    if (!continues)
      break;
    for (qsizetype k = 0; k < count; ++k) {
      const TSpan &f = FFields.Of(body)[k];
      const std::size_t h = under[static_cast<std::size_t>(k)];
      if (first) {
        QString &name = FNames[static_cast<qsizetype>(h)];
        name += QLatin1Char(' ');
        name += FieldText(FLines[body], f);
      }
      headingSpans[h].Start = std::min(headingSpans[h].Start, f.Start);
      headingSpans[h].End = std::max(headingSpans[h].End, f.End);
    }
    FRoles[static_cast<std::size_t>(body)] = TLineRole::Continuation;
  }

  const auto [runFrom, runTo] = LongestRun(body, end);
  const std::vector<TSpan> spans = Columns(runFrom, runTo);
  if (first && !Aligned(runFrom, runTo, spans))
    return false;

  // The row columns, named by the heading field they overlap most; heading
  // fields over no row column (a column empty on this page) add their own.
  for (const TSpan &s : spans) {
    TColumn c{s, -1, GapOf(headingSpans, s.Start)};
    qsizetype best = 0;
    for (qsizetype h = 0; h < headingCount; ++h) {
      const qsizetype o = OverlapLength(s, headingSpans[static_cast<std::size_t>(h)]);
      if (o > best) {
        best = o;
        c.Heading = static_cast<int>(h);
      }
    }
    table.Columns.push_back(c);
  }
  for (qsizetype h = 0; h < headingCount; ++h) {
    const TSpan &hs = headingSpans[static_cast<std::size_t>(h)];
    if (std::none_of(spans.begin(), spans.end(), [&hs](const TSpan &s) { return Overlap(s, hs); }))
      table.Columns.push_back({hs, static_cast<int>(h), 0});
  }
  std::sort(table.Columns.begin(), table.Columns.end(),
            [](const TColumn &a, const TColumn &b) { return a.Span.Start < b.Span.Start; });

  // The rows: every line of the run, and each other line of two fields or
  // more whose fields all stand on a column; the others are off the table.
  const int index = static_cast<int>(FTables.size());
  FRoles[static_cast<std::size_t>(heading)] = TLineRole::Heading;
  FTableOf[static_cast<std::size_t>(heading)] = index;
  for (qsizetype i = body; i < end; ++i) {
    const qsizetype count = FFields.Count(i);
    if (count < 2)
      continue;
    bool fits = i >= runFrom && i < runTo;
    if (!fits) {
      fits = true;
      for (qsizetype k = 0; k < count && fits; ++k)
        fits = StandsOnColumn(table.Columns, FFields.Of(i)[k]);
    }
    FRoles[static_cast<std::size_t>(i)] = fits ? TLineRole::Row : TLineRole::OffLayout;
    FTableOf[static_cast<std::size_t>(i)] = index;
    if (fits)
      for (qsizetype k = 0; k < count; ++k)
        FUsedSlot[SlotOf(table, FFields.Of(i)[k])] = true;
  }
  FTables.push_back(std::move(table));
  return true;
}

bool TFixedWidthTables::Align(QList<int> *offLayout) {
  const qsizetype n = FLines.size();
  for (const QString &line : std::as_const(FLines))
    if (line.contains(QLatin1Char('\t')))
      return false;
  // Files without a heading among their first lines are passed over before
  // the fields of every line are found.
  {
    std::vector<TSpan> fields;
    bool heading = false;
    for (qsizetype i = 0; i < std::min(n, kHeadingSearch) && !heading; ++i) {
      fields.clear();
      AppendFields(FLines[i], fields);
      heading = IsHeading(FLines[i], fields.data(), static_cast<qsizetype>(fields.size()));
    }
    if (!heading)
      return false;
  }
  FFields.First.reserve(static_cast<std::size_t>(n) + 1);
  FFields.Spans.reserve(static_cast<std::size_t>(n) * 6);
  FFields.First.push_back(0);
  for (const QString &line : std::as_const(FLines)) {
    AppendFields(line, FFields.Spans);
    FFields.First.push_back(static_cast<qsizetype>(FFields.Spans.size()));
  }
  // The first heading with aligned rows below it, before the next heading:
  // a page's balance block may carry header words too.
  std::vector<qsizetype> candidates;
  for (qsizetype i = 0; i < std::min(n, kHeadingSearch); ++i)
    if (IsHeading(FLines[i], FFields.Of(i), FFields.Count(i)))
      candidates.push_back(i);
  qsizetype first = -1;
  for (std::size_t c = 0; c < candidates.size() && first < 0; ++c) {
    // A heading line right below is its continuation, not the next table.
    std::size_t next = c + 1;
    while (next < candidates.size() && candidates[next] <= candidates[c] + kContinuations)
      ++next;
    const qsizetype end = next < candidates.size() ? candidates[next] : n;
    const auto [runFrom, runTo] = LongestRun(candidates[c] + 1, end);
    if (Aligned(runFrom, runTo, Columns(runFrom, runTo)))
      first = candidates[c];
  }
  if (first < 0)
    return false;
  std::vector<qsizetype> headings{first};
  for (qsizetype i = first + 1; i < n; ++i)
    if (SameHeading(i, first))
      headings.push_back(i);
  headings.push_back(n);

  FRoles.assign(static_cast<std::size_t>(n), TLineRole::Untouched);
  FTableOf.assign(static_cast<std::size_t>(n), -1);
  const qsizetype headingCount = FFields.Count(first);
  FUsedSlot.assign(HeadingSlot(headingCount) + 1, false);
  for (std::size_t t = 0; t + 1 < headings.size(); ++t)
    if (!ReadTable(headings[t], headings[t + 1], t == 0))
      return false;

  // The output column of each slot that is filled; heading fields always.
  for (qsizetype h = 0; h < headingCount; ++h)
    FUsedSlot[HeadingSlot(h)] = true;
  std::vector<int> position(FUsedSlot.size(), -1);
  int columns = 0;
  for (std::size_t s = 0; s < FUsedSlot.size(); ++s)
    if (FUsedSlot[s])
      position[s] = columns++;

  std::vector<QString> cells(static_cast<std::size_t>(columns));
  QString out;
  for (qsizetype i = 0; i < n; ++i) {
    const TLineRole role = FRoles[static_cast<std::size_t>(i)];
    if (role == TLineRole::Untouched)
      continue;
    if (role == TLineRole::Continuation) {
      FLines[i].clear();
      continue;
    }
    if (role == TLineRole::OffLayout) {
      FLines[i].clear();
      if (offLayout)
        offLayout->append(static_cast<int>(i));
      continue;
    }
    // A row's fields are in line order and so, but in odd layouts, are
    // their columns: the line is written at once, fields that share a
    // column joined by a space.
    if (role == TLineRole::Row) {
      const TTable &table =
          FTables[static_cast<std::size_t>(FTableOf[static_cast<std::size_t>(i)])];
      QString line;
      line.reserve(FLines[i].size() + columns);
      int at = 0, previous = -1;
      bool inOrder = true;
      for (qsizetype k = 0; k < FFields.Count(i) && inOrder; ++k) {
        const TSpan &f = FFields.Of(i)[k];
        const int p = position[SlotOf(table, f)];
        inOrder = p >= previous;
        if (!inOrder)
          break;
        if (p == previous)
          line += QLatin1Char(' ');
        for (; at < p; ++at)
          line += QLatin1Char('\t');
        line += FieldText(FLines[i], f);
        previous = p;
      }
      if (inOrder) {
        for (; at < columns - 1; ++at)
          line += QLatin1Char('\t');
        FLines[i] = std::move(line);
        continue;
      }
    }
    for (QString &c : cells)
      c.resize(0);
    if (role == TLineRole::Heading) {
      for (qsizetype h = 0; h < headingCount; ++h)
        cells[static_cast<std::size_t>(position[HeadingSlot(h)])] = FNames[h];
    } else {
      const TTable &table =
          FTables[static_cast<std::size_t>(FTableOf[static_cast<std::size_t>(i)])];
      for (qsizetype k = 0; k < FFields.Count(i); ++k) {
        const TSpan &f = FFields.Of(i)[k];
        QString &cell = cells[static_cast<std::size_t>(position[SlotOf(table, f)])];
        if (!cell.isEmpty())
          cell += QLatin1Char(' ');
        cell += FieldText(FLines[i], f);
      }
    }
    out.resize(0);
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (c > 0)
        out += QLatin1Char('\t');
      out += cells[c];
    }
    FLines[i] = out;
  }
  return true;
}

} // namespace

bool AlignFixedWidthLines(QStringList &lines, QList<int> *offLayout) {
  return TFixedWidthTables(lines).Align(offLayout);
}
