// A whole transfer on a link: finding the receiver and connecting to it,
// or offering the service and waiting for a sender; then the protocol.
// What the reader's transfer worker and `qtitle send` / `receive` run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "exchange/link_stream.h"
#include "exchange/transfer_events.h"
#include "exchange/transfer_result.h"
#include "platform/files.h"
#include "platform/ir_link.h"

namespace quorvel::exchange {

// Connects to the service kReaderServiceName of a device in range and sends
// the title at path (see SendTitle for wireName): the one whose identifier
// is device; else the only one; else the one events.ChooseDevice picks, or
// each in order until one takes the connection (kFirstAnswering). A device
// whose connection is refused (gone without withdrawing its announcement)
// is passed over for the next one. No device: kNoDevicesText, kFailed; the
// device not listed: kFailed; the user chose none: kCancelled; devices that
// cannot be looked for or a failed connection: the socket error's text,
// kRefused for a refused one and kFailed otherwise. Never throws.
TransferResult RunSendTitle(platform::IIrLink& link, platform::IFileSystem& fs, const std::string& path,
                            ITransferEvents& events, const TransferLimits& limits,
                            std::optional<uint32_t> device = std::nullopt, const std::string& wireName = {});

// Offers kReaderServiceName, waits for one sender (kWaitingStatusText; at
// most limits.accept, or until cancelled when it is 0) and receives its
// title into folder; while it does, further senders are let in and closed
// at once (BusyListener). The offer is withdrawn before it returns. A service
// that cannot be offered: kCannotCreateSocketText and the socket error's
// text, kFailed. Never throws.
TransferResult RunReceiveTitle(platform::IIrLink& link, platform::IFileSystem& fs, const std::string& folder,
                               ITransferEvents& events, const TransferLimits& limits);

}  // namespace quorvel::exchange
