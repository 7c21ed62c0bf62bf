/*
 * Finds the help sentence for a setting's name by walking a fixed table from top to bottom, then
 * swaps the row's English text for the current language's where that exists. GetHint and the row
 * accessors read the same constant table, so what the accessors list is what GetHint matches
 * against. Translations are fetched from the translator again on each call and nothing is cached
 * here, so no call depends on an earlier one. English is the fallback wherever a translation is
 * absent or empty.
 */
#include "import/HintHelper.h"

#include "infra/Translator.h"
#include "recognition/MatchHelper.h"

#include <QStringList>

#include <iterator>

namespace {

struct THintRow {
  // Keep keys to plain ASCII: GetHint reads them as Latin-1 and RowKeys as UTF-8, and the two
  // agree only there.
  const char *Keys; // keyword list as TMatchHelper reads it
  const char *Text; // built-in English text
  // Must fit 16 bits, because SectionText compares it with a quint16; a larger number would never
  // match and the text would stay English.
  int LanguageKey;  // entry of the main window's section, 0 when not translatable
};

// Tested in order; the first row whose key occurs in the name wins.
const THintRow kHintRows[] = {
    {"\"AmountSign\"",
     "Use Change +/- to reverse the amount signs of the selected rows (Ctrl+A selects the whole "
     "file). Useful for credit card files with positive amounts for expenses.",
     10439},
    {"\"AccountType\"",
     "Account Type is important as the account type from your file is used to show you existing "
     "accounts",
     10440},
    {"\"AccountNumber\",\"Account#\"",
     "Account ID(#,number) is important for multiple accounts. Use different number for "
     "different accounts.",
     10441},
    {"\"AccountName\"",
     "Account Name on the QIF file must match the account name in the accounting software. Check "
     "the tutorial for all details.",
     10442},
    {"\"Balance\"",
     "Balance is not important as you are importing transactions, but you can set it if your "
     "software uses it.",
     10443},
    {"\"BankID\"", "Bank ID can be any number, unless you specifically want to set it.", 10444},
    {"\"BranchID\"",
     "Branch ID is optional in most cases, and you can set it if needed by your accounting "
     "software.",
     10445},
    {"\"Currency\"",
     "Currency should be USD even for non-USD accounts for the US edition of QuickBooks. For the "
     "Canadian and UK editions, the currency is not important.",
     10446},
    {"\"Cleared\"",
     "To set imported transactions as cleared, use the \"Mark transactions as cleared\" "
     "checkbox.",
     10447},
    {"\"DateFormat\"",
     "Check with your accounting software for the expected format; in many cases it has to be the "
     "format of the system where you import data, except for Quicken and QuickBooks.",
     10450},
    {"\"DeterministicReference\"",
     "Unless assigned from your file, references are generated to be unique to guarantee import. "
     "When files overlap, try to set the \"Generate the reference from date, amount, payee, "
     "check\".",
     10451},
    {"\"DetectCreditCard\"",
     "Some credit card files have expenses as positive amounts. For some cases this can be "
     "detected and reversed. Use \"Change +/-\" to make expenses negative.",
     10452},
    {"\"Duplicate\"",
     "When payee or memo is missing, fill payee or memo from each other. This helps as different "
     "software may show only payee or memo during import.",
     10453},
    {"\"Encoding\"",
     "For non-Latin characters, use Encoding to read or save the file in expected codepage.",
     10454},
    {"\"FieldSeparator\"",
     "CSV files separate fields with comma, semicolon or tab. If the converter does not detect "
     "it correctly, set it manually.",
     10455},
    {"\"INTUBID\"",
     "INTU.BID defines bank label shown during import. Keep default value if your bank is not "
     "listed.",
     10456},
    {"\"LimitMemo\"",
     "Some software does not import long memos, for example, Quicken limits memo to 63 "
     "characters.",
     10457},
    {"\"NoBodyDetection\"",
     "Some CSV files have additional info that is skipped. If actual transactions are skipped "
     "set \"Parse as is\" checkbox.",
     10458},
    {"\"OpenAfter\"",
     "Set \"Open After Save\" to open application handling converted files to start import "
     "right after the conversion.",
     10459},
    {"\"PDFLIBRARY\"",
     "Try a different library if your PDF file is not parsed correctly by selected library.", 0},
    {"\"EMPTYNAME\"",
     "QBO/QFX/OFX files require name to be present for transactions. Quickbooks, Quicken and "
     "other software may not import created file if name is not present. Leave unchecked unless "
     "you know it is what you want.",
     0},
    {"\"CREDITCARDSWITCH\"",
     "Expenses must be negative and payments to the account must be positive. Your credit card "
     "file may have expenses positive.",
     0},
    {"\"Target\"",
     "Accounting software has different expectations for the same format. Choose correct "
     "application before converting.",
     10460},
};

// Stands outside the table, so RowCount and the row accessors do not cover it.
constexpr int kGeneralTextKey = 10461;
constexpr const char *kGeneralText =
    "Hover your mouse over things that are not clear. Visit Help page to see a brief "
    "introduction about how the process works";

// The current language's text of one entry of the main window's section;
// english when the language has none.
QString SectionText(const QStringList &lines, int key, const QString &english) {
  // A linear search; k and text start afresh for each line, so nothing carries over from the line
  // before.
  for (const QString &line : lines) {
    quint16 k = 0;
    QString text;
    ParseLanguageEntry(line, k, text);
    // An entry with the right number but no text is passed over and the search goes on, so the
    // first non-empty one wins.
    if (k == key && !text.isEmpty())
      return text;
  }
  return english;
}

// Guards the accessors below against reading outside the array: with 23 rows, 22 passes while 23
// and -1 do not.
bool ValidRow(int row) {
  return row >= 0 && row < static_cast<int>(std::size(kHintRows));
}

} // namespace

// Fills only Hint; ButtonURL stays empty. An empty name or one without a matching row gives an
// empty Hint, and the caller then has to ask for GeneralText itself.
THintPackage THintHelper::GetHint(const QString &s, const QString &product) {
  Q_UNUSED(product);
  THintPackage package;
  if (s.isEmpty())
    return package;
  // Order matters when a name holds several keys: "BalanceCurrency" contains both "Balance" and
  // "Currency" and gets the Balance text, whose row comes first. Put a more specific key above a
  // shorter one that it contains.
  for (const THintRow &row : kHintRows) {
    if (!TMatchHelper::Match(s, QLatin1String(row.Keys)))
      continue;
    const QString english = QString::fromUtf8(row.Text);
    // Untranslatable rows bypass SectionText, where k starts at 0 and a line giving a text but no
    // number would match key 0.
    if (row.LanguageKey == 0)
      package.Hint = english;
    else
      package.Hint = SectionText(Translator().GetTranslateStrings(QStringLiteral("TfmMain")),
                                 row.LanguageKey, english);
    break;
  }
  return package;
}

// Uses the same section and the same fallback as the table rows, but with its own key.
QString THintHelper::GeneralText() {
  return SectionText(Translator().GetTranslateStrings(QStringLiteral("TfmMain")), kGeneralTextKey,
                     QString::fromUtf8(kGeneralText));
}

int THintHelper::RowCount() {
  return static_cast<int>(std::size(kHintRows));
}

// A row out of range gives a null string, so callers may probe without checking RowCount first.
QString THintHelper::RowKeys(int row) {
  return ValidRow(row) ? QString::fromUtf8(kHintRows[row].Keys) : QString();
}

QString THintHelper::RowText(int row) {
  return ValidRow(row) ? QString::fromUtf8(kHintRows[row].Text) : QString();
}

// 0 is returned both for an untranslatable row and for one out of range; compare with RowCount to
// tell them apart.
int THintHelper::RowLanguageKey(int row) {
  return ValidRow(row) ? kHintRows[row].LanguageKey : 0;
}
