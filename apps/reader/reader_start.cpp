#include "apps/reader/reader_start.h"

#include <QApplication>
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

int RunReader(const ReaderArguments& args) {
  const std::string root = platform::ChooseDeviceFolder(args.device);
  platform::DeviceFolder::Open(root);

  platform::SingleCopyGuard guard(root);
  if (!CheckSingleCopy(guard)) return 0;

  FitEveryCaption();  // no dialog's caption is cut
  RunSplash();  // before the main window exists
  ReaderServices services(root);
  ReaderMainWindow window(services);
  WatchFirstFrame(window);
  window.show();
  guard.Listen(&window);
  services.TellWhenReadOnly();

  // The first open is an entry point too: a failure is reported and the
  // window stays.
  platform::Guard([&] { window.Frame().OpenStartTitle(args.titlePath, args.titleFile); });
  if (window.Frame().QuitRequested()) return 0;
  return QApplication::exec();
}

}  // namespace quorvel
