// The sending side of a title transfer over one connection.
#pragma once

#include <string>

#include "exchange/link_stream.h"
#include "exchange/transfer_events.h"
#include "exchange/transfer_result.h"
#include "platform/files.h"
#include "platform/ir_link.h"

namespace quorvel::exchange {

// Sends the title file at path on fs; its full path goes on the wire as
// the title's name, or wireName when it is not empty. The file is read while it is sent, shared
// with other readers and writers. kRejected when the receiver answers 'N'
// to the name or the size, kCancelled when it answers 'N' between blocks or
// the cancel request is seen, kBusy (kDeviceBusyText) when the connection
// ends before the receiver answered anything. The answer to the name has
// no time limit (the receiver's user may be deciding); later waits have
// limits.idle (kTimeout). Never throws: every failure is in the
// result; messages go to events.
TransferResult SendTitle(platform::IIrConnection& connection, platform::IFileSystem& fs, const std::string& path,
                         ITransferEvents& events, const TransferLimits& limits, const std::string& wireName = {});

}  // namespace quorvel::exchange
