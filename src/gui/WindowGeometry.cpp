/*
 * Picks a screen by overlap, then shrinks before moving, because std::clamp needs a lower bound
 * not above the upper.
 */
#include "gui/WindowGeometry.h"

#include <algorithm>

QRect ClampWindowRect(const QRect &wanted, const QList<QRect> &screens) {
  if (wanted.width() <= 0 || wanted.height() <= 0 || screens.isEmpty())
    return QRect();
  QRect screen = screens.first();
  long long best = 0;
  for (const QRect &s : screens) {
    const QRect common = s.intersected(wanted);
    const long long area = common.isEmpty() ? 0 : 1LL * common.width() * common.height();
    // Strictly greater, so the earlier screen wins a tie.
    if (area > best) {
      best = area;
      screen = s;
    }
  }
  QRect r(wanted.topLeft(), QSize(std::min(wanted.width(), screen.width()),
                                  std::min(wanted.height(), screen.height())));
  // right() is left + width - 1, hence the + 1: screen 0 to 1919, width 800, left at most 1120.
  r.moveLeft(std::clamp(r.left(), screen.left(), screen.right() - r.width() + 1));
  r.moveTop(std::clamp(r.top(), screen.top(), screen.bottom() - r.height() + 1));
  return r;
}
