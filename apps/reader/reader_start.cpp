#include "apps/reader/reader_start.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "apps/reader/first_frame_probe.h"
#include "apps/reader/reader_main_window.h"
#include "apps/reader/reader_services.h"
#include "library/qt/fit_caption.h"
#include "library/qt/splash_dlg.h"
#include "platform/device_folder.h"
#include "platform/qt/entry_guard.h"
#include "platform/qt/single_copy_guard.h"
#include "view/reader/main_frame_startup.h"

namespace quorvel {
using namespace quorvel::reader;

bool ParseReaderArguments(int argc, char** argv, ReaderArguments& args, std::string& error) {
  constexpr std::string_view kDevice = "--device";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == kDevice) {
      if (i + 1 >= argc) {
        error = "--device needs a folder";
        return false;
      }
      args.device = argv[++i];
    } else if (arg.starts_with("--device=")) {
      args.device = std::string(arg.substr(kDevice.size() + 1));
    } else if (arg.starts_with("-") && arg.size() > 1) {
      error = "unknown option " + std::string(arg);
      return false;
    } else if (!args.titleFile.empty() || !args.titlePath.empty()) {
      error = "only one title file can be named";
      return false;
    } else {
      const std::string file(arg);
      std::error_code ec;
      if (file.find('/') != std::string::npos || std::filesystem::exists(file, ec)) {
        const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
        args.titlePath = ec ? file : absolute.lexically_normal().string();
      } else {
        args.titleFile = RequestedFileName(file);
      }
    }
  }
  return true;
}

namespace {

// The longest the start waits for the main window's first paint before it
// goes on with the title scan.
constexpr int kFirstPaintWaitMs = 1000;
// How often a file handed over looks again whether it may be opened.
constexpr int kHandedFileRetryMs = 250;

// Ends loop at window's first paint.
class FirstPaintWaiter : public QObject {
 public:
  explicit FirstPaintWaiter(QEventLoop& loop) : loop_(loop) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) QTimer::singleShot(0, &loop_, [this] { loop_.quit(); });
    return QObject::eventFilter(watched, event);
  }

 private:
  QEventLoop& loop_;
};

// Lets the window shown paint itself before the start's work, so the
// window comes first and the work after it.
void WaitForFirstPaint(QWidget& window) {
  QEventLoop loop;
  FirstPaintWaiter waiter(loop);
  window.installEventFilter(&waiter);
  QTimer::singleShot(kFirstPaintWaitMs, &loop, [&loop] { loop.quit(); });
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  window.removeEventFilter(&waiter);
}

// Opens a title file handed over by a later copy as File > Open File does;
// while a dialog or message of this copy is open it waits for it to close.
void OpenHandedFile(ReaderMainWindow& window, const std::string& file) {
  if (QApplication::activeModalWidget() != nullptr) {
    QTimer::singleShot(kHandedFileRetryMs, &window, platform::Guarded([&window, file] { OpenHandedFile(window, file); }));
    return;
  }
  window.Frame().OpenTitleFile(file);
}

}  // namespace

int RunReader(const ReaderArguments& args) {
  const std::string root = platform::ChooseDeviceFolder(args.device);
  platform::DeviceFolder::Open(root);

  platform::SingleCopyGuard guard(root);
  // A title file named goes to the copy already running, if there is one.
  if (!CheckSingleCopy(guard, args.titlePath)) return 0;

  FitEveryCaption();  // no dialog's caption is cut
  ReaderServices services(root);
  ReaderMainWindow window(services);
  WatchFirstFrame(window);
  window.show();
  guard.Listen(
      &window, [&window](const std::string& file) { OpenHandedFile(window, file); }, QString::fromUtf8(kReaderCaption));
  WaitForFirstPaint(window);
  window.LoadPictures();
  services.TellWhenReadOnly();

  // The first open is an entry point too: a failure is reported and the
  // window stays. The start-up picture shows only while its title scan
  // takes long, and is gone before the scan's reports and the title list.
  {
    StartupSplash splash;
    services.library.SetScanProgress([&splash](bool done) { done ? splash.Done() : splash.Progress(); });
    platform::Guard([&] { window.Frame().OpenStartTitle(args.titlePath, args.titleFile); });
    services.library.SetScanProgress({});
  }
  if (window.Frame().QuitRequested()) return 0;
  return QApplication::exec();
}

}  // namespace quorvel
