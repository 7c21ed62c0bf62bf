#include "app/ReadSummary.h"

#include "app/Workflow.h"
#include "model/ParsedTransaction.h"

#include <algorithm>
#include <cstdint>
#include <vector>

QList<TLeftOutGroup> GroupLeftOut(const TReadReport &report) {
  QList<TLeftOutGroup> groups;
  for (const TLeftOutRow &row : report.LeftOut) {
    auto it = std::find_if(groups.begin(), groups.end(),
                           [&row](const TLeftOutGroup &g) { return g.Reason == row.Reason; });
    if (it == groups.end()) {
      groups.append(TLeftOutGroup{row.Reason, {}});
      it = groups.end() - 1;
    }
    it->Lines.append(row.Line);
  }
  for (TLeftOutGroup &g : groups)
    std::sort(g.Lines.begin(), g.Lines.end());
  return groups;
}

QList<TDoubtEntry> DoubtEntries(const TConversionWorkflow &w) {
  QList<TDoubtEntry> entries;
  for (int i = 0; i < w.ParseReports.size(); ++i)
    for (const TDoubt &d : w.ParseReports.at(i).Doubts)
      entries.append(TDoubtEntry{i, d});
  for (const TDoubt &d : w.WriteDoubts)
    entries.append(TDoubtEntry{-1, d});
  return entries;
}

TDoubtTarget FindDoubtTarget(const TConversionWorkflow &w, const TDoubtEntry &e) {
  TDoubtTarget target;
  if (e.Doubt.Lines.isEmpty() || e.Source < 0)
    return target;
  target.Line = e.Doubt.Lines.first();
  for (qsizetype i = 0; i < w.transactions.size(); ++i) {
    const TParsedTransaction *t = w.transactions.at(i);
    if (t->Source() == e.Source && t->SourceLine() == target.Line) {
      target.Transaction = static_cast<int>(i);
      return target;
    }
  }
  if (e.Source < w.ParseReports.size())
    for (const TLeftOutRow &row : w.ParseReports.at(e.Source).LeftOut)
      if (row.Line == target.Line) {
        target.LeftOut = true;
        target.Reason = row.Reason;
        break;
      }
  return target;
}

QList<TDoubtEntry> UnresolvedDoubts(const TConversionWorkflow &w) {
  const int sources = static_cast<int>(w.ParseReports.size());
  // Per input, the lines its doubts name (sorted, unique), and what the
  // transactions on them are: bit 0 a transaction, bit 1 a checked one.
  std::vector<std::vector<int>> lines(static_cast<std::size_t>(sources));
  for (int s = 0; s < sources; ++s) {
    std::vector<int> &l = lines[static_cast<std::size_t>(s)];
    for (const TDoubt &d : w.ParseReports.at(s).Doubts)
      l.insert(l.end(), d.Lines.begin(), d.Lines.end());
    std::sort(l.begin(), l.end());
    l.erase(std::unique(l.begin(), l.end()), l.end());
  }
  std::vector<std::vector<std::uint8_t>> state(static_cast<std::size_t>(sources));
  for (int s = 0; s < sources; ++s)
    state[static_cast<std::size_t>(s)].assign(lines[static_cast<std::size_t>(s)].size(), 0);
  for (const TParsedTransaction *t : w.transactions) {
    const int s = t->Source();
    if (s < 0 || s >= sources)
      continue;
    const std::vector<int> &l = lines[static_cast<std::size_t>(s)];
    const auto it = std::lower_bound(l.begin(), l.end(), t->SourceLine());
    if (it == l.end() || *it != t->SourceLine())
      continue;
    std::uint8_t &st = state[static_cast<std::size_t>(s)][static_cast<std::size_t>(it - l.begin())];
    st |= t->Selected() ? 3 : 1;
  }
  QList<TDoubtEntry> open;
  for (int s = 0; s < sources; ++s) {
    const std::vector<int> &l = lines[static_cast<std::size_t>(s)];
    const std::vector<std::uint8_t> &st = state[static_cast<std::size_t>(s)];
    for (const TDoubt &d : w.ParseReports.at(s).Doubts) {
      bool settled = !d.Lines.isEmpty();
      for (const int line : d.Lines) {
        const auto it = std::lower_bound(l.begin(), l.end(), line);
        const std::uint8_t v = st[static_cast<std::size_t>(it - l.begin())];
        if (v != 1) { // no transaction there, or a checked one
          settled = false;
          break;
        }
      }
      if (!settled)
        open.append(TDoubtEntry{s, d});
    }
  }
  return open;
}

TListSummary SummarizeList(const QList<TParsedTransaction *> &list) {
  TListSummary s;
  s.Listed = static_cast<int>(list.size());
  for (const TParsedTransaction *t : list) {
    if (!t->Selected())
      continue;
    ++s.Checked;
    s.In += t->AmountIn();
    s.Out += t->AmountOut();
    const double d = t->Date();
    if (d == 0)
      continue;
    if (s.FirstDate == 0 || d < s.FirstDate)
      s.FirstDate = d;
    if (s.LastDate == 0 || d > s.LastDate)
      s.LastDate = d;
  }
  return s;
}
