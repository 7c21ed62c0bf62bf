// Where the main window opens: the stored rectangle, moved and shrunk so that
// it lies on a screen that exists now.
#pragma once

#include <QList>
#include <QRect>

// The screen that shares the largest area with wanted (the first screen when
// none does) decides; the size is cut to that screen and the rectangle moved
// inside it. A rectangle without width or height, or no screen, gives an
// invalid rectangle: the window keeps its designed place.
QRect ClampWindowRect(const QRect &wanted, const QList<QRect> &screens);
