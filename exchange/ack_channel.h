// The one-byte acknowledgements of the transfer: 'A' to go on, 'N' to
// stop. The receiver writes them, the sender reads them.
#pragma once

#include "exchange/link_stream.h"

namespace quorvel::exchange {

// Bytes other than 'A' and 'N' skipped in one wait before the peer counts
// as broken.
inline constexpr size_t kMaxStrayAckBytes = 4096;

class CAckChannel {
 public:
  // stream must outlive the channel.
  explicit CAckChannel(LinkStream& stream) : stream_(stream) {}

  // Writes 'A' when accepted, 'N' otherwise, and sends it at once.
  void SendAck(bool accepted);
  // Reads bytes until 'A' (true) or 'N' (false), skipping any other byte;
  // wait says how long the peer may stay quiet. Throws LinkFailure:
  // kBroken when the stream ends or more than kMaxStrayAckBytes stray bytes
  // come first, and as the stream does.
  bool WaitAck(ReadWait wait = ReadWait::kIdleLimited);

 private:
  LinkStream& stream_;
};

}  // namespace quorvel::exchange
