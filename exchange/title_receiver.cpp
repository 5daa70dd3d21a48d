/*
 * Takes one title off an accepted connection and stores it in a folder. The sender's name comes
 * first, then its size, and each is answered before the next part is read; fixed-size blocks
 * follow, with an acknowledgement between them. The data goes into a ReceivedFile that is
 * committed only once the byte count equals the announced size. Link and file errors travel as
 * exceptions up to Run, which turns them into an outcome, while result_ keeps what was learned
 * until then.
 */
#include "exchange/title_receiver.h"

#include <memory>
#include <optional>

#include "exchange/ack_channel.h"
#include "exchange/received_file.h"
#include "exchange/received_name.h"
#include "exchange/transfer_wire.h"
#include "platform/archive_string.h"

namespace quorvel::exchange {
namespace {

// Good for one Run only: result_ and file_ carry the state of a single transfer and are not set
// back.
class Receiver {
 public:
  Receiver(platform::IIrConnection& connection, platform::IFileSystem& fs, const std::string& folder,
           ITransferEvents& events, const TransferLimits& limits)
      : connection_(connection), limits_(limits), fs_(fs), folder_(folder), events_(events),
        stream_(connection, limits, [&events] { return events.IsCancelled(); }), ack_(stream_) {}

  TransferResult Run() {
    result_.connected = true;
    try {
      result_.outcome = Receive();
    } catch (const LinkFailure& e) {
      result_.outcome = e.kind() == LinkFailure::kTimedOut    ? TransferOutcome::kTimeout
                        : e.kind() == LinkFailure::kCancelled ? TransferOutcome::kCancelled
                                                              : TransferOutcome::kBroken;
      if (e.kind() == LinkFailure::kCancelled) TellSenderToStop();
    } catch (const platform::FileError& e) {
      events_.Message(e.what());
      result_.outcome = TransferOutcome::kFailed;
    }
    file_.reset();  // a title that did not arrive whole is not kept
    connection_.ShutdownSend();
    return result_;
  }

 private:
  // A cancel seen while waiting: 'N' straight onto the connection (the
  // stream no longer sends once cancelled), read by the sender as the
  // answer to its next block.
  void TellSenderToStop() {
    try {
      connection_.Send(&kAckRefuse, 1, limits_.slice);
    } catch (const platform::SocketError&) {
    }
  }

  // The answer goes first: the sender is not kept waiting while the
  // message is read.
  TransferOutcome Refuse(const char* text, TransferOutcome outcome) {
    try {
      ack_.SendAck(false);
    } catch (const LinkFailure&) {
      // A sender that is gone needs no answer.
    }
    events_.Message(text);
    return outcome;
  }

  TransferOutcome Receive() {
    std::u16string wireName;
    try {
      // The length limit applies while the name is being read, so an oversized one is refused
      // before any conversion or path is made from it.
      wireName = platform::ReadArchiveString(
          [this](uint8_t* buf, size_t n) { stream_.ReadExactly(buf, n); }, kMaxWireNameChars);
    } catch (const platform::ArchiveStringTooLong&) {
      return Refuse(kBadTitleNameText, TransferOutcome::kRefused);
    }
    const std::optional<std::string> name = ReceivedFileName(wireName);
    if (!name) return Refuse(kBadTitleNameText, TransferOutcome::kRefused);
    result_.name = *name;
    const std::string path = PathInFolder(folder_, *name);
    result_.file = path;
    if (fs_.Exists(path) && !events_.AskYesNo(kOverwriteQuestionText)) {
      // Answers without Refuse, which would also show a message to the user who has just said No.
      ack_.SendAck(false);
      return TransferOutcome::kRejected;
    }
    // Caught here and not in Run, so that the sender still gets its answer and the outcome is
    // kRejected instead of kFailed.
    try {
      file_ = std::make_unique<ReceivedFile>(fs_, path);
    } catch (const platform::FileError&) {
      return Refuse(kCannotCreateTitleText, TransferOutcome::kRejected);
    }
    ack_.SendAck(true);
    stream_.CheckCancelled();

    uint8_t sizeBytes[4];
    stream_.ReadExactly(sizeBytes, 4);
    // The size is little-endian: bytes 10 27 00 00 (hex) give 10000. The top byte is widened to
    // unsigned before its shift because a value from 128 up would not fit an int; such a size
    // turns negative and is refused below.
    const int32_t size = static_cast<int32_t>(static_cast<uint32_t>(sizeBytes[0]) | (sizeBytes[1] << 8) |
                                              (sizeBytes[2] << 16) | (static_cast<uint32_t>(sizeBytes[3]) << 24));
    if (size < 0) return Refuse(kBadTitleDataText, TransferOutcome::kRefused);
    result_.size = size;
    ack_.SendAck(true);
    events_.Progress(0, size);
    stream_.CheckCancelled();

    events_.Status(kReceivingStatusText);
    uint8_t block[kBlockBytes];
    for (;;) {
      const size_t got = stream_.Read(block, kBlockBytes);
      if (got < kBlockBytes) return TransferOutcome::kBroken;  // ended before the title did
      // The count is big-endian, unlike the size: bytes 01 02 (hex) give 258.
      const size_t count = (static_cast<size_t>(block[0]) << 8) | block[1];
      // Tested before Write uses the count. With size 10 and 8 bytes stored, a count of 3 would
      // make 11 and is refused.
      if (count > kBlockDataBytes || result_.bytes + static_cast<int64_t>(count) > size) {
        events_.Message(kBadTitleDataText);
        return TransferOutcome::kRefused;
      }
      file_->Write(block + 2, count);
      result_.bytes += static_cast<int64_t>(count);
      ++result_.blocks;
      events_.Progress(result_.bytes, size);
      // A block that is not full marks the end, so the total must match now. An empty title
      // arrives as one block with count 0 and passes here.
      if (count < kBlockDataBytes) {
        if (result_.bytes != size) {
          events_.Message(kBadTitleDataText);
          return TransferOutcome::kRefused;
        }
        break;
      }
      if (stream_.IsCancelled()) {
        ack_.SendAck(false);
        return TransferOutcome::kCancelled;
      }
      if (result_.bytes == size) {
        // A size that is a multiple of the block: the sender does not wait
        // for this acknowledgement and may be gone already.
        try {
          ack_.SendAck(true);
        } catch (const LinkFailure&) {
        }
        break;
      }
      ack_.SendAck(true);
    }
    // Comes before the reset, since Run treats a file_ that is still held as incomplete. A
    // FileError thrown here ends in Run as kFailed.
    file_->Commit();
    file_.reset();
    return TransferOutcome::kOk;
  }

  platform::IIrConnection& connection_;
  TransferLimits limits_;
  platform::IFileSystem& fs_;
  const std::string& folder_;
  ITransferEvents& events_;
  // Must stay declared before ack_, which is constructed from it; members are initialized in
  // declaration order.
  LinkStream stream_;
  CAckChannel ack_;
  std::unique_ptr<ReceivedFile> file_;
  TransferResult result_;
};

}  // namespace

TransferResult ReceiveTitle(platform::IIrConnection& connection, platform::IFileSystem& fs,
                            const std::string& folder, ITransferEvents& events, const TransferLimits& limits) {
  return Receiver(connection, fs, folder, events, limits).Run();
}

}  // namespace quorvel::exchange
