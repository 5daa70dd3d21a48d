// Pieces the transfer tests share: an events recorder, a connected pair of
// link ends in one process, and the bytes a hand-made peer puts on the wire.
#pragma once

#include <atomic>
#include <cstdint>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "exchange/transfer_events.h"
#include "exchange/transfer_wire.h"
#include "platform/archive_string.h"
#include "platform/memory_ir_link.h"

namespace quorvel::exchange::testing {

// Records what a transfer tells; answers questions from a list (No when
// it runs out). Thread-safe: the transfer may run on another thread.
class RecordingEvents : public ITransferEvents {
 public:
  void Status(const std::string& text) override { Add(statuses, text); }
  void Progress(int64_t done, int64_t size) override {
    std::lock_guard<std::mutex> lock(mu_);
    progress.emplace_back(done, size);
  }
  void Message(const std::string& text) override { Add(messages, text); }
  bool AskYesNo(const std::string& text) override {
    Add(questions, text);
    if (whileDeciding) whileDeciding();
    std::lock_guard<std::mutex> lock(mu_);
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  bool IsCancelled() override { return cancelled; }
  std::optional<size_t> ChooseDevice(const std::vector<platform::IrDevice>& devices) override {
    std::lock_guard<std::mutex> lock(mu_);
    offered.push_back(devices);
    return choice;
  }

  std::vector<std::string> statuses, messages, questions;
  std::vector<std::vector<platform::IrDevice>> offered;  // what ChooseDevice was shown
  std::optional<size_t> choice = kFirstAnswering;
  std::function<void()> whileDeciding;  // runs while a question waits for its answer
  std::vector<std::pair<int64_t, int64_t>> progress;
  std::deque<bool> answers;
  std::atomic<bool> cancelled{false};

 private:
  void Add(std::vector<std::string>& to, const std::string& text) {
    std::lock_guard<std::mutex> lock(mu_);
    to.push_back(text);
  }
  std::mutex mu_;
};

// Two devices in one space, 1 ("Sender") and 2 ("Receiver"), with one
// connection between them: sender() is the connecting end.
struct LinkedPair {
  LinkedPair() {
    senderLink = space.Join(1, "Sender");
    receiverLink = space.Join(2, "Receiver");
    auto listener = receiverLink->Listen(platform::kReaderServiceName);
    senderEnd = senderLink->Connect(2, platform::kReaderServiceName);
    receiverEnd = listener->Accept(platform::Wait(1000));
  }
  platform::IIrConnection& sender() { return *senderEnd; }
  platform::IIrConnection& receiver() { return *receiverEnd; }

  platform::MemoryIrSpace space;
  std::unique_ptr<platform::IIrLink> senderLink, receiverLink;
  std::unique_ptr<platform::IIrConnection> senderEnd, receiverEnd;
};

// A clock the test moves: the transfer's limits measured on it see a
// person take as long as the test says, without waiting that long.
class TestClock {
 public:
  void Advance(std::chrono::seconds by) { offset_ += by.count(); }
  std::function<std::chrono::steady_clock::time_point()> Function() {
    return [this] { return std::chrono::steady_clock::now() + std::chrono::seconds(offset_.load()); };
  }

 private:
  std::atomic<int64_t> offset_{0};
};

using Bytes = std::vector<uint8_t>;

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes WireName(const std::u16string& name) { return platform::WideArchiveString(name); }

inline Bytes WireSize(int32_t size) {
  const auto u = static_cast<uint32_t>(size);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}

// A block announcing count with data taken from bytes at offset (zero
// filler beyond it).
inline Bytes WireBlock(size_t count, const Bytes& bytes = {}, size_t offset = 0) {
  Bytes block(kBlockBytes, 0);
  block[0] = static_cast<uint8_t>(count >> 8);
  block[1] = static_cast<uint8_t>(count);
  for (size_t i = 0; i < count && i < kBlockDataBytes && offset + i < bytes.size(); ++i) {
    block[2 + i] = bytes[offset + i];
  }
  return block;
}

// Every byte the connection end can take in without blocking, until the
// peer's end of stream or wait without news.
inline Bytes Drain(platform::IIrConnection& end, platform::Wait wait = platform::Wait(2000)) {
  Bytes out;
  uint8_t buf[4096];
  for (;;) {
    const std::optional<size_t> got = end.Receive(buf, sizeof buf, wait);
    if (!got || *got == 0) return out;
    out.insert(out.end(), buf, buf + *got);
  }
}

inline void SendAll(platform::IIrConnection& end, const Bytes& bytes) {
  size_t at = 0;
  while (at < bytes.size()) at += end.Send(bytes.data() + at, bytes.size() - at, platform::Wait(1000));
}

// Bytes 0, 1, 2, ... of a title of n bytes, a pattern that shows misplaced data.
inline Bytes Pattern(size_t n, uint8_t seed = 7) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + seed + i / 4094);
  return b;
}

}  // namespace quorvel::exchange::testing
