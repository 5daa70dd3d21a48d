// What a running transfer tells the one who started it, and asks of it.
// Called on the transfer's own thread; an implementation that shows
// windows hands the work to the user-interface thread and waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ir_link.h"

namespace quorvel::exchange {

// ChooseDevice's answer for "no choice": the devices are tried in order
// until one takes the connection.
inline constexpr size_t kFirstAnswering = static_cast<size_t>(-1);

class ITransferEvents {
 public:
  virtual ~ITransferEvents() = default;
  // A new status line ("Receiving title...").
  virtual void Status(const std::string& text) = 0;
  // Progress: done = 0 first (the size is known), then the bytes so far.
  virtual void Progress(int64_t done, int64_t size) = 0;
  // A message for the user, with an OK button; returns when it was seen.
  virtual void Message(const std::string& text) = 0;
  // A Yes/No question; true for Yes.
  virtual bool AskYesNo(const std::string& text) = 0;
  // Whether the transfer has been asked to stop.
  virtual bool IsCancelled() = 0;
  // Which of several devices in range (two or more) to send to: an index
  // into devices, kFirstAnswering, or nullopt when the user cancelled.
  virtual std::optional<size_t> ChooseDevice(const std::vector<platform::IrDevice>& /*devices*/) {
    return kFirstAnswering;
  }
};

// The texts a transfer shows.
inline constexpr char kNoDevicesText[] = "No devices found";
inline constexpr char kDeviceBusyText[] = "The receiving device is busy with another transfer. Try again when it is done.";
inline constexpr char kStoppedAnsweringText[] = "The other device stopped answering.";
inline constexpr char kChooseDeviceText[] = "Send the title to:";
inline constexpr char kTitleRejectedText[] = "Title was rejected.";
inline constexpr char kCannotOpenTitleText[] = "Cannot open title to send.";
inline constexpr char kCannotCreateTitleText[] = "Cannot create new title.";
inline constexpr char kOverwriteQuestionText[] = "Title already exists. Overwrite it?";
inline constexpr char kCannotCreateSocketText[] = "Cannot create IR socket.";
inline constexpr char kBadTitleNameText[] = "The title's name cannot be used here.";
inline constexpr char kBadTitleDataText[] = "The title received is damaged.";
inline constexpr char kWaitingStatusText[] = "Waiting for device to connect.";
inline constexpr char kReceivingStatusText[] = "Receiving title...";
inline constexpr char kSendingNameStatusText[] = "Sending file name...";
inline constexpr char kSendingStatusText[] = "Sending title...";

}  // namespace quorvel::exchange
