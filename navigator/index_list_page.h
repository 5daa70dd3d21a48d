// Drawing one page of an index list: one line per entry from the top,
// the selected entry in the highlight colours, and on the favourites list
// the remove icon at each line's right end. Thread-safe (it only draws on
// the context it is given).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/graphics.h"

namespace quorvel {

// How pages are drawn.
struct IndexListLook {
  platform::LogFont font;                // the dialog font
  int lineHeight = 14;                   // font height plus external leading
  platform::Colour windowColour = platform::kWhite;
  platform::Colour textColour = platform::kBlack;
  platform::Colour highlightColour = 0x00D77800;  // RGB(0, 120, 215)
  platform::Colour highlightTextColour = platform::kWhite;
};

inline constexpr int kFavoriteIconArea = 15;  // the favourites list's text area is this much narrower
inline constexpr int kFavoriteIconTapWidth = 10;

// Draws one page: lines for entries top, top + 1, ... while they exist;
// names(i) gives entry i's name or none (an empty line), stop() is asked
// after every line (true ends the drawing). Returns false when stopped.
bool DrawIndexListPage(platform::IDeviceContext& dc, const IndexListLook& look, int width, int height,
                       int64_t top, int64_t last, int64_t selected, bool favorites,
                       const std::function<std::optional<std::u16string>(int64_t)>& names,
                       const std::function<bool()>& stop);

}  // namespace quorvel
