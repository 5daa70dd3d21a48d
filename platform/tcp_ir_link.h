// The infrared service on TCP: a listening device binds a socket on its
// address and announces it in the discovery folder (platform/ir_discovery.h);
// a sending device reads the folder to list devices and connects to the
// address and port a device announced for the service.
#pragma once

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

  std::vector<IrDevice> EnumerateDevices() override;
  // Also throws SocketError(kErrorNetworkDown) when the discovery folder
  // cannot be prepared or written.
  std::unique_ptr<IIrListener> Listen(const std::string& service) override;
  std::unique_ptr<IIrConnection> Connect(uint32_t deviceId, const std::string& service) override;

  const TcpIrLinkOptions& options() const { return options_; }

 private:
  TcpIrLinkOptions options_;
};

}  // namespace quorvel::platform
