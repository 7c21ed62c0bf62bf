// Drop-down boxes whose closed text stays readable in every language.
#pragma once

#include <QComboBox>

// A box that shortens a long entry with an ellipsis where the box would cut
// it (the start, a code or a column name, always shows; the open list names
// the whole entry).
class TElidedComboBox : public QComboBox {
  Q_OBJECT

public:
  using QComboBox::QComboBox;

protected:
  void paintEvent(QPaintEvent *event) override;
};

// A box at least as wide as its longest entry in the window's language: the
// minimum follows the entries when a language switch renames them (a plain
// box keeps the minimum of its first texts).
class TContentsComboBox : public QComboBox {
  Q_OBJECT

public:
  using QComboBox::QComboBox;
  QSize minimumSizeHint() const override { return sizeHint(); }
};
