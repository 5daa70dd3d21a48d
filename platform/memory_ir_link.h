// The infrared service in one process, for tests: devices joined to one
// MemoryIrSpace see each other while they offer a service; a connection is
// a pair of bounded pipes.
//
// Destroying one end of a connection ends the stream for the other end's
// reads (after what was sent) and makes its sends fail with
// kErrorConnectionReset. The space must outlive its links, and the links
// their listeners and connections. Thread-safe.
#pragma once

#include <memory>
#include <string>

#include "platform/ir_link.h"

namespace quorvel::platform {

class MemoryIrSpace {
 public:
  MemoryIrSpace();
  ~MemoryIrSpace();
  MemoryIrSpace(const MemoryIrSpace&) = delete;
  MemoryIrSpace& operator=(const MemoryIrSpace&) = delete;

  // The link of a device in the space (joined in order of these calls, so
  // the first one joined is the oldest in every list).
  std::unique_ptr<IIrLink> Join(uint32_t deviceId, const std::string& deviceName);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace quorvel::platform
