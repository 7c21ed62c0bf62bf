// Month-name lookups shared by the date parser. The operations themselves are
// class-level operations of TDateHelper (MonthToEnglish, LocateMonth, HasMonth,
// MonthMatch); this header adds the word list they match against and the
// quick exact test the parser uses for every cell.
#pragma once

#include "recognition/DateHelper.h"

#include <QString>

// The English month words as a keyword list: "JAN".."DEC" and the full names,
// "MAY" once (23 words).
const QString &MonthWordList();

// Whether s, translated to English and normalised as keyword matching does,
// is exactly one of the month words: TDateHelper::MonthMatch(s, true, true, "").
// Answers are remembered for recent texts, since statements repeat them.
bool IsMonthWord(const QString &s);

// Replaces, in an upper-cased text, every whole word that is a month name,
// genitive or abbreviation of a language the reader knows ("FÉVR.", "МАЯ",
// "OKT.", "DIC") by the English abbreviation ("FEB", "MAY", "OCT", "DEC"); a
// dot closing such a word goes with it. English words are left as they are.
void MonthWordsToEnglish(QString &t);
