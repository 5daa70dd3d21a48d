// The device's error numbers: the one table every platform service speaks.
//
// The registry returns them, the object store sets them as the last error,
// the short-range link throws them in a SocketError, and a FileError
// carries the one that matches its cause (FileError::code()). The numbers are the device's own, so a value
// read back from the device or a peer means the same everywhere.
#pragma once

#include <cstdint>

namespace quorvel::platform {

inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorFileNotFound = 2;         // no such file, key, value or database
inline constexpr uint32_t kErrorPathNotFound = 3;         // a folder on the way does not exist
inline constexpr uint32_t kErrorAccessDenied = 5;         // no permission, or a folder where a file must be
inline constexpr uint32_t kErrorInvalidHandle = 6;        // the handle is not open
inline constexpr uint32_t kErrorWriteProtect = 19;        // the store or disk is read-only
inline constexpr uint32_t kErrorGenFailure = 31;          // an input/output error
inline constexpr uint32_t kErrorSharingViolation = 32;    // another party holds it
inline constexpr uint32_t kErrorHandleEof = 38;           // a read or seek past the end
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorDiskFull = 112;           // no room (or no identifiers) left
inline constexpr uint32_t kErrorInsufficientBuffer = 122; // the read buffer is too small
inline constexpr uint32_t kErrorBadPathname = 161;        // the path is malformed or leaves the device
inline constexpr uint32_t kErrorAlreadyExists = 183;      // what must be new exists
inline constexpr uint32_t kErrorNoData = 232;             // no current record, or it was deleted
inline constexpr uint32_t kErrorMoreData = 234;           // the value does not fit the buffer
inline constexpr uint32_t kErrorNoMoreItems = 259;        // an enumeration or seek reached the end
inline constexpr uint32_t kErrorBadDb = 1009;             // the registry is damaged
inline constexpr uint32_t kErrorRegistryIoFailed = 1016;  // the registry could not be read or written
inline constexpr uint32_t kErrorKeyDeleted = 1018;        // the key was deleted while open
inline constexpr uint32_t kErrorFileCorrupt = 1392;       // the store is damaged or not a store
inline constexpr uint32_t kErrorSocketBadAddress = 10014; // a socket address that is not valid
inline constexpr uint32_t kErrorSocketInvalidArgument = 10022; // an address or argument the link cannot use
inline constexpr uint32_t kErrorTooManySockets = 10024; // no more sockets can be opened
inline constexpr uint32_t kErrorWouldBlock = 10035;     // the call would have to wait
inline constexpr uint32_t kErrorNotSocket = 10038;      // the handle is not a socket
inline constexpr uint32_t kErrorAddressFamily = 10047;  // the address family is not supported
inline constexpr uint32_t kErrorAddressInUse = 10048;   // the service is offered already
inline constexpr uint32_t kErrorAddressNotAvailable = 10049; // the address is not one of this machine
inline constexpr uint32_t kErrorNetworkDown = 10050;    // the link cannot be used (its discovery folder)
inline constexpr uint32_t kErrorNetworkUnreachable = 10051; // the peer cannot be reached
inline constexpr uint32_t kErrorConnectionAborted = 10053; // the connection was dropped here
inline constexpr uint32_t kErrorConnectionReset = 10054; // the peer dropped the connection
inline constexpr uint32_t kErrorNoBufferSpace = 10055;  // no memory for the socket
inline constexpr uint32_t kErrorNotConnected = 10057;   // the socket is not connected
inline constexpr uint32_t kErrorShutDown = 10058;       // sending after the end was sent
inline constexpr uint32_t kErrorTimedOut = 10060;         // a link peer did not answer in time
inline constexpr uint32_t kErrorConnectionRefused = 10061;  // a device without the service

}  // namespace quorvel::platform
