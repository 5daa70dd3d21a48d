// The receiving side of a title transfer over one accepted connection.
#pragma once

#include <string>

#include "exchange/link_stream.h"
#include "exchange/transfer_events.h"
#include "exchange/transfer_result.h"
#include "platform/files.h"
#include "platform/ir_link.h"

namespace quorvel::exchange {

// Receives one title into folder (a device path) on fs. The title is
// stored under the sender's file name reduced by ReceivedFileName; an
// existing title of that name is replaced only when the user says Yes to
// kOverwriteQuestionText (asked without a time limit: the sender waits
// for the answer too) and the whole announced size has arrived. Nothing
// is written outside folder, and a transfer that does not end with kOk
// leaves the folder as it was. A name, size or block count out of bounds
// is refused (kRefused) before anything is allocated or written. Never
// throws: every failure is in the result; messages go to events.
TransferResult ReceiveTitle(platform::IIrConnection& connection, platform::IFileSystem& fs,
                            const std::string& folder, ITransferEvents& events, const TransferLimits& limits);

}  // namespace quorvel::exchange
