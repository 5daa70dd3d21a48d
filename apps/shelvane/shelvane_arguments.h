// Shelvane's command line: [--device DIR] [COMMAND [ARGS]].
#pragma once

#include <string>
#include <vector>

namespace quorvel::shelvane {

struct ShelvaneArguments {
  std::string device;               // empty: the default device folder
  std::vector<std::string> command; // the command and its arguments; empty: the window
  bool help = false;
  // Set when parsing failed on an unknown option, which may be one of Qt's
  // own (-platform ...) that only the window reads; any other failure is
  // a bad command line whether or not a window could open.
  bool unknownOption = false;
};

// Reads "--device DIR" or "--device=DIR" before the command, and -h or
// --help; everything from the first other argument on is the command. False,
// with error set, for an unknown option before the command or a missing DIR.
bool ParseShelvaneArguments(const std::vector<std::string>& argv, ShelvaneArguments& args, std::string& error);

}  // namespace quorvel::shelvane
