// Keyword matching tolerant of case, spacing and punctuation.
//
// A keyword list is one string of comma-separated items, each usually in
// double quotes: "\"DATE\",\"DATUM\",\"POST DATE\"". Items are upper-cased and
// lose their spaces and dots; the tested value loses spaces and a fixed set of
// punctuation and currency signs and is upper-cased too, so 'Post-Date:'
// matches the item "POST DATE".
#pragma once

#include <QString>
#include <QStringList>

class TMatchHelper {
public:
  TMatchHelper() = delete;

  // True when the value matches an item of the keyword list `matches` (plus
  // `extraValue` as one more item when it is not empty).
  //  - hasToBeExact: the normalised value must equal an item;
  //  - otherwise an item must occur inside the normalised value, and with
  //    hasToStartWith the value must begin with it.
  // An empty item never fits in the contains modes.
  static bool Match(const QString &value, const QString &matches, bool hasToBeExact = false,
                    bool hasToStartWith = false, const QString &extraValue = QString());

  // Index (from 0) of the first entry of `list` that matches `matches` as
  // `Match` does, or -1. Entries are upper-cased before testing; an entry
  // ending in "#n" (n an integer) is matched without that suffix.
  //  - excludeList (may be null): entries already taken, compared ignoring
  //    case, are skipped; the matched entry (upper-cased, with any "#n"
  //    suffix) is added to it unless `dry` is true;
  //  - negativeMatch: a keyword list; entries containing one of its items
  //    (at the start only, with negativeMatchStart) are skipped;
  //  - additionalMatch: when not empty, only entries containing this text
  //    (compared as given) are considered.
  static int MatchList(const QStringList &list, const QString &matches, bool hasToBeExact = false,
                       bool hasToStartWith = false, const QString &extraValue = QString(),
                       QStringList *excludeList = nullptr, const QString &negativeMatch = QString(),
                       bool negativeMatchStart = false, const QString &additionalMatch = QString(),
                       bool dry = false);

  // The value as `Match` compares it: the ignored punctuation removed, the
  // "payment s" rewrite applied, spaces removed, fully upper-cased.
  static QString NormalizeValue(const QString &value);

  // The items of a keyword list as `Match` compares them: upper-cased, without
  // spaces and dots, unquoted. Each distinct list string is parsed once and
  // kept for later calls (the cache is per thread).
  static QStringList ParseItems(const QString &matches);
};
