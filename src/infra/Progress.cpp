/*
 * Keeps progress objects in a chain through FPrevious, the newest being current, and limits by
 * clock time how often Check runs the hook.
 */
#include "infra/Progress.h"

#include <QDateTime>

#include <algorithm>

TProgress *TProgress::FCurrent = nullptr;

namespace {

constexpr qint64 kHookIntervalMs = 50;

qint64 NowMs() {
  return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

TProgress::TProgress(THook hook) : FHook(std::move(hook)), FLastCall(NowMs()), FPrevious(FCurrent) {
  FCurrent = this;
}

TProgress::~TProgress() {
  FCurrent = FPrevious;
}

bool TProgress::Check(qint64 done, qint64 total) {
  FCalls = 0;
  if (FCanceled)
    return false;
  const qint64 now = NowMs();
  if (now - FLastCall < kHookIntervalMs)
    return true;
  FLongestGap = std::max(FLongestGap, now - FLastCall);
  const int percent =
      total > 0 ? static_cast<int>(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0;
  if (FHook && !FHook(percent))
    FCanceled = true;
  // Read again after the hook returns, so time spent inside it counts neither toward the interval
  // nor toward FLongestGap.
  FLastCall = NowMs();
  return !FCanceled;
}
