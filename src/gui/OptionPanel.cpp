/*
 * Keeps a scrolling panel as wide as its content and gives the option panels their helpers for
 * labels, validators and combo boxes.
 */
#include "gui/OptionPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QRegularExpressionValidator>
#include <QScrollBar>

TOptionPanel::TOptionPanel(QWidget *parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// Room for the vertical scroll bar is counted even while it is hidden; with the horizontal bar
// switched off, content cut off at the side could not be reached.
QSize TOptionPanel::minimumSizeHint() const {
  const int w = widget() ? widget()->minimumSizeHint().width() : 0;
  return QSize(w + verticalScrollBar()->sizeHint().width() + 2 * frameWidth(),
               QScrollArea::minimumSizeHint().height());
}

QSize TOptionPanel::sizeHint() const {
  return QSize(minimumSizeHint().width(), QScrollArea::sizeHint().height());
}

bool TOptionPanel::eventFilter(QObject *o, QEvent *e) {
  // A changed caption makes the content ask for a new layout; without updateGeometry the layout
  // around the panel would keep the old width.
  if (o == widget() && e->type() == QEvent::LayoutRequest)
    updateGeometry();
  return QScrollArea::eventFilter(o, e);
}

void TOptionPanel::SetContent(QWidget *inner) {
  setWidget(inner);
  inner->installEventFilter(this);
}

void TClickLabel::mousePressEvent(QMouseEvent *event) {
  if (auto *box = qobject_cast<QCheckBox *>(buddy()); box && box->isEnabled()) {
    box->toggle();
    box->setFocus(Qt::MouseFocusReason);
  }
  QLabel::mousePressEvent(event);
}

QRegularExpressionValidator *DigitsValidator(QObject *parent) {
  return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), parent);
}

void SelectText(QComboBox *box, const QString &text, int fallback) {
  const int i = box->findText(text);
  box->setCurrentIndex(i >= 0 ? i : fallback);
}

void SelectData(QComboBox *box, const QString &data, int fallback) {
  const int i = box->findData(data);
  box->setCurrentIndex(i >= 0 ? i : fallback);
}

QStringList ComboItems(const QComboBox *box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i)
    items.append(box->itemText(i));
  return items;
}

void SetComboItems(QComboBox *box, const QStringList &items) {
  const QString text = box->currentText();
  box->clear();
  box->addItems(items);
  // Filling an emptied box selects its first entry and shows it in the edit field, so the
  // selection is dropped before the old text is put back.
  box->setCurrentIndex(-1);
  box->setEditText(text);
}
