/*
 * Simulates the short-range link inside one process, with all devices, offers and connections
 * sharing one state, one mutex and one condition variable. Join records a device and hands out its
 * link; Listen registers an offer, Connect queues a pair of pipes on it, and Accept takes the pair
 * from the other end. Data then flows through two bounded byte queues, one for each direction.
 * Every object holds the shared state, so links and connections may outlive the space that made
 * them.
 */
#include "platform/memory_ir_link.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace quorvel::platform {
namespace {

// A full pipe makes Send wait, so a fast sender cannot queue without limit.
constexpr size_t kPipeCapacity = 64 * 1024;

// One direction of a connection.
struct Pipe {
  std::deque<uint8_t> bytes;
  bool writerGone = false;  // the end of the stream follows the bytes
  bool readerGone = false;  // sends fail
};

}  // namespace

struct MemoryIrSpace::State {
  std::mutex mu;
  std::condition_variable changed;
  struct Device {
    uint32_t id;
    std::string name;
  };
  std::vector<Device> devices;
  struct Offer {
    // Pairs that Connect has queued and Accept has not yet taken, in order of arrival.
    std::deque<std::pair<std::shared_ptr<Pipe>, std::shared_ptr<Pipe>>> pending;  // (to listener, from listener)
  };
  std::map<std::pair<uint32_t, std::string>, std::shared_ptr<Offer>> offers;

  template <typename Ready>
  bool WaitFor(std::unique_lock<std::mutex>& lock, Wait wait, const Ready& ready) {
    // The condition is tested with mu held, again after each wake, and its last result is returned
    // when time runs out. All waiters share one condition variable, so changes use notify_all:
    // waking a single thread might pick one waiting for something else.
    return changed.wait_for(lock, wait, ready);
  }
};

namespace {

using State = MemoryIrSpace::State;

class MemoryConnection : public IIrConnection {
 public:
  MemoryConnection(std::shared_ptr<State> s, std::shared_ptr<Pipe> in, std::shared_ptr<Pipe> out)
      : s_(std::move(s)), in_(std::move(in)), out_(std::move(out)) {}
  ~MemoryConnection() override {
    std::lock_guard<std::mutex> lock(s_->mu);
    // Bytes already sent stay in the shared pipe, so the peer can still read them before it sees
    // the end.
    out_->writerGone = true;
    in_->readerGone = true;
    s_->changed.notify_all();
  }

  size_t Send(const void* buf, size_t n, Wait wait) override {
    std::unique_lock<std::mutex> lock(s_->mu);
    if (out_->writerGone) throw SocketError(kErrorShutDown);
    const bool ready =
        s_->WaitFor(lock, wait, [&] { return out_->readerGone || out_->bytes.size() < kPipeCapacity; });
    // Tested before the timeout result, since a departed reader also ends the wait, even when the
    // pipe is full.
    if (out_->readerGone) throw SocketError(kErrorConnectionReset);
    if (!ready) return 0;
    // With 60000 bytes queued there is room for 5536, so a send of 10000 takes 5536 and the caller
    // sends the rest.
    const size_t take = std::min(n, kPipeCapacity - out_->bytes.size());
    const auto* p = static_cast<const uint8_t*>(buf);
    out_->bytes.insert(out_->bytes.end(), p, p + take);
    s_->changed.notify_all();
    return take;
  }

  std::optional<size_t> Receive(void* buf, size_t n, Wait wait) override {
    std::unique_lock<std::mutex> lock(s_->mu);
    if (!s_->WaitFor(lock, wait, [&] { return !in_->bytes.empty() || in_->writerGone; })) return std::nullopt;
    // After the writer has gone, queued bytes are delivered first; once the pipe is empty this is
    // 0, which callers read as the end of the stream. That is why n must be above 0.
    const size_t take = std::min(n, in_->bytes.size());
    std::copy_n(in_->bytes.begin(), take, static_cast<uint8_t*>(buf));
    in_->bytes.erase(in_->bytes.begin(), in_->bytes.begin() + static_cast<std::ptrdiff_t>(take));
    // Wakes a sender waiting for the room just made.
    s_->changed.notify_all();
    return take;
  }

  void ShutdownSend() override {
    std::lock_guard<std::mutex> lock(s_->mu);
    out_->writerGone = true;
    s_->changed.notify_all();
  }

 private:
  std::shared_ptr<State> s_;
  std::shared_ptr<Pipe> in_, out_;
};

class MemoryListener : public IIrListener {
 public:
  MemoryListener(std::shared_ptr<State> s, std::pair<uint32_t, std::string> key, std::shared_ptr<State::Offer> offer)
      : s_(std::move(s)), key_(std::move(key)), offer_(std::move(offer)) {}
  ~MemoryListener() override {
    std::lock_guard<std::mutex> lock(s_->mu);
    // Frees the service name for a new Listen and makes later Connect calls fail as refused. The
    // offer itself stays alive through offer_ for the loop below.
    s_->offers.erase(key_);
    // Connections never accepted are refused: their senders see the end.
    for (auto& [toUs, fromUs] : offer_->pending) {
      toUs->readerGone = true;
      fromUs->writerGone = true;
    }
    s_->changed.notify_all();
  }

  std::unique_ptr<IIrConnection> Accept(Wait wait) override {
    std::unique_lock<std::mutex> lock(s_->mu);
    if (!s_->WaitFor(lock, wait, [&] { return !offer_->pending.empty(); })) return nullptr;
    auto [toUs, fromUs] = offer_->pending.front();
    offer_->pending.pop_front();
    return std::make_unique<MemoryConnection>(s_, toUs, fromUs);
  }

 private:
  std::shared_ptr<State> s_;
  std::pair<uint32_t, std::string> key_;
  std::shared_ptr<State::Offer> offer_;
};

class MemoryLink : public IIrLink {
 public:
  MemoryLink(std::shared_ptr<State> s, uint32_t id) : s_(std::move(s)), id_(id) {}

  std::vector<IrDevice> EnumerateDevices() override {
    std::lock_guard<std::mutex> lock(s_->mu);
    std::vector<IrDevice> out;
    for (const State::Device& d : s_->devices) {
      // As on TCP, a device is in range while it offers a service.
      const auto offer = s_->offers.lower_bound({d.id, std::string()});
      const bool offering = offer != s_->offers.end() && offer->first.first == d.id;
      if (d.id != id_ && offering && out.size() < kMaxDevicesListed) out.push_back({d.id, d.name});
    }
    return out;
  }

  std::unique_ptr<IIrListener> Listen(const std::string& service) override {
    std::lock_guard<std::mutex> lock(s_->mu);
    auto key = std::make_pair(id_, service);
    // One offer per device and service, so a listener's destructor can erase by key without
    // removing another's.
    if (s_->offers.count(key) != 0) throw SocketError(kErrorAddressInUse);
    auto offer = std::make_shared<State::Offer>();
    s_->offers[key] = offer;
    return std::make_unique<MemoryListener>(s_, key, offer);
  }

  std::unique_ptr<IIrConnection> Connect(uint32_t deviceId, const std::string& service) override {
    std::lock_guard<std::mutex> lock(s_->mu);
    const auto it = s_->offers.find({deviceId, service});
    if (it == s_->offers.end()) throw SocketError(kErrorConnectionRefused);
    auto toListener = std::make_shared<Pipe>();
    auto fromListener = std::make_shared<Pipe>();
    // Connect does not wait for Accept: the sender may write at once, and the bytes wait in the
    // pipe.
    it->second->pending.emplace_back(toListener, fromListener);
    s_->changed.notify_all();
    // The pipes are swapped compared with Accept, so what one side writes the other reads.
    return std::make_unique<MemoryConnection>(s_, fromListener, toListener);
  }

 private:
  std::shared_ptr<State> s_;
  uint32_t id_;
};

}  // namespace

MemoryIrSpace::MemoryIrSpace() : state_(std::make_shared<State>()) {}
MemoryIrSpace::~MemoryIrSpace() = default;

std::unique_ptr<IIrLink> MemoryIrSpace::Join(uint32_t deviceId, const std::string& deviceName) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->devices.push_back({deviceId, deviceName});
  return std::make_unique<MemoryLink>(state_, deviceId);
}

}  // namespace quorvel::platform
