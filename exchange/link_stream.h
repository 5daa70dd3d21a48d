// A buffered byte stream over a link connection, with the transfer's time
// limits and cancel request.
//
// Reads wait for the bytes asked for; writes collect in a 4096-byte buffer
// that goes out when full or on Flush. Every wait is cut into short slices:
// between them the cancel request is looked at, and a wait in which nothing
// moved for longer than the idle limit ends the transfer, except a read the
// caller marks as waiting for a person's answer on the other device: that
// one lasts while the connection lives. Failures throw LinkFailure. Used by
// one thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/ir_link.h"

namespace quorvel::exchange {

struct TransferLimits {
  // How long a peer may stay quiet in the middle of a transfer.
  platform::Wait idle = platform::Wait(30000);
  // How long a receiver waits for a sender to connect; 0 waits until
  // cancelled.
  platform::Wait accept = platform::Wait(0);
  // The slice of every wait, between two looks at the cancel request.
  platform::Wait slice = platform::Wait(100);
  // The clock the limits are measured on; steady_clock when empty.
  std::function<std::chrono::steady_clock::time_point()> clock;
};

// How long a read may stay without news.
enum class ReadWait {
  kIdleLimited,  // at most the idle limit
  kUntilAnswer,  // a person's answer on the other device: no limit while the connection lives
};

class LinkFailure : public std::runtime_error {
 public:
  enum Kind {
    kBroken,     // the connection failed, or ended in the middle
    kTimedOut,   // the peer stayed quiet longer than the idle limit
    kCancelled,  // the cancel request was seen while waiting
  };
  LinkFailure(Kind kind, const char* what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// Whether the transfer has been asked to stop; may be empty.
using CancelCheck = std::function<bool()>;

class LinkStream {
 public:
  // connection must outlive the stream.
  LinkStream(platform::IIrConnection& connection, const TransferLimits& limits, CancelCheck cancelled);

  // Reads up to n bytes, waiting until all n arrived or the stream ended;
  // returns how many arrived.
  size_t Read(uint8_t* buf, size_t n, ReadWait wait = ReadWait::kIdleLimited);
  // Reads exactly n bytes; an early end is kBroken.
  void ReadExactly(uint8_t* buf, size_t n, ReadWait wait = ReadWait::kIdleLimited);
  void Write(const uint8_t* buf, size_t n);
  void Flush();
  // Flushes, ends our side and waits (at most the idle limit, never
  // throwing) until the peer ends its side, so that the bytes sent last
  // are not lost to a close while the peer still sends.
  void Finish();

  // Whether any byte has arrived from the peer.
  bool HasReceived() const { return received_; }

  void CheckCancelled() const;
  bool IsCancelled() const { return cancelled_ && cancelled_(); }

 private:
  // One slice-cut wait for at least one byte into the read buffer; false
  // at the end of the stream.
  bool Fill(ReadWait wait);
  std::chrono::steady_clock::time_point Now() const;
  void SendAll(const uint8_t* buf, size_t n);

  platform::IIrConnection& connection_;
  TransferLimits limits_;
  CancelCheck cancelled_;
  std::vector<uint8_t> in_;
  size_t inAt_ = 0;
  bool ended_ = false;
  bool received_ = false;
  std::vector<uint8_t> out_;
};

}  // namespace quorvel::exchange
