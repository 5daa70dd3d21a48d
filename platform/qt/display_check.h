// Whether a Qt program can open its windows, asked before QApplication is
// made: without a display Qt ends the program with an abort.
#pragma once

namespace quorvel::platform {

// True when the desktop names a display (DISPLAY or WAYLAND_DISPLAY) or Qt
// is told which platform to use (QT_QPA_PLATFORM, or -platform in argv).
bool HasDisplay(int argc, char** argv);

// What a program without one says, after its name and ": ".
inline constexpr const char* kNoDisplayText =
    "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop";

}  // namespace quorvel::platform
