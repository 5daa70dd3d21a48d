#include "exchange/title_sender.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "exchange/ack_channel.h"
#include "exchange/received_name.h"
#include "exchange/transfer_wire.h"
#include "platform/archive_string.h"
#include "platform/code_page.h"

namespace quorvel::exchange {
namespace {

class Sender {
 public:
  Sender(platform::IIrConnection& connection, platform::IFileSystem& fs, const std::string& path,
         const std::string& wireName, ITransferEvents& events, const TransferLimits& limits)
      : fs_(fs), path_(path), wireName_(wireName), events_(events),
        stream_(connection, limits, [&events] { return events.IsCancelled(); }), ack_(stream_) {}

  TransferResult Run() {
    result_.file = path_;
    result_.connected = true;
    result_.name = platform::Utf16ToUtf8(FileNameOf(platform::Utf8ToUtf16(wireName_)));
    try {
      result_.outcome = Send();
      if (result_.IsOk()) stream_.Finish();
    } catch (const LinkFailure& e) {
      result_.outcome = e.kind() == LinkFailure::kTimedOut    ? TransferOutcome::kTimeout
                        : e.kind() == LinkFailure::kCancelled ? TransferOutcome::kCancelled
                                                              : TransferOutcome::kBroken;
    } catch (const platform::FileError& e) {
      events_.Message(e.what());
      result_.outcome = TransferOutcome::kFailed;
    }
    return result_;
  }

 private:
  // Reads the next block's data from the file (never past the size
  // announced) and sends the block; the count sent. A later block with
  // nothing to send is not sent.
  size_t SendBlock(platform::IFile& file, int64_t size, bool first) {
    uint8_t block[kBlockBytes] = {};
    const size_t want = static_cast<size_t>(std::min<int64_t>(kBlockDataBytes, size - result_.bytes));
    const size_t count = want == 0 ? 0 : file.Read(block + 2, want);
    if (count == 0 && !first) return 0;
    block[0] = static_cast<uint8_t>(count >> 8);
    block[1] = static_cast<uint8_t>(count);
    stream_.Write(block, kBlockBytes);
    result_.bytes += static_cast<int64_t>(count);
    ++result_.blocks;
    return count;
  }

  TransferOutcome Send() {
    events_.Status(kSendingNameStatusText);
    const std::vector<uint8_t> name = platform::WideArchiveString(platform::Utf8ToUtf16(wireName_));
    bool accepted = false;
    try {
      stream_.Write(name.data(), name.size());
      stream_.Flush();
      // The receiver may ask its user first whether to replace its title:
      // no time limit for the answer while the connection lives.
      accepted = ack_.WaitAck(ReadWait::kUntilAnswer);
    } catch (const LinkFailure& e) {
      if (e.kind() != LinkFailure::kBroken || stream_.HasReceived()) throw;
      // Closed before it said anything: a receiver already busy with
      // another sender lets a second connection in only to close it.
      events_.Message(kDeviceBusyText);
      return TransferOutcome::kBusy;
    }
    if (!accepted) {
      events_.Message(kTitleRejectedText);
      return TransferOutcome::kRejected;
    }
    events_.Status(kSendingStatusText);
    stream_.CheckCancelled();

    std::unique_ptr<platform::IFile> file;
    uint64_t length = 0;
    try {
      file = fs_.OpenRead(path_);
      length = file->GetLength();
    } catch (const platform::FileError&) {
      file.reset();
    }
    if (!file || length > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      events_.Message(kCannotOpenTitleText);
      return TransferOutcome::kFailed;
    }
    const int64_t size = static_cast<int64_t>(length);
    result_.size = size;
    const uint8_t sizeBytes[4] = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                                  static_cast<uint8_t>(size >> 16), static_cast<uint8_t>(size >> 24)};
    stream_.Write(sizeBytes, 4);
    stream_.Flush();
    if (!ack_.WaitAck()) {
      events_.Message(kTitleRejectedText);
      return TransferOutcome::kRejected;
    }
    events_.Progress(0, size);
    stream_.CheckCancelled();

    // Block 1 goes out without waiting; from block 2 on, each block is
    // followed by the acknowledgement of the one before.
    SendBlock(*file, size, true);
    events_.Progress(result_.bytes, size);
    while (result_.bytes < size) {
      if (SendBlock(*file, size, false) == 0) {
        events_.Message(kCannotOpenTitleText);  // the file became shorter while it was sent
        return TransferOutcome::kFailed;
      }
      stream_.Flush();
      events_.Progress(result_.bytes, size);
      if (!ack_.WaitAck()) return TransferOutcome::kCancelled;
      stream_.CheckCancelled();
    }
    return TransferOutcome::kOk;
  }

  platform::IFileSystem& fs_;
  const std::string& path_;
  const std::string& wireName_;
  ITransferEvents& events_;
  LinkStream stream_;
  CAckChannel ack_;
  TransferResult result_;
};

}  // namespace

TransferResult SendTitle(platform::IIrConnection& connection, platform::IFileSystem& fs, const std::string& path,
                         ITransferEvents& events, const TransferLimits& limits, const std::string& wireName) {
  return Sender(connection, fs, path, wireName.empty() ? path : wireName, events, limits).Run();
}

}  // namespace quorvel::exchange
