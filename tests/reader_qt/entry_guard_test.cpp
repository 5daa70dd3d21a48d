// The guard of the Qt entry points: a failing slot, timer or queued call
// shows one message through the installed user interface and Qt's loop
// goes on; a slot gets as many of the signal's arguments as it takes; a
// paint event's failure is reported after it, once until it paints again.
#include "platform/qt/entry_guard.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <new>
#include <stdexcept>

#include "tests/message_box_script.h"

namespace quorvel::platform {
namespace {

// Keeps each message and answers OK at once, so a reported failure never waits for a user. The
// caption is not kept.
class RecordingUi : public quorvel::testing::MessageBoxScript {
 public:
  int MessageBox(const std::string& text, const std::string&, unsigned flags) override {
    Record(text, flags);
    return kIdOk;
  }
};

class EntryGuardTest : public ::testing::Test {
 protected:
  RecordingUi ui;
  // Declared after ui, which it refers to: members are destroyed in reverse order, so the scope
  // ends while ui still exists.
  EntryPointUiScope scope{ui};
};

TEST_F(EntryGuardTest, AFailingSlotShowsOneMessageAndTheButtonWorksAgain) {
  QPushButton button;
  int runs = 0;
  // The signal carries a bool that this slot does not take. Only the first run throws, so two runs
  // with one message show that the connection outlives the failure.
  QObject::connect(&button, &QPushButton::clicked, &button, Guarded([&] {
    ++runs;
    if (runs == 1) throw std::runtime_error("Atlas has changed on disk.");
  }));
  button.click();
  button.click();
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Atlas has changed on disk."}));
}

TEST_F(EntryGuardTest, ASlotTakesTheLeadingArgumentsItAsksFor) {
  QComboBox box;
  // Filling the empty box already selects item 0. The slots are connected afterwards, so the
  // change to item 1 is the first they see.
  box.addItems({"one", "two"});
  int index = -1;
  QString text;
  QObject::connect(&box, &QComboBox::currentIndexChanged, &box, Guarded([&](int i) { index = i; }));
  // Stores the text before it throws, so the test can check both the argument and the message. For
  // bad_alloc that is a fixed text, not the exception's own.
  QObject::connect(&box, &QComboBox::currentTextChanged, &box, Guarded([&](const QString& t) {
    text = t;
    throw std::bad_alloc();
  }));
  box.setCurrentIndex(1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(text, "two");
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kOutOfMemoryText}));
}

TEST_F(EntryGuardTest, TimersAndQueuedCallsAreGuardedAndAReportedErrorIsNotShownAgain) {
  QObject context;
  bool after = false;
  // A ReportedError adds no message, so the one expected below comes from the thrown int, which
  // has no text of its own.
  QTimer::singleShot(0, &context, Guarded([] { throw ReportedError("the title cannot be opened"); }));
  QMetaObject::invokeMethod(&context, Guarded([] { throw 42; }), Qt::QueuedConnection);
  // Posted after the throwing call to the same object, so it runs later and its flag shows that
  // the loop went on. The limit of five rounds makes a lost call fail the test instead of hanging
  // it.
  QMetaObject::invokeMethod(&context, [&] { after = true; }, Qt::QueuedConnection);
  for (int i = 0; i < 5 && !after; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(after);
  EXPECT_EQ(ui.Texts(), (std::vector<std::string>{kUnexpectedFailureText}));
}

TEST_F(EntryGuardTest, APaintFailureIsReportedAfterThePaintAndOnceUntilItPaintsAgain) {
  QObject widget;
  DeferredGuard paint(&widget);
  bool fail = true;
  const auto paintOnce = [&] {
    // Run returns false when the paint throws, and the message waits for the event loop.
    return paint.Run([&] {
      if (fail) throw std::runtime_error("The chapter cannot be read.");
    });
  };
  EXPECT_FALSE(paintOnce());
  EXPECT_TRUE(ui.shown.empty()) << "no message box while painting";
  QCoreApplication::processEvents();
  EXPECT_EQ(ui.Texts().size(), 1u);
  // Failures two to four leave the count at 1; the good paint below ends that silence, so the next
  // failure makes it 2.
  for (int i = 0; i < 3; ++i) {
    paintOnce();
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(ui.Texts().size(), 1u) << "the same failure again is not reported again";
  fail = false;
  EXPECT_TRUE(paintOnce());
  fail = true;
  paintOnce();
  QCoreApplication::processEvents();
  EXPECT_EQ(ui.Texts().size(), 2u) << "after a good paint it is reported again";
}

}  // namespace
}  // namespace quorvel::platform
