#include "infra/Parallel.h"

#include "infra/ConversionParts.h"

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

namespace {
int gWorkerThreads = 0;
} // namespace

int WorkerThreads() {
  if (gWorkerThreads > 0)
    return gWorkerThreads;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min(cores, 64u));
}

void SetWorkerThreads(int threads) {
  gWorkerThreads = std::max(0, threads);
}

void ForEachChunk(qsizetype count, qsizetype minChunk,
                  const std::function<void(qsizetype begin, qsizetype end)> &work) {
  if (count <= 0)
    return;
  const qsizetype most = std::max<qsizetype>(1, count / std::max<qsizetype>(1, minChunk));
  const qsizetype chunks = std::min<qsizetype>(WorkerThreads(), most);
  if (chunks <= 1) {
    work(0, count);
    return;
  }
  const qsizetype size = (count + chunks - 1) / chunks;
  // The workers convert for the caller's context: they see the parts bound
  // to the calling thread.
  const TConversionParts parts = BoundParts();
  const auto bound = [&work, parts](qsizetype begin, qsizetype end) {
    const TPartsBinding binding(parts);
    work(begin, end);
  };
  std::vector<std::future<void>> others;
  others.reserve(static_cast<size_t>(chunks - 1));
  for (qsizetype begin = size; begin < count; begin += size)
    others.push_back(std::async(std::launch::async, bound, begin, std::min(count, begin + size)));
  // The calling thread's own share; the futures are waited for even when it
  // throws, so that no task outlives the call.
  std::exception_ptr failure;
  try {
    work(0, std::min(count, size));
  } catch (...) {
    failure = std::current_exception();
  }
  for (std::future<void> &f : others) {
    try {
      f.get();
    } catch (...) {
      if (!failure)
        failure = std::current_exception();
    }
  }
  if (failure)
    std::rethrow_exception(failure);
}
