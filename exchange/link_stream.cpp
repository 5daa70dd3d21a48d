/*
 * Turns a connection that works in time slices into blocking, buffered reads and writes. Read
 * empties the input block and calls Fill for the next one; Write fills the output block and Flush
 * passes it to SendAll. Fill and SendAll both check for cancellation before each slice and turn
 * socket errors into LinkFailure.
 */
#include "exchange/link_stream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "exchange/transfer_wire.h"

namespace quorvel::exchange {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

LinkStream::LinkStream(platform::IIrConnection& connection, const TransferLimits& limits, CancelCheck cancelled)
    : connection_(connection), limits_(limits), cancelled_(std::move(cancelled)) {
  out_.reserve(kBlockBytes);
}

void LinkStream::CheckCancelled() const {
  if (IsCancelled()) throw LinkFailure(LinkFailure::kCancelled, "the transfer was cancelled");
}

Clock::time_point LinkStream::Now() const { return limits_.clock ? limits_.clock() : Clock::now(); }

bool LinkStream::Fill(ReadWait wait) {
  // The end is remembered, so later reads return at once without touching the connection.
  if (ended_) return false;
  const Clock::time_point quietSince = Now();
  in_.resize(kBlockBytes);
  inAt_ = 0;
  for (;;) {
    CheckCancelled();
    std::optional<size_t> got;
    try {
      got = connection_.Receive(in_.data(), in_.size(), limits_.slice);
    } catch (const platform::SocketError&) {
      throw LinkFailure(LinkFailure::kBroken, "the connection was broken");
    }
    // An empty result means the slice passed without news; zero bytes mean the peer has ended its
    // side.
    if (got) {
      in_.resize(*got);
      ended_ = *got == 0;
      received_ = received_ || !ended_;
      return !ended_;
    }
    if (wait == ReadWait::kIdleLimited && Now() - quietSince > limits_.idle) {
      throw LinkFailure(LinkFailure::kTimedOut, "the other device stopped answering");
    }
  }
}

size_t LinkStream::Read(uint8_t* buf, size_t n, ReadWait wait) {
  size_t done = 0;
  while (done < n) {
    // The block is refilled only once used up, so one block can serve many small reads.
    if (inAt_ == in_.size() && !Fill(wait)) break;
    const size_t take = std::min(n - done, in_.size() - inAt_);
    std::memcpy(buf + done, in_.data() + inAt_, take);
    inAt_ += take;
    done += take;
  }
  return done;
}

void LinkStream::ReadExactly(uint8_t* buf, size_t n, ReadWait wait) {
  if (Read(buf, n, wait) != n) throw LinkFailure(LinkFailure::kBroken, "the connection ended early");
}

void LinkStream::SendAll(const uint8_t* buf, size_t n) {
  // Measures the silence, not the whole send: it restarts whenever bytes go out, so a slow peer
  // that keeps taking data never times out.
  Clock::time_point quietSince = Now();
  while (n > 0) {
    CheckCancelled();
    size_t sent = 0;
    try {
      sent = connection_.Send(buf, n, limits_.slice);
    } catch (const platform::SocketError&) {
      throw LinkFailure(LinkFailure::kBroken, "the connection was broken");
    }
    if (sent == 0) {
      if (Now() - quietSince > limits_.idle) {
        throw LinkFailure(LinkFailure::kTimedOut, "the other device stopped answering");
      }
      continue;
    }
    buf += sent;
    n -= sent;
    quietSince = Now();
  }
}

void LinkStream::Write(const uint8_t* buf, size_t n) {
  while (n > 0) {
    const size_t take = std::min(n, kBlockBytes - out_.size());
    out_.insert(out_.end(), buf, buf + take);
    buf += take;
    n -= take;
    // A full block leaves at once, which keeps room for at least one byte on the next round.
    if (out_.size() == kBlockBytes) Flush();
  }
}

void LinkStream::Flush() {
  if (out_.empty()) return;
  SendAll(out_.data(), out_.size());
  out_.clear();
}

void LinkStream::Finish() {
  try {
    Flush();
    connection_.ShutdownSend();
    // A short read means the peer has ended and stops the loop; otherwise 64 rounds of 64 bytes
    // reach the 4096-byte cap.
    uint8_t sink[64];
    // A peer that keeps talking is not waited for beyond a block's worth.
    for (size_t drained = 0; drained < kBlockBytes && Read(sink, sizeof sink) == sizeof sink;) {
      drained += sizeof sink;
    }
  } catch (const LinkFailure&) {
  }
}

}  // namespace quorvel::exchange
