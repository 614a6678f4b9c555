#include "platform/job_pool.h"

#include "platform/log.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include <unistd.h>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace parklot {
namespace {

// Set on a thread while it runs a job, so a job that asks for a batch of its own runs it
// itself rather than wait on threads that wait on it.
thread_local bool t_in_job = false;

JobPool* g_override = nullptr;

// How long an idle worker watches for the next batch before it sleeps. Waking a sleeper
// costs the caller a system call and the batch tens of microseconds, as long as a batch of
// drives takes to trace, and batches come in bursts: a worker spins on the spot for a few
// microseconds, then watches on for some milliseconds, yielding its core to any other
// thread that wants it.
constexpr int kWatchSpins = 200;
constexpr auto kWatchFor = std::chrono::milliseconds(3);

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// The cores this process may run on: a machine's count overstates them under taskset or
// in a container held to a few.
unsigned Cores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

unsigned SharedThreads() {
  const unsigned cores = Cores();
  unsigned threads = std::min(cores, JobPool::kMostThreads);
  if (const char* named = std::getenv("PARKLOT_JOBS"); named && *named) {
    const std::string_view text(named);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc{} && end == text.data() + text.size() && value >= 1 && value <= 64) {
      threads = value;
    } else {
      log::Error("PARKLOT_JOBS is '{}', not a count of threads from 1 to 64; using {}", text, threads);
    }
  }
  return threads;
}

}  // namespace

JobPool::JobPool(unsigned threads) : owner_(static_cast<int>(getpid())) {
  const unsigned workers = std::max(1u, threads) - 1;
  workers_.reserve(workers);
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

JobPool::~JobPool() {
  if (getpid() != owner_) {
    // A forked child has none of the threads to stop: its copies of them, and what they
    // sleep on, are let go as they are.
    new std::vector<std::thread>(std::move(workers_));
    static_cast<void>(wake_.release());
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    stop_.store(true);
    published_.fetch_add(1);
  }
  wake_->notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void JobPool::TakeJobs(const FunctionRef<void(std::size_t)>& job, std::size_t count) {
  std::size_t done = 0;
  const bool was_in_job = t_in_job;
  t_in_job = true;
  for (std::size_t i = next_.fetch_add(1, std::memory_order_relaxed); i < count;
       i = next_.fetch_add(1, std::memory_order_relaxed)) {
    job(i);
    ++done;
  }
  t_in_job = was_in_job;
  // Release: what the jobs wrote is seen by the caller that sees them finished.
  if (done > 0) finished_.fetch_add(done, std::memory_order_release);
}

void JobPool::Work() {
#if defined(__linux__)
  // Named, so a profile or a debugger tells the workers from the thread that runs the game.
  pthread_setname_np(pthread_self(), "parklot-jobs");
#endif
  std::uint64_t seen = 0;  // the last change of `published_` looked at
  for (;;) {
    for (int i = 0; i < kWatchSpins && published_.load(std::memory_order_acquire) == seen; ++i) CpuRelax();
    if (published_.load(std::memory_order_acquire) == seen) {
      const auto since = std::chrono::steady_clock::now();
      while (published_.load(std::memory_order_acquire) == seen &&
             std::chrono::steady_clock::now() - since < kWatchFor) {
        std::this_thread::yield();
      }
    }
    if (published_.load(std::memory_order_acquire) == seen) {
      std::unique_lock lock(mutex_);
      // Counted before the last look, as the caller publishes before it counts sleepers:
      // one of the two sees the other, so no batch is left waiting on a sleeper.
      sleepers_.fetch_add(1);
      wake_->wait(lock, [&] { return stop_.load() || published_.load() != seen; });
      sleepers_.fetch_sub(1);
    }
    if (stop_.load()) return;
    seen = published_.load(std::memory_order_acquire);
    // Counted in before the job is looked at, as the caller lets the job go before it counts
    // who is in: either it waits for this worker, or this worker finds no job.
    joined_.fetch_add(1);
    const FunctionRef<void(std::size_t)>* job = job_.load();
    if (job) {
      const std::size_t count = count_;
      // Each worker that joins wakes the next while jobs are left for it, so the caller pays
      // for one wake-up, not one per worker.
      if (sleepers_.load() > 0 && next_.load(std::memory_order_relaxed) + 1 < count) {
        const std::lock_guard lock(mutex_);
        wake_->notify_one();
      }
      TakeJobs(*job, count);
    }
    joined_.fetch_sub(1);
  }
}

void JobPool::Run(std::size_t count, FunctionRef<void(std::size_t)> job) {
  if (count == 0) return;
  // A second caller, a job's own batch, or a forked child runs its batch itself.
  const bool alone = workers_.empty() || count == 1 || t_in_job || getpid() != owner_ || running_.exchange(true);
  if (alone) {
    const bool was_in_job = t_in_job;
    t_in_job = true;
    for (std::size_t i = 0; i < count; ++i) job(i);
    t_in_job = was_in_job;
    return;
  }
  count_ = count;
  next_.store(0, std::memory_order_relaxed);
  finished_.store(0, std::memory_order_relaxed);
  job_.store(&job);
  published_.fetch_add(1);
  if (sleepers_.load() > 0) {
    const std::lock_guard lock(mutex_);
    wake_->notify_one();
  }
  TakeJobs(job, count);
  // The last jobs take a fraction of a millisecond: waited for awake.
  while (finished_.load(std::memory_order_acquire) < count) CpuRelax();
  // No worker may still hold the job once this returns, nor take it up after.
  job_.store(nullptr);
  while (joined_.load() != 0) CpuRelax();
  running_.store(false, std::memory_order_release);
}

bool JobPool::InJob() { return t_in_job; }

JobPool& JobPool::Shared() {
  if (g_override) return *g_override;
  static JobPool pool(SharedThreads());
  return pool;
}

SharedJobPoolOverride::SharedJobPoolOverride(JobPool& pool) : previous_(g_override) { g_override = &pool; }

SharedJobPoolOverride::~SharedJobPoolOverride() { g_override = previous_; }

}  // namespace parklot
