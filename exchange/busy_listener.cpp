#include "exchange/busy_listener.h"

namespace quorvel::exchange {

BusyListener::BusyListener(std::unique_ptr<platform::IIrListener> listener, platform::Wait slice)
    : listener_(std::move(listener)), slice_(slice), thread_([this] { Run(); }) {}

BusyListener::~BusyListener() {
  stop_ = true;
  thread_.join();
  listener_.reset();
}

void BusyListener::Run() {
  while (!stop_) {
    try {
      // Accepted and destroyed at once: the sender reads the end.
      listener_->Accept(slice_);
    } catch (const platform::SocketError&) {
      return;  // the offer broke: later senders are refused by the link itself
    }
  }
}

}  // namespace quorvel::exchange
