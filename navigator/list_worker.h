// One worker thread of an index list (the paint worker or the find worker)
// with its state word.
//
// The state is 0 idle, 1 running, 2 stop requested; it is read and written
// only under the lock the worker is given (the list's lock, shared by its
// workers). The owning thread starts a job only after the previous one has
// ended (Start stops it first); the job polls StopRequested() after each
// step and the state becomes idle under the lock as the job's last action.
// Stop() requests a stop and waits for the thread to end; the destructor
// stops. Start, Stop and the destructor belong to the owning thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvel {

enum ListWorkerState : uint16_t { kWorkerIdle = 0, kWorkerRunning = 1, kWorkerStopRequested = 2 };

class ListWorker {
 public:
  explicit ListWorker(std::mutex& lock) : lock_(lock) {}
  ~ListWorker() { Stop(); }
  ListWorker(const ListWorker&) = delete;
  ListWorker& operator=(const ListWorker&) = delete;

  // Stops a running job, then runs job on a new thread. job must not throw.
  void Start(std::function<void()> job);
  // Requests a stop when running and waits until the thread has ended.
  void Stop();
  // For the job: whether a stop has been requested.
  bool StopRequested() const;
  uint16_t State() const;

 private:
  std::mutex& lock_;
  uint16_t state_ = kWorkerIdle;
  std::thread thread_;
};

}  // namespace quorvel
