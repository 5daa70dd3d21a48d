// The transfer dialog on the offscreen platform: two dialogs on one
// in-process link send a title from one device to another; a refused
// title, a broken link and the Close button end with the shut-down notice.
#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QInputDialog>
#include <QTimer>
#include <QPushButton>
#include <memory>

#include "exchange/qt/transfer_dlg.h"
#include "exchange/transfer_events.h"
#include "exchange/transfer_model.h"
#include "platform/archive_string.h"
#include "platform/memory_file_system.h"
#include "platform/memory_ir_link.h"
#include "tests/message_box_script.h"

namespace quorvel::exchange {
namespace {

// Answers message boxes from its list (OK, or No for a question, when it
// runs out) and records them.
class ScriptedUi : public quorvel::testing::MessageBoxScript {
 public:
  // The low four bits of flags say which buttons the box has, so the other bits are masked off
  // before the comparison with kMbYesNo. An unscripted question is therefore declined, and a test
  // that wants a title replaced has to script that answer.
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    Record(text, flags);
    captions.push_back(caption);
    return NextAnswer().value_or((flags & 0xF) == platform::kMbYesNo ? platform::kIdNo : platform::kIdOk);
  }
  // Filled once per call, in call order, so captions[0] belongs to the first box shown.
  std::vector<std::string> captions;
};

// One reader: its device's files, its link, its message boxes and its
// transfer dialog; ended holds how its transfer ended, once told.
struct Reader {
  // The dialog works on this reader's own link, files and ui, and its callback holds this. Those
  // three are declared before dialog so that they outlive it, and a Reader has to stay where it
  // was built.
  Reader(platform::MemoryIrSpace& space, uint32_t id) : link(space.Join(id, "Reader " + std::to_string(id))) {
    // The receiving tests save into this folder, so it has to exist before a transfer starts.
    files.CreateDirectory("\\My Documents");
    dialog = std::make_unique<CTransferDlg>(*link, files, ui, [this](const TransferResult& r) {
      // Counting the calls shows a second announcement, which ended alone would hide by being
      // overwritten.
      ++endings;
      ended = r;
    });
    dialog->show();
  }
  platform::MemoryFileSystem files;
  std::unique_ptr<platform::IIrLink> link;
  ScriptedUi ui;
  std::unique_ptr<CTransferDlg> dialog;
  std::optional<TransferResult> ended;
  int endings = 0;
};

// Short limits keep a stalled transfer from holding a test up; the quiet-peer test lowers idle
// further, from 2000 to 200.
TransferLimits Quick() {
  TransferLimits limits;
  limits.idle = platform::Wait(2000);
  limits.slice = platform::Wait(20);
  return limits;
}

// Lets the event loop run until done() or ten seconds passed.
template <typename Done>
bool RunUntil(const Done& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asked once more after the loop, so a condition that turns true in the last pass still counts
  // although the time is up. done is called many times and must not change what it checks.
  return done();
}

// Starts the receiver, then the sender once the receiver is in range.
void StartBoth(Reader& receiver, Reader& sender, const std::string& path) {
  // The order matters: a sender that finds no device in range ends at once with a notice, so the
  // receiver starts first and the sender waits until its link lists a device.
  ASSERT_TRUE(receiver.dialog->StartTransfer(TransferRole::kReceive, "\\My Documents", Quick()));
  ASSERT_TRUE(RunUntil([&] { return !sender.link->EnumerateDevices().empty(); }));
  ASSERT_TRUE(sender.dialog->StartTransfer(TransferRole::kSend, path, Quick()));
}

// A title whose content shows misplaced data. i * 7 alone repeats every 256 bytes; the second term
// adds one more for every 4094 bytes, so b[4094] is 243 where the plain pattern would give 242,
// and a repeated or dropped stretch of that length does not compare equal.
std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 4094);
  return b;
}

TEST(TransferDialog, SendsATitleToAnotherReaderWithProgressAndBothGoOn) {
  platform::MemoryIrSpace space;
  Reader receiver(space, 1), sender(space, 2);
  const std::vector<uint8_t> title = Bytes(20000);
  sender.files.AddFile("\\My Documents\\Guided Tour.pdb", title);
  EXPECT_EQ(receiver.dialog->StatusLine()->text(), "Idle");
  StartBoth(receiver, sender, "\\My Documents\\Guided Tour.pdb");
  EXPECT_EQ(sender.dialog->windowTitle(), "Send Title");
  EXPECT_EQ(receiver.dialog->windowTitle(), "Receive Title");
  // The refused start must leave the running transfer alone, which the checks below confirm: the
  // first title still arrives whole.
  EXPECT_FALSE(sender.dialog->StartTransfer(TransferRole::kSend, "\\x.pdb"));  // busy
  // Each side learns of the end by itself, so waiting for only one could check the other too
  // early.
  ASSERT_TRUE(RunUntil([&] { return receiver.ended.has_value() && sender.ended.has_value(); }));
  EXPECT_EQ(platform::ReadWholeFile(receiver.files, "\\My Documents\\Guided Tour.pdb"), title);
  // No notice that the program ends: both are told once, and hide.
  EXPECT_EQ(receiver.ui.Texts(), std::vector<std::string>{});
  EXPECT_EQ(sender.ui.Texts(), std::vector<std::string>{});
  EXPECT_TRUE(receiver.ended->IsOk());
  // The receiver reports the path it saved to, its own folder joined with the title's file name,
  // and not the path on the sender.
  EXPECT_EQ(receiver.ended->file, "\\My Documents\\Guided Tour.pdb");
  EXPECT_TRUE(sender.ended->IsOk());
  EXPECT_EQ(receiver.endings, 1);
  EXPECT_EQ(sender.endings, 1);
  EXPECT_FALSE(receiver.dialog->isVisible());
  EXPECT_FALSE(sender.dialog->isVisible());
  // The dialogs are hidden, not destroyed, and keep their last progress and status text.
  EXPECT_EQ(receiver.dialog->ProgressBar()->value(), 100);
  EXPECT_EQ(sender.dialog->ProgressBar()->value(), 100);
  EXPECT_EQ(receiver.dialog->StatusLine()->text(), kReceivingStatusText);
  EXPECT_EQ(sender.dialog->StatusLine()->text(), kSendingStatusText);
  EXPECT_FALSE(receiver.dialog->IsBusy());
}

TEST(TransferDialog, ATitleRefusedByTheReceiverIsAnErrorOnBothSides) {
  platform::MemoryIrSpace space;
  Reader receiver(space, 1), sender(space, 2);
  const std::vector<uint8_t> kept = Bytes(10);
  // Same file name as the title on offer but 10 bytes against 9000, so any write to it shows in
  // the last check.
  receiver.files.AddFile("\\My Documents\\Atlas.pdb", kept);
  sender.files.AddFile("\\Storage Card\\Atlas.pdb", Bytes(9000));
  // The single No goes to the overwrite question. The list is then empty, so the error box that
  // follows gets OK.
  receiver.ui.answers = {platform::kIdNo};
  StartBoth(receiver, sender, "\\Storage Card\\Atlas.pdb");
  ASSERT_TRUE(RunUntil([&] { return receiver.ended.has_value() && sender.ended.has_value(); }));
  EXPECT_EQ(receiver.ui.Texts(), (std::vector<std::string>{kOverwriteQuestionText, kTransferErrorText}));
  EXPECT_EQ(receiver.ui.shown[0].flags & 0xF, platform::kMbYesNo);
  EXPECT_EQ(receiver.ui.captions[0], kTransferCaption);  // a question, not an error
  EXPECT_EQ(sender.ui.captions[0], kPlainMessageCaption);
  EXPECT_EQ(sender.ui.Texts(), (std::vector<std::string>{kTitleRejectedText, kTransferErrorText}));
  EXPECT_EQ(platform::ReadWholeFile(receiver.files, "\\My Documents\\Atlas.pdb"), kept);
}

TEST(TransferDialog, ABrokenLinkIsAnErrorAndLeavesNoPartOfTheTitle) {
  platform::MemoryIrSpace space;
  Reader receiver(space, 1);
  auto peer = space.Join(2, "Peer");
  ASSERT_TRUE(receiver.dialog->StartTransfer(TransferRole::kReceive, "\\My Documents", Quick()));
  // Connect needs a receiver that is already in range, so the peer waits to see it.
  ASSERT_TRUE(RunUntil([&] { return !peer->EnumerateDevices().empty(); }));
  {
    auto connection = peer->Connect(1, platform::kReaderServiceName);
    std::vector<uint8_t> wire = platform::WideArchiveString(u"\\Atlas.pdb");
    // The size goes low byte first: 0x10 + 0x27 * 256 = 10000. The block count after it goes high
    // byte first: 0x0F * 256 + 0xFE = 4094, of which only 2000 bytes follow.
    wire.insert(wire.end(), {0x10, 0x27, 0x00, 0x00});  // 10000 bytes
    wire.push_back(0x0F);
    wire.push_back(0xFE);  // a full block's count, then half its data
    wire.resize(wire.size() + 2000, 'x');
    // Send may take less than it is offered and returns how much it took, so the loop goes on from
    // there until the whole message is out.
    for (size_t at = 0; at < wire.size();) at += connection->Send(wire.data() + at, wire.size() - at, platform::Wait(1000));
    // Holds the connection until the receiver shows that it is receiving; dropped sooner, the link
    // could break before the title had begun.
    ASSERT_TRUE(RunUntil([&] { return receiver.dialog->StatusLine()->text() == kReceivingStatusText; }));
  }  // the peer goes away in the middle of the block
  ASSERT_TRUE(RunUntil([&] { return receiver.ended.has_value(); }));
  EXPECT_EQ(receiver.ui.Texts(), (std::vector<std::string>{kTransferErrorText}));
  // The pattern matches any name, so a partial file left under another name would fail this too.
  EXPECT_TRUE(receiver.files.FindFiles("\\My Documents\\*").empty());
}

TEST(TransferDialog, CloseWhileWaitingCancelsTheWorkerAndHides) {
  platform::MemoryIrSpace space;
  Reader receiver(space, 1);
  ASSERT_TRUE(receiver.dialog->StartTransfer(TransferRole::kReceive, "\\My Documents", Quick()));
  // Makes sure the worker has reached its wait, so that Close interrupts a running transfer and
  // not one about to start.
  ASSERT_TRUE(RunUntil([&] { return receiver.dialog->StatusLine()->text() == kWaitingStatusText; }));
  receiver.dialog->CloseButton()->click();
  // No events are run between the click and this check: the ending has to be told from inside the
  // click itself.
  ASSERT_TRUE(receiver.ended.has_value());
  EXPECT_EQ(receiver.ended->outcome, TransferOutcome::kCancelled);
  EXPECT_FALSE(receiver.dialog->isVisible());
  EXPECT_FALSE(receiver.dialog->IsBusy());
  // The dialog is free before its worker has stopped, so the worker's finish is awaited
  // separately. The further pass of the event loop delivers whatever it posted last, so that a
  // late notice would be recorded before the check.
  ASSERT_TRUE(RunUntil([&] { return receiver.dialog->Model().Worker().GetState() == CSocketThread::kStateFinished; }));
  QApplication::processEvents();
  // The worker's own end after Close announces nothing more.
  EXPECT_EQ(receiver.ui.Texts(), std::vector<std::string>{});
}

TEST(TransferDialog, NoDeviceInRangeIsANoticeNotAnError) {
  platform::MemoryIrSpace space;
  Reader sender(space, 2);
  sender.files.AddFile("\\Atlas.pdb", Bytes(10));
  ASSERT_TRUE(sender.dialog->StartTransfer(TransferRole::kSend, "\\Atlas.pdb", Quick()));
  ASSERT_TRUE(RunUntil([&] { return sender.ended.has_value(); }));
  // Two boxes in this order: the reason first, then the general error notice.
  EXPECT_EQ(sender.ui.Texts(), (std::vector<std::string>{kNoDevicesText, kTransferErrorText}));
  EXPECT_EQ(sender.ui.captions[0], kTransferCaption);
}

TEST(TransferDialog, APeerThatGoesQuietIsSaidToHaveStoppedAnswering) {
  platform::MemoryIrSpace space;
  Reader receiver(space, 1);
  auto peer = space.Join(2, "Peer");
  TransferLimits limits = Quick();
  // Silence is what ends this transfer, so a smaller idle limit shortens the test.
  limits.idle = platform::Wait(200);
  ASSERT_TRUE(receiver.dialog->StartTransfer(TransferRole::kReceive, "\\My Documents", limits));
  ASSERT_TRUE(RunUntil([&] { return !peer->EnumerateDevices().empty(); }));
  auto connection = peer->Connect(1, platform::kReaderServiceName);
  const std::vector<uint8_t> name = platform::WideArchiveString(u"\\Atlas.pdb");
  // The connection stays open until the test ends, so the receiver meets silence and not a broken
  // link. That is why its only box is kStoppedAnsweringText, without the general error text.
  for (size_t at = 0; at < name.size();) at += connection->Send(name.data() + at, name.size() - at, platform::Wait(1000));
  // ... and nothing more: the size never comes.
  ASSERT_TRUE(RunUntil([&] { return receiver.ended.has_value(); }));
  EXPECT_EQ(receiver.ui.Texts(), (std::vector<std::string>{kStoppedAnsweringText}));
}

TEST(TransferDialog, WithTwoReceiversInRangeTheUserChoosesWhere) {
  platform::MemoryIrSpace space;
  Reader sender(space, 1), first(space, 2), second(space, 3);
  sender.files.AddFile("\\My Documents\\Atlas.pdb", Bytes(5000));
  ASSERT_TRUE(first.dialog->StartTransfer(TransferRole::kReceive, "\\My Documents", Quick()));
  ASSERT_TRUE(second.dialog->StartTransfer(TransferRole::kReceive, "\\My Documents", Quick()));
  // Both receivers must be listed before the sender starts; with a single device in range it sends
  // without asking.
  ASSERT_TRUE(RunUntil([&] { return sender.link->EnumerateDevices().size() == 2; }));
  ASSERT_TRUE(sender.dialog->StartTransfer(TransferRole::kSend, "\\My Documents\\Atlas.pdb", Quick()));
  // The list runs its own event loop: the answer comes from a timer in it.
  QStringList offered;
  QTimer answer;
  // Fires every 20 milliseconds and does nothing until the chooser is visible. The items are read
  // before accept closes the list, and the timer stops so that it answers once.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* chooser = sender.dialog->findChild<QInputDialog*>("chooseDevice");
    if (chooser == nullptr || !chooser->isVisible()) return;
    offered = chooser->comboBoxItems();
    // An entry is the device's name followed by its id in brackets: the Reader with id 3 joined as
    // "Reader 3".
    chooser->setTextValue("Reader 3 (3)");
    chooser->accept();
    answer.stop();
  });
  answer.start(20);
  ASSERT_TRUE(RunUntil([&] { return sender.ended.has_value() && second.ended.has_value(); }));
  EXPECT_EQ(offered, (QStringList{"Reader 2 (2)", "Reader 3 (3)"}));
  EXPECT_EQ(platform::ReadWholeFile(second.files, "\\My Documents\\Atlas.pdb"), Bytes(5000));
  EXPECT_FALSE(first.files.Exists("\\My Documents\\Atlas.pdb"));
  EXPECT_TRUE(first.dialog->IsBusy());  // still waiting
  // The receiver that was not chosen would go on waiting, so its transfer is ended before the
  // objects go away.
  first.dialog->CloseButton()->click();
}

}  // namespace
}  // namespace quorvel::exchange
