// Work spread over the processor's cores with the standard library's threads:
// a range of independent items is cut into contiguous chunks, the calling
// thread takes the first chunk and one std::async task takes each other one;
// all are finished when the call returns. Worker code must touch only its own
// items and read nothing that another thread changes meanwhile.
#pragma once

#include <QtGlobal>

#include <functional>

// Threads used for per-item work: the processor count by default, or what
// SetWorkerThreads chose (1 runs everything on the calling thread). Set
// before work starts, never while it runs.
int WorkerThreads();
// 0 goes back to the processor count.
void SetWorkerThreads(int threads);

// Calls work(begin, end) for contiguous chunks covering [0, count), at most
// WorkerThreads() of them and none shorter than minChunk (one chunk when
// count is small), and waits for all of them. The chunk that begins at 0 runs
// on the calling thread (it alone may report progress). Results must not
// depend on how the range was cut.
void ForEachChunk(qsizetype count, qsizetype minChunk,
                  const std::function<void(qsizetype begin, qsizetype end)> &work);
