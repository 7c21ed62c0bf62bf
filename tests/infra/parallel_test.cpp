/*
 * Checks how ForEachChunk splits an index range over worker threads and how an exception in a
 * chunk gets back to the caller. The parameterised test counts visits per index and chunks per
 * run, while the second test makes one chunk throw. Both set the worker count first and put it
 * back to 0 at the end.
 */
#include "infra/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

struct TChunkCase {
  qsizetype count;
  qsizetype minChunk;
  int threads;
  int expectedChunks;
};

class ForEachChunkTest : public ::testing::TestWithParam<TChunkCase> {
protected:
  void TearDown() override { SetWorkerThreads(0); }
};

// Every index is visited exactly once, in chunks no more than the threads and
// no shorter than the smallest chunk allows; the chunk at 0 runs on the
// calling thread.
TEST_P(ForEachChunkTest, CoversTheRangeOnce) {
  const TChunkCase &c = GetParam();
  SetWorkerThreads(c.threads);
  // Each index has its own atomic counter starting at 0, because chunks may run at the same time
  // and an overlap must show up as a 2.
  std::vector<std::atomic<int>> visits(static_cast<size_t>(c.count));
  std::atomic<int> chunks{0};
  std::atomic<bool> firstOnCaller{false};
  const auto caller = std::this_thread::get_id();
  ForEachChunk(c.count, c.minChunk, [&](qsizetype begin, qsizetype end) {
    ++chunks;
    if (begin == 0)
      firstOnCaller = std::this_thread::get_id() == caller;
    for (qsizetype i = begin; i < end; ++i)
      ++visits[static_cast<size_t>(i)];
  });
  for (qsizetype i = 0; i < c.count; ++i)
    ASSERT_EQ(visits[static_cast<size_t>(i)], 1) << i;
  EXPECT_EQ(chunks, c.expectedChunks);
  EXPECT_EQ(firstOnCaller.load(), c.count > 0);
}

// With 30 items and a smallest chunk of 10, eight threads still give 30 / 10 = 3 chunks.
INSTANTIATE_TEST_SUITE_P(Cases, ForEachChunkTest,
                         ::testing::Values(TChunkCase{0, 10, 4, 0}, TChunkCase{5, 10, 4, 1},
                                           TChunkCase{100, 10, 1, 1}, TChunkCase{100, 10, 4, 4},
                                           TChunkCase{101, 10, 4, 4}, TChunkCase{30, 10, 8, 3},
                                           TChunkCase{7, 1, 3, 3}));

TEST(ForEachChunkFailureTest, AWorkerFailureReachesTheCallerAfterAllChunksEnd) {
  SetWorkerThreads(4);
  std::atomic<int> finished{0};
  // One of the four chunks begins between 1 and 199 and throws, which leaves three to be counted.
  EXPECT_THROW(ForEachChunk(400, 10,
                            [&](qsizetype begin, qsizetype) {
                              if (begin > 0 && begin < 200)
                                throw std::runtime_error("chunk failed");
                              ++finished;
                            }),
               std::runtime_error);
  EXPECT_EQ(finished, 3);
  SetWorkerThreads(0);
}

} // namespace
