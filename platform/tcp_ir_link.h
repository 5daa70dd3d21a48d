// The infrared service on TCP: a listening device binds a socket on its
// address and announces it in the discovery folder (platform/ir_discovery.h);
// a sending device reads the folder to list devices and connects to the
// address and port a device announced for the service. Every use checks
// the folder first (PrepareDiscoveryFolder). Announcements left by a
// listener that is gone are removed by whoever finds them so: listing
// drops those whose owner process has ended, and a refused connection
// removes the announcement it tried.
#pragma once

#include <optional>
#include <string>

#include "platform/device_folder.h"
#include "platform/ir_link.h"

namespace quorvel::platform {

struct TcpIrLinkOptions {
  std::string discoveryFolder;
  uint32_t deviceId = 0;
  std::string deviceName;
  // Where a listening device binds and what it announces: 127.0.0.1 unless
  // the user chose another address.
  std::string address = "127.0.0.1";
  // How long a connection attempt may take before kErrorTimedOut.
  Wait connectWait = Wait(10000);
  // Who must own the discovery folder: this user when not given.
  std::optional<uint32_t> folderOwner;
};

// The options for a reader on a device folder: the discovery folder of
// ChooseDiscoveryFolder, the device folder's identifier and its folder
// name as the device name, and $QUORVEL_IR_ADDRESS as the address when it
// is a dotted IPv4 address.
TcpIrLinkOptions TcpIrLinkOptionsFor(const std::string& deviceFolder,
                                     const EnvironmentLookup& environment = ProcessEnvironment());

class TcpIrLink : public IIrLink {
 public:
  explicit TcpIrLink(TcpIrLinkOptions options) : options_(std::move(options)) {}

  // All three throw SocketError(kErrorNetworkDown) when the discovery
  // folder cannot be made or is not to be trusted, Listen also when it
  // cannot be written.
  std::vector<IrDevice> EnumerateDevices() override;
  std::unique_ptr<IIrListener> Listen(const std::string& service) override;
  std::unique_ptr<IIrConnection> Connect(uint32_t deviceId, const std::string& service) override;

  const TcpIrLinkOptions& Options() const { return options_; }

 private:
  TcpIrLinkOptions options_;
};

}  // namespace quorvel::platform
