#include "platform/job_pool.h"

#include "platform/log.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include <unistd.h>

#if defined(__linux__)
#include <sched.h>
#endif

namespace parklot {
namespace {

// Set on a thread while it runs a job, so a job that asks for a batch of its own runs it
// itself rather than wait on threads that wait on it.
thread_local bool t_in_job = false;

JobPool* g_override = nullptr;

// How long an idle worker watches for the next batch before it sleeps: some tens of
// microseconds.
constexpr int kWatchSpins = 1000;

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
    stop_ = true;
    published_.fetch_add(1, std::memory_order_release);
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
  std::uint64_t seen = 0;    // the last change of `published_` looked at
  std::uint64_t joined = 0;  // the last batch worked on
  for (;;) {
    for (int i = 0; i < kWatchSpins && published_.load(std::memory_order_acquire) == seen; ++i) CpuRelax();
    std::unique_lock lock(mutex_);
    if (!stop_ && published_.load(std::memory_order_relaxed) == seen) {
      ++sleepers_;
      wake_->wait(lock, [&] { return stop_ || published_.load(std::memory_order_relaxed) != seen; });
      --sleepers_;
    }
    if (stop_) return;
    seen = published_.load(std::memory_order_relaxed);
    // A batch already over, or one worked on, is not joined again.
    if (!job_ || batch_ == joined) continue;
    joined = batch_;
    const FunctionRef<void(std::size_t)>& job = *job_;
    const std::size_t count = count_;
    ++joined_;
    // Each worker woken wakes the next while jobs are left for it, so the caller pays for
    // one wake-up, not one per worker.
    const bool wake_next = sleepers_ > 0 && next_.load(std::memory_order_relaxed) + 1 < count;
    lock.unlock();
    if (wake_next) wake_->notify_one();
    TakeJobs(job, count);
    lock.lock();
    --joined_;
  }
}

void JobPool::Run(std::size_t count, FunctionRef<void(std::size_t)> job) {
  if (count == 0) return;
  bool alone = workers_.empty() || count == 1 || t_in_job || getpid() != owner_;
  bool sleepers = false;
  if (!alone) {
    const std::lock_guard lock(mutex_);
    if (running_) {
      alone = true;
    } else {
      running_ = true;
      job_ = &job;
      count_ = count;
      next_.store(0, std::memory_order_relaxed);
      finished_.store(0, std::memory_order_relaxed);
      ++batch_;
      published_.fetch_add(1, std::memory_order_release);
      sleepers = sleepers_ > 0;
    }
  }
  if (alone) {
    const bool was_in_job = t_in_job;
    t_in_job = true;
    for (std::size_t i = 0; i < count; ++i) job(i);
    t_in_job = was_in_job;
    return;
  }
  if (sleepers) wake_->notify_one();
  TakeJobs(job, count);
  // The last jobs take a fraction of a millisecond: waited for awake.
  while (finished_.load(std::memory_order_acquire) < count) CpuRelax();
  // No worker may still hold the job once this returns, nor join after.
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (joined_ == 0) {
        job_ = nullptr;
        running_ = false;
        return;
      }
    }
    CpuRelax();
  }
}

JobPool& JobPool::Shared() {
  if (g_override) return *g_override;
  static JobPool pool(SharedThreads());
  return pool;
}

SharedJobPoolOverride::SharedJobPoolOverride(JobPool& pool) : previous_(g_override) { g_override = &pool; }

SharedJobPoolOverride::~SharedJobPoolOverride() { g_override = previous_; }

}  // namespace parklot
