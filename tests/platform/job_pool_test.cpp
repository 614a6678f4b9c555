// The job pool: every job of a batch runs once and is done when Run returns, however many
// threads share it, and a batch asked for from inside a job or beside another runs too.

#include "platform/job_pool.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace parklot {
namespace {

TEST(JobPool, EveryJobRunsOnceAndIsDoneWhenRunReturns) {
  for (const unsigned threads : {1u, 2u, 4u, 8u}) {
    JobPool pool(threads);
    EXPECT_EQ(pool.threads(), threads);
    // Many small batches back to back: a worker late for one batch must not run the next
    // batch's jobs with the last batch's job.
    for (const std::size_t count : {0u, 1u, 2u, 3u, 7u, 64u, 1000u}) {
      for (int round = 0; round < 50; ++round) {
        std::vector<int> runs(count, 0);
        std::vector<std::size_t> written(count, 0);
        pool.Run(count, [&](std::size_t i) {
          ++runs[i];
          written[i] = i * 3 + static_cast<std::size_t>(round);
        });
        for (std::size_t i = 0; i < count; ++i) {
          ASSERT_EQ(runs[i], 1) << threads << " threads, job " << i << " of " << count;
          ASSERT_EQ(written[i], i * 3 + static_cast<std::size_t>(round));
        }
      }
    }
  }
}

TEST(JobPool, BatchesAfterTheWorkersFellAsleepAreSharedStill) {
  // Workers watch for a few milliseconds, then sleep: a batch that comes after must wake
  // them, and one that comes just as they lie down must not be left to the caller for ever.
  JobPool pool(4);
  for (const int pause_ms : {0, 1, 3, 4, 12}) {
    for (int round = 0; round < 4; ++round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
      // Job 0 waits for a job done on another thread: a batch nobody else joins would hold it
      // to the end of its patience.
      std::atomic<std::thread::id> holder{};
      std::atomic<bool> shared{false};
      bool waited_out = false;
      pool.Run(8, [&](std::size_t i) {
        if (i == 0) {
          holder.store(std::this_thread::get_id());
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
          while (!shared.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
          waited_out = !shared.load();
          return;
        }
        std::thread::id held;
        while ((held = holder.load()) == std::thread::id{}) std::this_thread::yield();
        if (held != std::this_thread::get_id()) shared.store(true);
      });
      EXPECT_FALSE(waited_out) << "after " << pause_ms << " ms, round " << round << ": the caller worked alone";
    }
  }
}

TEST(JobPool, ABatchFromInsideAJobRunsOnThatJobsThread) {
  JobPool pool(4);
  std::vector<std::vector<int>> inner(6, std::vector<int>(5, 0));
  pool.Run(inner.size(), [&](std::size_t i) {
    const std::thread::id outer = std::this_thread::get_id();
    pool.Run(inner[i].size(), [&](std::size_t j) {
      EXPECT_EQ(std::this_thread::get_id(), outer);
      inner[i][j] = static_cast<int>(i * 10 + j);
    });
  });
  for (std::size_t i = 0; i < inner.size(); ++i) {
    for (std::size_t j = 0; j < inner[i].size(); ++j) EXPECT_EQ(inner[i][j], static_cast<int>(i * 10 + j));
  }
}

TEST(JobPool, TwoCallersAtOnceBothGetEveryJobDone) {
  JobPool pool(3);
  std::atomic<long> sums[2] = {0, 0};
  std::thread other([&] {
    for (int round = 0; round < 200; ++round) pool.Run(100, [&](std::size_t i) { sums[1] += static_cast<long>(i); });
  });
  for (int round = 0; round < 200; ++round) pool.Run(100, [&](std::size_t i) { sums[0] += static_cast<long>(i); });
  other.join();
  EXPECT_EQ(sums[0].load(), 200L * 4950);
  EXPECT_EQ(sums[1].load(), 200L * 4950);
}

TEST(JobPool, AForkedChildRunsItsBatchesItselfAndLetsThePoolGo) {
  auto pool = std::make_unique<JobPool>(4);
  pool->Run(8, [](std::size_t) {});  // the workers are up and have worked
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child has none of the workers: it must neither wait for them nor join them.
    std::vector<int> runs(100, 0);
    pool->Run(runs.size(), [&](std::size_t i) { ++runs[i]; });
    pool.reset();
    for (const int r : runs) {
      if (r != 1) _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  pool->Run(8, [](std::size_t) {});  // and the parent's pool works on
}

TEST(JobPool, TheSharedPoolCanBeStoodInFor) {
  JobPool& shared = JobPool::Shared();
  EXPECT_GE(shared.threads(), 1u);
  EXPECT_LE(shared.threads(), 64u);
  JobPool alone(1);
  {
    const SharedJobPoolOverride use(alone);
    EXPECT_EQ(&JobPool::Shared(), &alone);
  }
  EXPECT_EQ(&JobPool::Shared(), &shared);
}

}  // namespace
}  // namespace parklot
