/*
 * Runs one job at a time on its own thread, with a shared state word telling the job when to end.
 */
#include "navigator/list_worker.h"

namespace quorvel {

void ListWorker::Start(std::function<void()> job) {
  Stop();
  {
    std::lock_guard guard(lock_);
    state_ = kWorkerRunning;
  }
  thread_ = std::thread([this, job = std::move(job)] {
    job();
    std::lock_guard guard(lock_);
    state_ = kWorkerIdle;
  });
}

void ListWorker::Stop() {
  {
    std::lock_guard guard(lock_);
    if (state_ == kWorkerRunning) state_ = kWorkerStopRequested;
  }
  // Joined with the lock released, because the job takes the same lock to poll and to go idle.
  if (thread_.joinable()) thread_.join();
}

bool ListWorker::StopRequested() const {
  std::lock_guard guard(lock_);
  return state_ == kWorkerStopRequested;
}

uint16_t ListWorker::State() const {
  std::lock_guard guard(lock_);
  return state_;
}

}  // namespace quorvel
