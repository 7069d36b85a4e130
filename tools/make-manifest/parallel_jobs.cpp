/*
 * Hands out indices from one atomic counter to a pool of threads, and reports the first failure on
 * the calling thread.
 */
#include "parallel_jobs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

void RunInParallel(std::size_t count, unsigned threads,
                   const std::function<void(std::size_t)>& job) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex errorLock;
  std::exception_ptr firstError;

  const auto work = [&] {
    // Jobs already running when another fails are left to finish.
    for (std::size_t i = next++; i < count && !failed; i = next++) {
      try {
        job(i);
      } catch (...) {
        const std::lock_guard lock(errorLock);
        if (!firstError) firstError = std::current_exception();
        failed = true;
      }
    }
  };

  // Zero threads still gives one worker, and a count of zero starts none.
  const std::size_t poolSize = std::min<std::size_t>(std::max(threads, 1u), count);
  std::vector<std::jthread> pool;
  for (std::size_t t = 0; t < poolSize; ++t) pool.emplace_back(work);
  // Joining first lets firstError be read without the lock.
  pool.clear();  // joins
  if (firstError) std::rethrow_exception(firstError);
}
