// The single-copy guard: the lock file keeps a second guard out; the
// holder brings its window forward only for its own caption; the socket
// is private to its user and a connection cannot hold the holder up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "platform/qt/single_copy_guard.h"
#include "view/reader/main_frame_startup.h"

namespace quorvel::platform {
namespace {

using reader::CheckSingleCopy;
using reader::kReaderMutexName;

// Runs work on another thread, as a second process would, while this
// thread's event loop lets the holder answer.
void AsAnotherCopy(const std::function<void()>& work) {
  std::atomic<bool> done = false;
  std::thread other([&] {
    work();
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  other.join();
}

bool AskFromAnotherCopy(SingleCopyGuard& other, const std::string& caption, const std::string& file = {}) {
  bool answer = false;
  AsAnotherCopy([&] { answer = other.BringToFront(caption, file); });
  return answer;
}

mode_t ModeOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st.st_mode;
}

// A device, runtime and temporary folder of their own; the environment is
// put back afterwards.
struct GuardFolders {
  GuardFolders() {
    Save("XDG_RUNTIME_DIR");
    Save("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("TMPDIR", tmp.path().toUtf8());
  }
  ~GuardFolders() {
    for (const auto& [name, value] : saved) {
      if (value) qputenv(name, *value);
      else qunsetenv(name);
    }
  }
  void Save(const char* name) {
    saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
  }
  std::string Device() const { return device.path().toStdString(); }
  QString PrivateFolder() const { return tmp.path() + "/quorvel-" + QString::number(::geteuid()); }

  QTemporaryDir device, runtime, tmp;
  std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
};

class SingleCopyGuardTest : public ::testing::Test {
 protected:
  std::string Device() const { return folders_.Device(); }
  GuardFolders folders_;
};

TEST_F(SingleCopyGuardTest, TheSecondGuardFindsTheLockTakenAndTheHolderAnswersForItsCaption) {
  SingleCopyGuard first(Device());
  ASSERT_TRUE(first.Acquire(kReaderMutexName));

  SingleCopyGuard second(Device());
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

// A reader's caption is the open title's name; a later copy asks for the
// program's caption and is still answered, and only for that one.
TEST_F(SingleCopyGuardTest, TheProgramsCaptionIsAnsweredWhateverTitleTheWindowShows) {
  SingleCopyGuard first(Device());
  ASSERT_TRUE(first.Acquire(kReaderMutexName));
  SingleCopyGuard second(Device());
  EXPECT_FALSE(second.Acquire(kReaderMutexName));
  QWidget window;
  window.setWindowTitle("Guided Tour");
  window.show();
  first.Listen(&window, {}, "Quorvel Reader");
  EXPECT_TRUE(AskFromAnotherCopy(second, "Quorvel Reader"));
  EXPECT_TRUE(AskFromAnotherCopy(second, "Guided Tour"));
  EXPECT_FALSE(AskFromAnotherCopy(second, "Atlas"));
}

TEST_F(SingleCopyGuardTest, TheHolderOpensTheFileHandedOverOnlyForItsCaption) {
  SingleCopyGuard first(Device());
  ASSERT_TRUE(first.Acquire(kReaderMutexName));
  QWidget window;
  window.setWindowTitle("QuorvelReader");
  window.show();
  std::vector<std::string> opened;
  first.Listen(&window, [&](const std::string& file) { opened.push_back(file); });
  SingleCopyGuard second(Device());
  ASSERT_FALSE(second.Acquire(kReaderMutexName));

  // Any byte a path may hold arrives as it was sent.
  const std::string paths[] = {
      "/home/a/Atlas.pdb",
      "/home/a/tab\there\tand\nnewline.pdb",
      "/home/a/100%25 %0A sure.pdb",
      "/home/a/\xc3\xa9t\xc3\xa9 \xe6\x9b\xb8.pdb",
      "/home/a/" + std::string(4000, 'n') + ".pdb",
  };
  for (const std::string& path : paths) {
    opened.clear();
    EXPECT_TRUE(AskFromAnotherCopy(second, "QuorvelReader", path));
    QCoreApplication::processEvents();  // the open comes after the answer
    EXPECT_EQ(opened, std::vector<std::string>{path});
  }
  // No file: brought forward, nothing opened. Another caption: neither.
  opened.clear();
  EXPECT_TRUE(AskFromAnotherCopy(second, "QuorvelReader"));
  EXPECT_FALSE(AskFromAnotherCopy(second, "Atlas", "/home/a/Atlas.pdb"));
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, std::vector<std::string>{});
}

TEST_F(SingleCopyGuardTest, TheLockIsFreeAgainWhenItsHolderEnds) {
  {
    SingleCopyGuard first(Device());
    ASSERT_TRUE(first.Acquire(kReaderMutexName));
  }
  SingleCopyGuard again(Device());
  EXPECT_TRUE(again.Acquire(kReaderMutexName));
}

TEST_F(SingleCopyGuardTest, LockAndSocketAreTheOwnersOnlyWhateverTheUmask) {
  const mode_t old = ::umask(0);
  SingleCopyGuard first(Device());
  ASSERT_TRUE(first.Acquire(kReaderMutexName));
  QWidget window;
  first.Listen(&window);
  ::umask(old);

  const QString socket = first.SocketPath();
  EXPECT_TRUE(socket.startsWith(folders_.runtime.path() + "/")) << socket.toStdString();
  EXPECT_TRUE(S_ISSOCK(ModeOf(socket)));
  EXPECT_EQ(ModeOf(socket) & 077, 0u);
  EXPECT_EQ(ModeOf(folders_.device.path() + "/" + kReaderMutexName + ".lock") & 0777, 0600u);
}

// Where the socket goes when $XDG_RUNTIME_DIR cannot be used, and when the
// private folder in the temporary folder cannot be trusted either.
TEST_F(SingleCopyGuardTest, WithoutAUsableRuntimeFolderTheSocketGoesToAPrivateFolderOrNowhere) {
  enum class Where { kPrivateFolder, kNowhere };
  const struct {
    const char* what;
    std::function<void(GuardFolders&)> prepare;
    Where where;
  } cases[] = {
      {"no runtime folder", [](GuardFolders&) { qunsetenv("XDG_RUNTIME_DIR"); }, Where::kPrivateFolder},
      {"a runtime folder open to others",
       [](GuardFolders& t) { ::chmod(QFile::encodeName(t.runtime.path()).constData(), 0777); },
       Where::kPrivateFolder},
      {"a runtime folder that is a link",
       [](GuardFolders& t) {
         const QString link = t.tmp.path() + "/runtime-link";
         QFile::link(t.runtime.path(), link);
         qputenv("XDG_RUNTIME_DIR", link.toUtf8());
       },
       Where::kPrivateFolder},
      {"a private folder open to others",
       [](GuardFolders& t) {
         qunsetenv("XDG_RUNTIME_DIR");
         ::mkdir(QFile::encodeName(t.PrivateFolder()).constData(), 0777);
         ::chmod(QFile::encodeName(t.PrivateFolder()).constData(), 0777);
       },
       Where::kNowhere},
      {"a private folder that is a link to another",
       [](GuardFolders& t) {
         qunsetenv("XDG_RUNTIME_DIR");
         QFile::link(t.runtime.path(), t.PrivateFolder());
       },
       Where::kNowhere},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GuardFolders fresh;
    c.prepare(fresh);
    SingleCopyGuard first(fresh.Device());
    ASSERT_TRUE(first.Acquire(kReaderMutexName));
    QWidget window;
    window.setWindowTitle("QuorvelReader");
    window.show();
    first.Listen(&window);
    SingleCopyGuard second(fresh.Device());
    EXPECT_FALSE(second.Acquire(kReaderMutexName));
    if (c.where == Where::kPrivateFolder) {
      EXPECT_TRUE(first.SocketPath().startsWith(fresh.PrivateFolder() + "/")) << first.SocketPath().toStdString();
      EXPECT_EQ(ModeOf(fresh.PrivateFolder()) & 0777, 0700u);
      EXPECT_TRUE(AskFromAnotherCopy(second, "QuorvelReader"));
    } else {
      EXPECT_EQ(first.SocketPath(), QString());
      EXPECT_TRUE(QDir(fresh.runtime.path()).isEmpty());
      EXPECT_TRUE(CheckSingleCopy(second)) << "no one to ask: the start goes on";
    }
  }
}

TEST_F(SingleCopyGuardTest, ASocketLeftByACopyThatDiedIsReplaced) {
  SingleCopyGuard first(Device());
  ASSERT_TRUE(first.Acquire(kReaderMutexName));
  {
    QFile left(first.SocketPath());
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  }
  QWidget window;
  window.setWindowTitle("QuorvelReader");
  window.show();
  first.Listen(&window);
  SingleCopyGuard second(Device());
  second.Acquire(kReaderMutexName);
  EXPECT_TRUE(AskFromAnotherCopy(second, "QuorvelReader"));
}

// A peer that sends too long a line, or nothing, is cut off unanswered;
// the holder still answers the next copy.
TEST_F(SingleCopyGuardTest, ALongLineOrAnIdleConnectionIsClosedUnanswered) {
  SingleCopyGuard first(Device(), /*idleCloseMs=*/200);
  ASSERT_TRUE(first.Acquire(kReaderMutexName));
  QWidget window;
  window.setWindowTitle("QuorvelReader");
  window.show();
  first.Listen(&window);

  const struct {
    const char* what;
    QByteArray sent;
  } cases[] = {
      {"a megabyte without a newline", QByteArray(1 << 20, 'x')},
      {"a line longer than any caption", QByteArray(SingleCopyGuard::kMaxLineBytes, 'x') + "\n"},
      {"nothing", QByteArray()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool closed = false;
    QByteArray answer;
    AsAnotherCopy([&] {
      QLocalSocket peer;
      peer.connectToServer(first.SocketPath());
      if (!peer.waitForConnected(5000)) return;
      peer.write(c.sent);
      peer.waitForBytesWritten(100);
      // Bytes the holder does not take stay unwritten; the holder ends the
      // connection all the same.
      closed = peer.state() == QLocalSocket::UnconnectedState || peer.waitForDisconnected(10000);
      answer = peer.readAll();
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(answer, QByteArray());
  }
  SingleCopyGuard second(Device());
  second.Acquire(kReaderMutexName);
  EXPECT_TRUE(AskFromAnotherCopy(second, "QuorvelReader"));
}

}  // namespace
}  // namespace quorvel::platform
