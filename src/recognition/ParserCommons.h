// Description clean-up shared by the import and the main window: turning a
// noisy bank memo into a payee, stripping bank boilerplate, applying the
// user's rename rules and finding a check number inside a text.
//
// These are free routines without instances. The keyword lists they use are
// built on first use and shared by every later call; nothing else persists.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Removes the bank's own boilerplate ("Direct Debit to", "BILL PAYMENT TO",
// ...), every "^", turns "#" into a space, and drops a date that opens or
// closes the text ('03/12/2020 NETFLIX' gives 'NETFLIX').
QString RemoveBankPhrases(const QString &text);

// Derives a payee from a memo when the statement has no payee column:
// 'POS PURCHASE 03/12 10:30A WALMART #1234 SPRINGFIELD' gives
// 'WALMART SPRINGFIELD'. Never returns an empty text for a non-empty memo.
QString PayeeFromMemo(const QString &memo);

// A rename rule is a line "name=value". Its name may hold any text: "=" and
// "\" in a name are written "\=" and "\\"; any other "\" stands for itself,
// as in lines stored before names were escaped. The value is the rest of the
// line as it is.
// The index of the "=" that ends the name, -1 when there is none.
qsizetype MappingRuleSeparator(QStringView line);
// The name of a rule line, unescaped (the whole line when it has no "=").
QString MappingRuleName(QStringView line);
// The name as a rule line writes it.
QString EscapeMappingRuleName(const QString &name);

// Applies the first fitting rename rule of `rules` (lines "name=value"; a name
// may begin and/or end with "*") to `text`; no fitting rule gives
// `defaultValue`. With `wholeValue` a plain rule replaces the whole value,
// otherwise only the matched part of `text`.
QString ApplyMappingRule(const QString &text, const QStringList &rules, const QString &defaultValue,
                         bool wholeValue);
// The rules read once for many texts: each name upper-cased and trimmed, its
// wildcards noted; lines without a name or value are left out.
struct TCompiledMappingRule {
  QString Key; // without its wildcards; empty fits every text
  QString Value;
  bool Leading = false;  // the name began with "*"
  bool Trailing = false; // the name ended with "*"
};
using TCompiledMappingRules = std::vector<TCompiledMappingRule>;
TCompiledMappingRules CompileMappingRules(const QStringList &rules);
// ApplyMappingRule with rules compiled beforehand: the same answers.
QString ApplyMappingRule(const QString &text, const TCompiledMappingRules &rules,
                         const QString &defaultValue, bool wholeValue);

// The number written after the first check word ("CHECK", "CHEQUE", "CHQ",
// "CHK") that is followed by a non-zero 32-bit integer, or "" when none is.
QString ExtractCheckNumber(const QString &text);
