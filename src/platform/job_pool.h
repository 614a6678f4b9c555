#pragma once
// Threads that share out a batch of independent jobs. The caller works on the batch too, and
// Run returns only once every job is done, so what the jobs wrote is the caller's to read at
// once. Which thread runs a job is left to chance: a job must give the same answer on any
// thread, write only what no other job of its batch reads or writes, and not throw.

#include "platform/function_ref.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace parklot {

class JobPool {
 public:
  // `threads` counts the caller: 1 runs every job on the calling thread, in order.
  explicit JobPool(unsigned threads);
  ~JobPool();
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;

  // The threads that work on a batch, the caller's included.
  unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }
  // Runs job(0) .. job(count - 1). Called from inside a job, while another thread's batch
  // runs, or in a child forked from the process that made the pool (which has none of its
  // threads), it runs them on the calling thread.
  void Run(std::size_t count, FunctionRef<void(std::size_t)> job);

  // The pool the game's systems share: one thread per core, at most kMostThreads, or as many
  // as PARKLOT_JOBS names (1: none but the caller's).
  static constexpr unsigned kMostThreads = 8;
  static JobPool& Shared();
  // Whether the calling thread is running a job of some pool's batch, the caller's share of
  // one included: what keeps scratch state for one thread keeps a copy per thread there.
  static bool InJob();

 private:
  void Work();
  void TakeJobs(const FunctionRef<void(std::size_t)>& job, std::size_t count);

  std::vector<std::thread> workers_;
  const int owner_ = 0;  // the process the workers run in
  // Batches come in bursts a few microseconds apart, and waking a sleeping thread costs more
  // than that: a worker watches `published_` for a while before it sleeps, and the caller
  // wakes one sleeper, if there is any, which wakes the next.
  std::atomic<std::uint64_t> published_{0};
  std::mutex mutex_;  // held only to sleep on `*wake_` and to wake a sleeper
  // On the heap, so a forked child can let it go: destroying it there would wait for ever on
  // the parent's sleepers.
  std::unique_ptr<std::condition_variable> wake_ = std::make_unique<std::condition_variable>();
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};  // a batch is out; a second caller runs its own
  // The batch out, set before it is published and let go (null) before Run returns. Workers
  // join and leave it without a lock: `joined_` counts those that may hold it.
  std::atomic<const FunctionRef<void(std::size_t)>*> job_{nullptr};
  std::size_t count_ = 0;
  std::atomic<unsigned> joined_{0};
  std::atomic<unsigned> sleepers_{0};  // workers asleep on `*wake_`, or about to be
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> finished_{0};  // jobs of this batch done
};

// Makes JobPool::Shared() answer with `pool` while it lives: tests compare one thread with many.
class SharedJobPoolOverride {
 public:
  explicit SharedJobPoolOverride(JobPool& pool);
  ~SharedJobPoolOverride();
  SharedJobPoolOverride(const SharedJobPoolOverride&) = delete;
  SharedJobPoolOverride& operator=(const SharedJobPoolOverride&) = delete;

 private:
  JobPool* previous_;
};

}  // namespace parklot
