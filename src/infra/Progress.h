// Progress and cancel for long work. The work calls Tick in its loops; the
// installed hook (the window's progress dialog) is called at most every
// 50 ms and may cancel. Without a hook, Tick costs a counter increment.
#pragma once

#include <QtGlobal>

#include <functional>

class TProgress {
public:
  // The hook gets the done part of the current step in percent and returns
  // false to cancel.
  using THook = std::function<bool(int percent)>;

  // Installs the hook for the lifetime of this object (one at a time).
  explicit TProgress(THook hook);
  ~TProgress();
  TProgress(const TProgress &) = delete;
  TProgress &operator=(const TProgress &) = delete;

  // Called by the work with how far it is; false once cancelled.
  static bool Tick(qint64 done, qint64 total) {
    if (!FCurrent)
      return true;
    if (++FCurrent->FCalls < kCallsBetweenChecks)
      return !FCurrent->FCanceled;
    return FCurrent->Check(done, total);
  }
  // The same for work that calls seldom (once per block of a file): every
  // call asks the clock.
  static bool Step(qint64 done, qint64 total) { return !FCurrent || FCurrent->Check(done, total); }
  // True when the running work was cancelled.
  static bool Canceled() { return FCurrent && FCurrent->FCanceled; }
  // Cancels the work: its next Tick returns false (a Cancel button can call
  // this at once instead of waiting for the next hook call).
  void Cancel() { FCanceled = true; }
  // Cancels the running work at once (closing the window, which does not
  // hold the progress object); nothing without running work.
  static void CancelCurrent() {
    if (FCurrent)
      FCurrent->FCanceled = true;
  }
  // The longest time between two hook calls so far, in milliseconds.
  qint64 LongestGap() const { return FLongestGap; }

private:
  static constexpr int kCallsBetweenChecks = 256;
  static TProgress *FCurrent;
  THook FHook;
  int FCalls = 0;
  bool FCanceled = false;
  qint64 FLastCall = 0;
  qint64 FLongestGap = 0;
  TProgress *FPrevious = nullptr;
  bool Check(qint64 done, qint64 total);
};
