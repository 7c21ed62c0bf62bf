#include "recognition/MatchHelper.h"

#include "infra/StrUtils.h"

#include <unordered_map>

namespace {

// Characters that a tested value loses before comparison.
bool IsIgnoredInValue(char16_t c) {
  switch (c) {
  case u'(':
  case u')':
  case u':':
  case u'/':
  case u'$':
  case u'\u20AC': // euro sign
  case u'\u00A3': // pound sign
  case u'\u00A5': // yen sign
  case u'\u00C2': // stray lead byte of mis-decoded UTF-8
  case u'\u2122': // trade mark sign
  case u'\u00AE': // registered sign
  case u'*':
  case u'&':
  case u'\\':
  case u'|':
  case u'.':
  case u'=':
  case u'-':
  case u'#':
  case u'\'':
  case u'`':
    return true;
  default:
    return false;
  }
}

// Splits an upper-cased, space-free list as comma-separated items, each
// possibly in double quotes with "" standing for one quote. Text after a
// closing quote, up to the next comma, stays part of the item. A trailing
// comma yields a last empty item; an empty list yields no item.
QStringList SplitItems(const QString &s) {
  QStringList items;
  const qsizetype n = s.size();
  qsizetype i = 0;
  if (n == 0)
    return items;
  for (;;) {
    QString item;
    if (s[i] == QLatin1Char('"')) {
      ++i;
      while (i < n) {
        if (s[i] == QLatin1Char('"')) {
          if (i + 1 < n && s[i + 1] == QLatin1Char('"')) {
            item += QLatin1Char('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += s[i++];
      }
    }
    const qsizetype start = i;
    while (i < n && s[i] != QLatin1Char(','))
      ++i;
    if (i > start)
      item += QStringView(s).mid(start, i - start);
    items.append(item);
    if (i >= n)
      break;
    ++i; // the comma
    if (i == n) {
      items.append(QString());
      break;
    }
  }
  return items;
}

struct TItemCache {
  std::unordered_map<QString, QStringList> map;
};

const QStringList &CachedItems(const QString &matches) {
  // Keyword lists are mostly literals, so few distinct strings are seen; the
  // bound only protects against lists built from data.
  static constexpr size_t kMaxEntries = 4096;
  thread_local TItemCache cache;
  auto it = cache.map.find(matches);
  if (it != cache.map.end())
    return it->second;
  if (cache.map.size() >= kMaxEntries)
    cache.map.clear();
  QString upper = matches.toUpper();
  upper.remove(QLatin1Char(' '));
  upper.remove(QLatin1Char('.'));
  return cache.map.emplace(matches, SplitItems(upper)).first->second;
}

bool ItemFits(const QString &item, const QString &value, bool exact, bool startWith) {
  if (exact)
    return item == value;
  if (item.isEmpty())
    return false;
  return startWith ? value.startsWith(item) : value.contains(item);
}

// True when the text is an integer in the sense of an optional sign and
// decimal digits, optionally preceded by spaces.
bool IsInteger(QStringView t) {
  bool ok = false;
  TrimLeft(t.toString()).toInt(&ok, 10);
  return ok;
}

} // namespace

QString TMatchHelper::NormalizeValue(const QString &value) {
  QString r;
  r.reserve(value.size());
  for (QChar c : value)
    if (!IsIgnoredInValue(c.unicode()))
      r += c;
  if (r.size() > 5)
    r.replace(QLatin1String("payment s"), QLatin1String("payment_s"), Qt::CaseInsensitive);
  // Remove spaces and upper-case in place while the text is ASCII (the usual
  // case); anything else goes through full Unicode upper-casing.
  QChar *d = r.data();
  const qsizetype n = r.size();
  qsizetype w = 0;
  bool ascii = true;
  for (qsizetype i = 0; i < n; ++i) {
    char16_t c = d[i].unicode();
    if (c == u' ')
      continue;
    if (c >= u'a' && c <= u'z')
      c = static_cast<char16_t>(c - 32);
    else if (c >= 0x80)
      ascii = false;
    d[w++] = QChar(c);
  }
  r.truncate(w);
  return ascii ? r : r.toUpper();
}

QStringList TMatchHelper::ParseItems(const QString &matches) {
  return CachedItems(matches);
}

bool TMatchHelper::Match(const QString &value, const QString &matches, bool hasToBeExact,
                         bool hasToStartWith, const QString &extraValue) {
  const QStringList &items = CachedItems(matches);
  if (items.isEmpty() && extraValue.isEmpty())
    return false;
  const QString v = NormalizeValue(value);
  for (const QString &item : items)
    if (ItemFits(item, v, hasToBeExact, hasToStartWith))
      return true;
  if (extraValue.isEmpty())
    return false;
  // The extra keyword joins the end of the list unless an item equals it; an
  // equal item has already been tried above.
  const QString extra = extraValue.toUpper();
  for (const QString &item : items)
    if (item.compare(extra, Qt::CaseInsensitive) == 0)
      return false;
  return ItemFits(extra, v, hasToBeExact, hasToStartWith);
}

int TMatchHelper::MatchList(const QStringList &list, const QString &matches, bool hasToBeExact,
                            bool hasToStartWith, const QString &extraValue,
                            QStringList *excludeList, const QString &negativeMatch,
                            bool negativeMatchStart, const QString &additionalMatch, bool dry) {
  for (qsizetype i = 0; i < list.size(); ++i) {
    const QString entry = list[i].toUpper();
    if (excludeList && excludeList->contains(entry, Qt::CaseInsensitive))
      continue;
    if (!additionalMatch.isEmpty() && !entry.contains(additionalMatch))
      continue;
    if (!negativeMatch.isEmpty() && Match(entry, negativeMatch, false, negativeMatchStart))
      continue;
    QString value = entry;
    const qsizetype hash = entry.indexOf(QLatin1Char('#'));
    if (hash >= 0 && IsInteger(QStringView(entry).mid(hash + 1)))
      value = Trim(entry.left(hash));
    if (Match(value, matches, hasToBeExact, hasToStartWith, extraValue)) {
      // Later entries cannot change the result, so the search ends here.
      if (excludeList && !entry.isEmpty() && !dry)
        excludeList->append(entry);
      return static_cast<int>(i);
    }
  }
  return -1;
}
