/*
 * Reads options from the left until the first other argument, which becomes the command together
 * with all that follows it, unread.
 */
#include "apps/shelvane/shelvane_arguments.h"

namespace quorvel::shelvane {

bool ParseShelvaneArguments(const std::vector<std::string>& argv, ShelvaneArguments& args, std::string& error) {
  for (size_t i = 0; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a == "-h" || a == "--help") {
      args.help = true;
    } else if (a == "--device") {
      if (i + 1 >= argv.size() || argv[i + 1].empty()) {
        error = "--device needs a folder";
        return false;
      }
      args.device = argv[++i];
    } else if (a.rfind("--device=", 0) == 0) {
      // 9 is the length of "--device=", so "--device=/tmp/d" gives "/tmp/d".
      args.device = a.substr(9);
      if (args.device.empty()) {
        error = "--device needs a folder";
        return false;
      }
    } else if (!a.empty() && a[0] == '-') {
      error = "unknown option " + a;
      args.unknownOption = true;
      return false;
    } else {
      // An empty argument also lands here, as the option test needs a first character.
      args.command.assign(argv.begin() + static_cast<long>(i), argv.end());
      return true;
    }
  }
  return true;
}

}  // namespace quorvel::shelvane
