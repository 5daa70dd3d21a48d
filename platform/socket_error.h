// Socket errors of the short-range link, carried as exceptions.
//
// The link reports failures with the device's socket error numbers of
// platform/device_error.h (kErrorConnectionRefused, 10061, for a device
// without the service, ...), whatever the host's own numbers are;
// SocketErrorText gives the user's wording for one.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/device_error.h"

namespace quorvel::platform {

// The user's message for a socket error number: the fixed text of a known
// number, otherwise "Socket Error: N".
std::string SocketErrorText(uint32_t code);

// The socket error number for a POSIX errno value (kErrorConnectionAborted
// for one without a closer match).
uint32_t SocketCodeFromErrno(int err);

class SocketError : public std::runtime_error {
 public:
  explicit SocketError(uint32_t code) : std::runtime_error(SocketErrorText(code)), code_(code) {}
  // A failure the number's fixed text would not explain (which folder,
  // what to do about it).
  SocketError(uint32_t code, const std::string& text) : std::runtime_error(text), code_(code) {}
  uint32_t code() const { return code_; }

 private:
  uint32_t code_;
};

}  // namespace quorvel::platform
