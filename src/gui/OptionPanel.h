// What the option panels of the main window share: the scrolling panel they
// are, the way they hand their captions to the window (which translates them
// and gives them their mnemonics) and small helpers for their boxes.
#pragma once

#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QObject;
class QRegularExpressionValidator;

// Mnemonic scopes: captions of one scope never share a letter.
enum : int {
  kNoMnemonic = 0,
  kScopeMenuBar = 1,
  kScopeFileMenu = 2,
  kScopeLanguageMenu = 3,
  kScopeHelpMenu = 4,
  kScopeWindow = 5,
};

// The window's side of a panel's captions. Add registers a caption: its
// number in the language file, its built-in text, its mnemonic scope and how
// it reaches the control (called again after every switch of language).
// Text answers the current text of a number (for messages and hints).
struct TCaptionSink {
  std::function<void(int key, const QString &english, int scope,
                     std::function<void(const QString &)> apply)>
      Add;
  std::function<QString(int key, const QString &english)> Text;
};

// A scrolling option panel: as wide as its content needs, so that only the
// vertical scroll bar is ever shown, and as high as the window allows.
class TOptionPanel : public QScrollArea {
  Q_OBJECT

public:
  explicit TOptionPanel(QWidget *parent = nullptr);
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

protected:
  // The content's size changes with every translation.
  bool eventFilter(QObject *o, QEvent *e) override;
  // Makes inner the panel's scrolled content.
  void SetContent(QWidget *inner);
};

// A label that toggles its buddy check box when clicked, for captions that
// need to wrap.
class TClickLabel : public QLabel {
  Q_OBJECT

public:
  using QLabel::QLabel;

protected:
  void mousePressEvent(QMouseEvent *event) override;
};

// A validator that lets only digits be typed.
QRegularExpressionValidator *DigitsValidator(QObject *parent);
// Selects the item with that text (or data); fallback when none has it.
void SelectText(QComboBox *box, const QString &text, int fallback = 0);
void SelectData(QComboBox *box, const QString &data, int fallback = 0);
// The texts of a box's drop-down entries.
QStringList ComboItems(const QComboBox *box);
// Replaces the drop-down entries of an editable box, keeping its text.
void SetComboItems(QComboBox *box, const QStringList &items);
