// A window's size and place as the settings store keeps it between runs:
// in device-independent pixels (the toolkit's logical pixels), so that a
// run at another scale factor finds the same window, and clamped to the
// screen it opens on.
#pragma once

#include <optional>
#include <string>

#include "platform/graphics.h"

namespace quorvel {

struct WindowPlacement {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool operator==(const WindowPlacement&) const = default;
};

// "left,top,width,height,maximized" (maximized 0 or 1).
std::u16string FormatWindowPlacement(const WindowPlacement& placement);
// The placement a FormatWindowPlacement text gives; none for anything
// else (an older form, a width or height below 1, numbers out of range).
std::optional<WindowPlacement> ParseWindowPlacement(const std::u16string& text);
// The placement inside screen (its free area): no larger than the screen
// and moved, as little as need be, until it lies wholly on it. An empty
// screen changes nothing.
WindowPlacement ClampWindowPlacement(WindowPlacement placement, const platform::Rect& screen);

}  // namespace quorvel
