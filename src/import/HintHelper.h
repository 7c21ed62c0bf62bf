// Guidance texts for the main window's help line and tooltips: the name of
// the setting or control under the pointer becomes an explanatory sentence.
#pragma once

#include <QString>

struct THintPackage {
  QString Hint;      // the sentence to show; empty when no row fits
  QString ButtonURL; // address for the help button (empty: the button stays hidden)
};

class THintHelper {
public:
  THintHelper() = delete;

  // The text of the first table row one of whose keys occurs in s (keyword
  // containment, blind to case, spaces and punctuation). Rows with a
  // language-file number take the current language's text of the main
  // window's section. product is the application's name and is not used.
  static THintPackage GetHint(const QString &s, const QString &product = QString());
  // The sentence shown when GetHint finds nothing.
  static QString GeneralText();
  // The number of table rows and one row's keys (a keyword list), English
  // text and language-file number (0 when the row is not translatable).
  static int RowCount();
  static QString RowKeys(int row);
  static QString RowText(int row);
  static int RowLanguageKey(int row);
};
