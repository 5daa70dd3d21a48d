// The infrared service: the short-range link between two devices.
//
// A receiving device listens on a named service; a sending device lists
// the devices in range and connects to one of them by its identifier and
// the service name. A connection is a reliable byte stream both ways.
//
// Every wait is bounded by the caller's time limit, so a worker that must
// notice a cancel request or a peer gone quiet calls in short slices.
// Failures throw SocketError with the platform's socket error number
// (platform/socket_error.h). A link, listener or connection is used by one
// thread at a time; a connection may be handed to another thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/socket_error.h"

namespace quorvel::platform {

// The service a receiving reader offers.
inline constexpr char kReaderServiceName[] = "VLReaderServer";

// The platform's device list has room for this many devices.
inline constexpr size_t kMaxDevicesListed = 5;

struct IrDevice {
  uint32_t id = 0;
  std::string name;  // UTF-8
};

using Wait = std::chrono::milliseconds;

// One connection. Destroying it closes it.
class IIrConnection {
 public:
  virtual ~IIrConnection() = default;
  // Sends some of the n bytes, waiting at most wait for room; returns how
  // many went (0 only when the wait ran out). Throws SocketError when the
  // connection is broken.
  virtual size_t Send(const void* buf, size_t n, Wait wait) = 0;
  // Receives up to n bytes (n > 0), waiting at most wait for the first;
  // returns how many arrived, 0 when the peer closed its side, nullopt when
  // the wait ran out. Throws SocketError when the connection is broken.
  virtual std::optional<size_t> Receive(void* buf, size_t n, Wait wait) = 0;
  // Ends our sending side; the peer reads the end of the stream after what
  // was sent. Never throws.
  virtual void ShutdownSend() = 0;
};

// A service being offered. Destroying it withdraws the offer.
class IIrListener {
 public:
  virtual ~IIrListener() = default;
  // Waits at most wait for one connection; null when the wait ran out.
  virtual std::unique_ptr<IIrConnection> Accept(Wait wait) = 0;
};

class IIrLink {
 public:
  virtual ~IIrLink() = default;
  // The devices in range, this one left out, oldest first, at most
  // kMaxDevicesListed. A device that cannot be read is not in range;
  // throws SocketError only when devices cannot be looked for at all.
  virtual std::vector<IrDevice> EnumerateDevices() = 0;
  // Offers a service on this device. Throws SocketError (for example
  // kErrorAddressInUse when this device already offers it).
  virtual std::unique_ptr<IIrListener> Listen(const std::string& service) = 0;
  // Connects to a service of a device in range. Throws SocketError:
  // kErrorConnectionRefused when the device is gone, does not offer the
  // service or no one listens on it.
  virtual std::unique_ptr<IIrConnection> Connect(uint32_t deviceId, const std::string& service) = 0;
};

}  // namespace quorvel::platform
