// The program's small bitmaps, loaded by name, and drawing one centred in
// a box.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/graphics.h"

namespace quorvel::render {

inline constexpr std::string_view kIdbAnnotation = "IDB_ANNOTATION";  // 12 x 12, annotation marker
inline constexpr std::string_view kIdbImage = "IDB_IMAGE";            // 22 x 12, picture anchor
inline constexpr std::string_view kIdbTable = "IDB_TABLE";            // 22 x 12, table anchor
inline constexpr std::string_view kIdbQuickLinks = "160";             // 14 x 14, black and white

// A bitmap resource of the program made on dc; nullptr for an unknown name
// or when dc cannot make it.
platform::BitmapHandle LoadBitmapResource(platform::IDeviceContext& dc, std::string_view name);

// Copies the whole bitmap into the box (x, y, width, height) with the
// raster operation: centred where the box is larger than the bitmap, from
// the box's top-left corner (unclipped) where it is smaller. With fillWhite
// the box is first filled white. With deleteBitmap the caller's handle is
// released. A null bitmap draws nothing (the white fill aside).
void DrawBitmapCentered(platform::IDeviceContext& dc, int x, int y, int width, int height,
                        platform::BitmapHandle& bitmap, uint32_t rasterOp, bool fillWhite, bool deleteBitmap);

}  // namespace quorvel::render
