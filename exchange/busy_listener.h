// The receiver's offer while its one transfer runs: the service stays
// offered (and the device in range), and every further sender is let in
// only to be closed at once, before anything is said. A sender reads that
// as "the receiving device is busy" (SendTitle's kBusy); nothing new goes
// on the wire, so older senders see a connection that ended.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "platform/ir_link.h"

namespace quorvel::exchange {

class BusyListener {
 public:
  // Takes the listener over and turns further senders away on its own
  // thread, looking for them every slice.
  BusyListener(std::unique_ptr<platform::IIrListener> listener, platform::Wait slice);
  // Stops the thread and withdraws the offer. Never throws.
  ~BusyListener();
  BusyListener(const BusyListener&) = delete;
  BusyListener& operator=(const BusyListener&) = delete;

 private:
  void Run();

  std::unique_ptr<platform::IIrListener> listener_;
  platform::Wait slice_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace quorvel::exchange
