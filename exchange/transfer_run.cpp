#include "exchange/transfer_run.h"

#include <chrono>
#include <memory>

#include "exchange/title_receiver.h"
#include "exchange/title_sender.h"

namespace quorvel::exchange {

TransferResult RunSendTitle(platform::IIrLink& link, platform::IFileSystem& fs, const std::string& path,
                            ITransferEvents& events, const TransferLimits& limits, std::optional<uint32_t> device,
                            const std::string& wireName) {
  TransferResult failed;
  failed.file = path;
  const std::vector<platform::IrDevice> devices = link.EnumerateDevices();
  if (devices.empty()) {
    events.Message(kNoDevicesText);
    return failed;
  }
  uint32_t id = devices.front().id;
  if (device) {
    bool listed = false;
    for (const platform::IrDevice& d : devices) listed = listed || d.id == *device;
    if (!listed) {
      events.Message(kNoDevicesText);
      return failed;
    }
    id = *device;
  }
  std::unique_ptr<platform::IIrConnection> connection;
  try {
    connection = link.Connect(id, platform::kReaderServiceName);
  } catch (const platform::SocketError& e) {
    events.Message(e.what());
    if (e.code() == platform::kErrorConnectionRefused) failed.outcome = TransferOutcome::kRefused;
    return failed;
  }
  return SendTitle(*connection, fs, path, events, limits, wireName);
}

TransferResult RunReceiveTitle(platform::IIrLink& link, platform::IFileSystem& fs, const std::string& folder,
                               ITransferEvents& events, const TransferLimits& limits) {
  TransferResult result;
  std::unique_ptr<platform::IIrListener> listener;
  try {
    listener = link.Listen(platform::kReaderServiceName);
  } catch (const platform::SocketError& e) {
    events.Message(kCannotCreateSocketText);
    events.Message(e.what());
    return result;
  }
  events.Status(kWaitingStatusText);
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<platform::IIrConnection> connection;
  try {
    while (!connection) {
      if (events.IsCancelled()) {
        result.outcome = TransferOutcome::kCancelled;
        return result;
      }
      if (limits.accept.count() > 0 && std::chrono::steady_clock::now() - start > limits.accept) {
        result.outcome = TransferOutcome::kTimeout;
        return result;
      }
      connection = listener->Accept(limits.slice);
    }
  } catch (const platform::SocketError& e) {
    events.Message(e.what());
    return result;
  }
  listener.reset();  // one transfer: no second sender is let in
  return ReceiveTitle(*connection, fs, folder, events, limits);
}

}  // namespace quorvel::exchange
