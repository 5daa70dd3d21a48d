// Shelvane: the desktop title manager. Arguments: [--device DIR] [COMMAND
// [ARGS]]; without a command the window opens on the device folder (DIR,
// else $QUORVEL_DEVICE, else the user's data folder, quorvel/device).
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <iostream>

#include "apps/shelvane/shelvane_arguments.h"
#include "apps/shelvane/shelvane_cli.h"
#include "apps/shelvane/shelvane_window.h"
#include "platform/device_folder.h"
#include "platform/folder_remote_device.h"
#include "platform/qt/display_check.h"
#include "platform/qt/program_icon.h"
#include "platform/qt/qt_user_interface.h"

int main(int argc, char** argv) {
  using namespace quorvel;
  shelvane::ShelvaneArguments args;
  std::string error;
  // Qt's own options (-platform ...) only matter to the window.
  const std::vector<std::string> given(argv + 1, argv + argc);
  const bool parsed = shelvane::ParseShelvaneArguments(given, args, error);
  // A missing --device folder is refused before Qt starts: without a
  // display Qt would end the program instead.
  if (!parsed && !args.unknownOption) {
    std::fprintf(stderr, "Shelvane: %s\n%s", error.c_str(), shelvane::kShelvaneUsage);
    return 2;
  }
  if (parsed && args.help) {
    std::fputs(shelvane::kShelvaneUsage, stdout);
    return 0;
  }
  if (parsed && !args.command.empty() && shelvane::IsShelvaneCommand(args.command[0])) {
    std::string root;
    try {
      root = platform::ChooseDeviceFolder(args.device);
    } catch (const std::exception& e) {
      std::cerr << "Shelvane: " << e.what() << "\n";
      return 1;
    }
    return shelvane::RunShelvaneCommand(args.command, root, std::cout, std::cerr, ::isatty(2) != 0);
  }
  if (parsed && !args.command.empty()) {
    std::fprintf(stderr, "Shelvane: unknown command '%s'\n%s", args.command[0].c_str(), shelvane::kShelvaneUsage);
    return 2;
  }
  if (!platform::HasDisplay(argc, argv)) {
    std::fprintf(stderr, "Shelvane: %s, or use a command (Shelvane --help)\n", platform::kNoDisplayText);
    return 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Shelvane");
  QApplication::setWindowIcon(platform::ProgramIcon(platform::kShelvaneAppId));
  // What Qt left are the program's own arguments.
  const QStringList rest = QApplication::arguments().mid(1);
  std::vector<std::string> own;
  for (const QString& a : rest) own.push_back(a.toStdString());
  args = {};
  if (!shelvane::ParseShelvaneArguments(own, args, error) || !args.command.empty()) {
    if (error.empty()) error = "unknown command '" + args.command[0] + "'";
    std::fprintf(stderr, "Shelvane: %s\n%s", error.c_str(), shelvane::kShelvaneUsage);
    return 2;
  }
  platform::QtUserInterface ui;
  std::string root;
  try {
    root = platform::ChooseDeviceFolder(args.device);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Shelvane: %s\n", e.what());
    return 1;
  }
  platform::FolderRemoteDevice device(root);
  return shelvane::RunShelvaneWindow(device, ui);
}
