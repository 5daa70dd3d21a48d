/*
 * Turns a failed socket call into something the user can read, in two table lookups.
 * SocketCodeFromErrno maps the host's errno to the device's number, and SocketErrorText maps such
 * a number to a sentence. They meet in SocketError, whose one-argument constructor fetches the
 * text while the number stays available through code(). Neither lookup fails: an unlisted value
 * takes the default branch, so 10054 reads "Socket Error: 10054".
 */
#include "platform/socket_error.h"

#include <cerrno>

namespace quorvel::platform {

std::string SocketErrorText(uint32_t code) {
  switch (code) {
    case 10014: return "The nSockAddrLen argument is incorrect.";
    case 10022: return "Invalid host address.";
    case 10024: return "No more file descriptors are available.";
    case 10035: return "The socket is marked as nonblocking and the connection cannot be completed immediately. ";
    case 10036: return "A blocking Windows Sockets operation is in progress.";
    case 10038: return "The descriptor is not a socket.";
    case 10039: return "A destination address is required.";
    case 10041: return "The specified port is the wrong type for this socket.";
    case 10043: return "The specified port is not supported.";
    case 10044: return "The specified socket type is not supported in this address family.";
    case 10045: return "The referenced socket is not of a type that supports the Listen operation.";
    case 10047: return "The specified address family is not supported.";
    case 10048: return "The specified address is already in use.";
    case 10049: return "The specified address is not available from the local machine.";
    case 10050: return "The Windows Sockets implementation detected that the network subsystem failed.";
    case 10051: return "The network cannot be reached from this host at this time.";
    case 10055: return "No buffer space is available. The socket cannot be created.";
    case 10056: return "The socket is already connected.";
    case 10060: return "Attempt to connect timed out without establishing a connection.";
    case 10061: return "The attempt to connect was rejected.";
    case 10093: return "A successful AfxSocketInit must occur before using this API.";
    default: return "Socket Error: " + std::to_string(code);
  }
}

// Takes the value as an argument instead of reading errno, so that a result fetched with SO_ERROR
// can be translated too. Call it only after a failure: 0 would also come out as
// kErrorConnectionAborted.
uint32_t SocketCodeFromErrno(int err) {
  switch (err) {
    case EFAULT: return kErrorSocketBadAddress;
    case EINVAL: return kErrorSocketInvalidArgument;
    case EMFILE:
    case ENFILE: return kErrorTooManySockets;
    // EWOULDBLOCK has the same value on Linux, where a second label for it would not compile.
    case EAGAIN: return kErrorWouldBlock;
    case ENOTSOCK:
    case EBADF: return kErrorNotSocket;
    case EAFNOSUPPORT: return kErrorAddressFamily;
    case EADDRINUSE: return kErrorAddressInUse;
    case EADDRNOTAVAIL: return kErrorAddressNotAvailable;
    case ENETDOWN: return kErrorNetworkDown;
    case ENETUNREACH:
    case EHOSTUNREACH: return kErrorNetworkUnreachable;
    case ECONNRESET: return kErrorConnectionReset;
    case ENOBUFS:
    case ENOMEM: return kErrorNoBufferSpace;
    case ENOTCONN: return kErrorNotConnected;
    case EPIPE: return kErrorShutDown;
    case ETIMEDOUT: return kErrorTimedOut;
    // TcpIrLink::Connect withdraws a device's announcement on this number alone, so mapping
    // another errno to it would remove announcements of devices that still listen.
    case ECONNREFUSED: return kErrorConnectionRefused;
    default: return kErrorConnectionAborted;
  }
}

}  // namespace quorvel::platform
