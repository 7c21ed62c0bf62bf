/*
 * Paints the closed box in two steps, frame then label, shortening the text to the width of the
 * edit field.
 */
#include "gui/ComboBoxes.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

void TElidedComboBox::paintEvent(QPaintEvent *) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // Changes the style option's copy; the entry itself stays whole.
  option.currentText =
      option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, field.width());
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
