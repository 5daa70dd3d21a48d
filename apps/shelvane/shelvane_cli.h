// Shelvane without its window: the commands of its command line, run on
// the same TitleManager and procedures as the window's buttons.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvel::shelvane {

using Args = std::vector<std::string>;

inline constexpr const char* kShelvaneUsage =
    "usage: Shelvane [--device DIR] [COMMAND [ARGS]]\n"
    "  Without a command the window opens. Commands:\n"
    "  folders --json                        the device's title folders\n"
    "  folder add DEVICEPATH                 adds a title folder\n"
    "  folder remove DEVICEPATH              removes a title folder and its titles\n"
    "  folder new DEVICEPARENT NAME          makes a new device folder\n"
    "  list [--folder DEVICEPATH] --json     the titles in a device folder\n"
    "  list-desktop [FOLDER] --json          the desktop titles not on the device\n"
    "  install FILE... [--folder DEVICEPATH] [--replace]\n"
    "                                        copies titles with their companion files\n"
    "                                        (.epub, .html, .txt books imported into titles)\n"
    "  remove DEVICEPATH...                  removes titles with their companion files\n"
    "  backup [FOLDER]                       writes Annotations.bak and Bookmarks.bak\n"
    "  restore [FOLDER] [--replace]          loads them back (--replace clears the device's first)\n"
    "  --device DIR: the device folder (default: $QUORVEL_DEVICE, else ~/.local/share/quorvel/device)\n";

// The names of the commands above, in that order.
std::vector<std::string> ShelvaneCommandNames();

// Whether name is one of the commands above.
bool IsShelvaneCommand(const std::string& name);

// Runs a command (args[0]) on the device folder deviceRoot; with --help or
// -h after its name it prints that command's usage to out and returns 0. Results go to
// out, messages to err (one line each); progress lines go to err when
// showProgress is set. Returns the exit code: 0 on success, 1 when the
// work failed, 2 for a bad command line.
int RunShelvaneCommand(const Args& args, const std::string& deviceRoot, std::ostream& out, std::ostream& err,
                       bool showProgress);

}  // namespace quorvel::shelvane
