// Keyboard mnemonics for captions in any language: each caption of one
// scope (a menu, the menu bar, the controls of a window) gets "&" before its
// first letter or digit that no earlier caption of the scope uses.
#pragma once

#include <QString>
#include <QStringList>

// Existing "&" characters are doubled so that they show as text. A caption
// without a free letter gets no mnemonic.
QStringList AssignMnemonics(const QStringList &captions);
// The caption without its mnemonic marker ("&&" becomes "&").
QString StripMnemonic(const QString &caption);
