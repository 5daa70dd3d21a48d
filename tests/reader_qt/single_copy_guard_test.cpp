// The single-copy guard: the lock file keeps a second guard out; the
// holder brings its window forward only for its own caption.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <thread>

#include "view/qt/single_copy_guard.h"

namespace quorvel::platform {
namespace {

// Asks from another thread, as a second process would, while this
// thread's event loop lets the holder answer.
bool AskFromAnotherCopy(SingleCopyGuard& other, const std::string& caption) {
  std::atomic<bool> done = false;
  bool answer = false;
  std::thread asker([&] {
    answer = other.BringToFront(caption);
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  asker.join();
  return answer;
}

TEST(SingleCopyGuard, TheSecondGuardFindsTheLockTakenAndTheHolderAnswersForItsCaption) {
  QTemporaryDir folder;
  SingleCopyGuard first(folder.path().toStdString());
  ASSERT_TRUE(first.Acquire(kReaderMutexName));

  SingleCopyGuard second(folder.path().toStdString());
  EXPECT_FALSE(second.Acquire(kReaderMutexName));
  EXPECT_TRUE(CheckSingleCopy(second)) << "no one listens yet: the start goes on";

  QWidget window;
  window.setWindowTitle("QuorvelReader");
  window.show();
  first.Listen(&window);
  EXPECT_TRUE(AskFromAnotherCopy(second, "QuorvelReader"));
  EXPECT_FALSE(AskFromAnotherCopy(second, "Atlas"));
  window.setWindowTitle("Atlas");
  EXPECT_FALSE(AskFromAnotherCopy(second, "QuorvelReader"));
}

TEST(SingleCopyGuard, TheLockIsFreeAgainWhenItsHolderEnds) {
  QTemporaryDir folder;
  {
    SingleCopyGuard first(folder.path().toStdString());
    ASSERT_TRUE(first.Acquire(kReaderMutexName));
  }
  SingleCopyGuard again(folder.path().toStdString());
  EXPECT_TRUE(again.Acquire(kReaderMutexName));
}

}  // namespace
}  // namespace quorvel::platform
