// How one title transfer ended, and what it moved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::exchange {

enum class TransferOutcome {
  kOk,         // the whole title arrived (receiver) or went (sender)
  kRefused,    // sender: the connection was refused; receiver: the sender's
               // name, size or data was out of bounds
  kRejected,   // the receiver turned the title down (sender), or its user or
               // its folder did (receiver)
  kCancelled,  // stopped on request, here or by the peer
  kBroken,     // the connection failed or ended in the middle
  kTimeout,    // a wait ran out
  kBusy,       // sender: the receiving device was busy with another sender
  kFailed,     // anything else: no device, a file that cannot be read or written
};

// "ok", "refused", "rejected", "cancelled", "broken", "timeout", "busy",
// "failed".
const char* OutcomeName(TransferOutcome outcome);

struct TransferResult {
  TransferOutcome outcome = TransferOutcome::kFailed;
  std::string name;   // the title's file name (UTF-8), once known
  int64_t size = -1;  // the announced size, once known
  int64_t bytes = 0;  // file bytes sent or stored
  int64_t blocks = 0; // blocks sent or received
  std::string file;   // the device path read or written; empty until known
  bool connected = false;  // a connection to the other device was made
  bool IsOk() const { return outcome == TransferOutcome::kOk; }
};

}  // namespace quorvel::exchange
