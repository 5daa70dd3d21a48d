/*
 * Sends and awaits one-byte answers over the buffered link stream.
 */
#include "exchange/ack_channel.h"

#include "exchange/transfer_wire.h"

namespace quorvel::exchange {

void CAckChannel::SendAck(bool accepted) {
  const uint8_t ack = accepted ? kAckAccept : kAckRefuse;
  stream_.Write(&ack, 1);
  // Left in the write buffer, the byte would keep the waiting peer waiting.
  stream_.Flush();
}

bool CAckChannel::WaitAck(ReadWait wait) {
  // 4096 stray bytes may precede the answer; a 4097th ends the wait.
  for (size_t stray = 0; stray <= kMaxStrayAckBytes; ++stray) {
    uint8_t b = 0;
    stream_.ReadExactly(&b, 1, wait);
    if (b == kAckAccept) return true;
    if (b == kAckRefuse) return false;
  }
  throw LinkFailure(LinkFailure::kBroken, "the other device answers with bytes that mean nothing");
}

}  // namespace quorvel::exchange
