/*
 * Decides from the environment and the command line whether a display can be expected, without
 * trying to connect to one; on systems other than Linux the answer is always yes.
 */
#include "platform/qt/display_check.h"

#include <cstdlib>
#include <cstring>

namespace quorvel::platform {
namespace {

// A variable set to an empty string counts as unset.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool HasDisplay(int argc, char** argv) {
#if defined(__linux__)
  if (Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM")) return true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0) return true;
  }
  return false;
#else
  (void)argc;
  (void)argv;
  return true;
#endif
}

}  // namespace quorvel::platform
