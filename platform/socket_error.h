// Socket errors of the short-range link, carried as exceptions.
//
// The link reports failures with the platform's socket error numbers
// (10061 for a connection refused, ...), whatever the host's own numbers
// are; SocketErrorText gives the user's wording for one.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel::platform {

// The platform's socket error numbers that the link produces.
enum SocketErrorCode : int {
  kSockBadAddress = 10014,
  kSockInvalidArgument = 10022,
  kSockTooManySockets = 10024,
  kSockWouldBlock = 10035,
  kSockNotSocket = 10038,
  kSockAddressFamily = 10047,
  kSockAddressInUse = 10048,
  kSockAddressNotAvailable = 10049,
  kSockNetworkDown = 10050,
  kSockNetworkUnreachable = 10051,
  kSockConnectionAborted = 10053,
  kSockConnectionReset = 10054,
  kSockNoBuffers = 10055,
  kSockNotConnected = 10057,
  kSockShutDown = 10058,
  kSockTimedOut = 10060,
  kSockConnectionRefused = 10061,
};

// The user's message for a socket error number: the fixed text of a known
// number, otherwise "Socket Error: N".
std::string SocketErrorText(int code);

// The socket error number for a POSIX errno value (kSockConnectionAborted
// for one without a closer match).
int SocketCodeFromErrno(int err);

class SocketError : public std::runtime_error {
 public:
  explicit SocketError(int code) : std::runtime_error(SocketErrorText(code)), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

}  // namespace quorvel::platform
