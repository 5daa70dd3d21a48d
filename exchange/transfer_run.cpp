/*
 * Sets up the connection for a transfer and then hands it to SendTitle or ReceiveTitle. Sending
 * lists the devices in range, narrows them to candidates and connects to them in turn; receiving
 * offers the service and polls for a sender. Failures before the connection exists are reported
 * here, through events and a result whose connected flag stays false.
 */
#include "exchange/transfer_run.h"

#include <chrono>
#include <memory>

#include "exchange/busy_listener.h"
#include "exchange/title_receiver.h"
#include "exchange/title_sender.h"

namespace quorvel::exchange {

namespace {

// The devices to try in turn: the one asked for, the one the user chose,
// or all in range in order; empty after a message or a cancel (result set).
std::vector<uint32_t> Candidates(platform::IIrLink& link, ITransferEvents& events, std::optional<uint32_t> device,
                                 TransferResult& failed) {
  std::vector<platform::IrDevice> devices;
  try {
    devices = link.EnumerateDevices();
  } catch (const platform::SocketError& e) {
    // The caller's result is left alone, so its default kFailed stands; only a cancelled choice
    // changes it.
    events.Message(e.what());
    return {};
  }
  if (devices.empty()) {
    events.Message(kNoDevicesText);
    return {};
  }
  if (device) {
    for (const platform::IrDevice& d : devices) {
      if (d.id == *device) return {*device};
    }
    events.Message(kNoDevicesText);
    return {};
  }
  std::vector<uint32_t> ids;
  if (devices.size() > 1) {
    const std::optional<size_t> chosen = events.ChooseDevice(devices);
    if (!chosen) {
      failed.outcome = TransferOutcome::kCancelled;
      return {};
    }
    // An index outside the list is treated like kFirstAnswering: with two devices, an answer of 5
    // falls through to trying both in order.
    if (*chosen != kFirstAnswering && *chosen < devices.size()) return {devices[*chosen].id};
  }
  for (const platform::IrDevice& d : devices) ids.push_back(d.id);
  return ids;
}

}  // namespace

TransferResult RunSendTitle(platform::IIrLink& link, platform::IFileSystem& fs, const std::string& path,
                            ITransferEvents& events, const TransferLimits& limits, std::optional<uint32_t> device,
                            const std::string& wireName) {
  TransferResult failed;
  failed.file = path;
  const std::vector<uint32_t> ids = Candidates(link, events, device, failed);
  std::unique_ptr<platform::IIrConnection> connection;
  for (size_t i = 0; i < ids.size() && !connection; ++i) {
    try {
      connection = link.Connect(ids[i], platform::kReaderServiceName);
    } catch (const platform::SocketError& e) {
      // A refusing device is gone (the link removed its announcement): the
      // next one in range may be waiting.
      if (e.code() == platform::kErrorConnectionRefused && i + 1 < ids.size()) continue;
      events.Message(e.what());
      if (e.code() == platform::kErrorConnectionRefused) failed.outcome = TransferOutcome::kRefused;
      return failed;
    }
  }
  // Reached without a connection only when there were no candidates; Candidates has already shown
  // the message or recorded the cancel.
  if (!connection) return failed;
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
      // Looked at only between calls to Accept, so the wait can run past the limit by about one
      // slice. The steady clock keeps changes of the system time out of it.
      if (limits.accept.count() > 0 && std::chrono::steady_clock::now() - start > limits.accept) {
        result.outcome = TransferOutcome::kTimeout;
        return result;
      }
      // Waiting in slices lets the loop come back to look for a cancel; a null connection means
      // another round.
      connection = listener->Accept(limits.slice);
    }
  } catch (const platform::SocketError& e) {
    events.Message(e.what());
    return result;
  }
  // One transfer: a second sender is told that this device is busy.
  BusyListener busy(std::move(listener), limits.slice);
  return ReceiveTitle(*connection, fs, folder, events, limits);
}

}  // namespace quorvel::exchange
