/*
 * Makes the program's small pictures from letter grids in the source and draws a bitmap into a
 * box. A picture is found by name, each letter is turned into a colour, and the device context
 * builds the bitmap from the pixels. Nothing is cached here, so each successful load makes a new
 * bitmap.
 */
#include "view/render/bitmaps.h"

#include <string>
#include <vector>

namespace quorvel::render {
namespace {

// Pictures as rows of palette letters.
struct Picture {
  std::string_view name;
  int width;
  int height;
  // All rows joined top to bottom without separators, so column x of row y is at y * width + x.
  const char* rows;
};

// A yellow note sheet with a folded corner.
constexpr Picture kAnnotation = {kIdbAnnotation, 12, 12,
                                 "KKKKKKKK...."
                                 "KYYYYYYKK..."
                                 "KYYYYYYKYK.."
                                 "KYKKKKYKKKK."
                                 "KYYYYYYYYYK."
                                 "KYKKKKKKKYK."
                                 "KYYYYYYYYYK."
                                 "KYKKKKKKKYK."
                                 "KYYYYYYYYYK."
                                 "KYKKKKKYYYK."
                                 "KYYYYYYYYYK."
                                 "KKKKKKKKKKK."};

// A framed landscape: sky, sun, hills.
constexpr Picture kImage = {kIdbImage, 22, 12,
                            "KKKKKKKKKKKKKKKKKKKKKK"
                            "KBBBBBBBBBBBBBBBBBBBBK"
                            "KBBBBBBBBBBBBBBSSBBBBK"
                            "KBBBBBBBBBBBBBSSSSBBBK"
                            "KBBBBBGBBBBBBBBSSBBBBK"
                            "KBBBBGGGBBBBBBBBBBBBBK"
                            "KBBBGGGGGBBBBGBBBBBBBK"
                            "KBBGGGGGGGBBGGGBBBBBBK"
                            "KBGGGGGGGGGGGGGGGBBBBK"
                            "KGGGGGGGGGGGGGGGGGGGGK"
                            "KGGGGGGGGGGGGGGGGGGGGK"
                            "KKKKKKKKKKKKKKKKKKKKKK"};

// A grid with a dark heading row.
constexpr Picture kTable = {kIdbTable, 22, 12,
                            "KKKKKKKKKKKKKKKKKKKKKK"
                            "KNNNNNNKNNNNNNKNNNNNNK"
                            "KNNNNNNKNNNNNNKNNNNNNK"
                            "KKKKKKKKKKKKKKKKKKKKKK"
                            "K......K......K......K"
                            "K......K......K......K"
                            "KKKKKKKKKKKKKKKKKKKKKK"
                            "K......K......K......K"
                            "K......K......K......K"
                            "KKKKKKKKKKKKKKKKKKKKKK"
                            "K......K......K......K"
                            "KKKKKKKKKKKKKKKKKKKKKK"};

// A list with a pointer: the chapter header's mark that it offers links.
constexpr Picture kQuickLinks = {kIdbQuickLinks, 14, 14,
                                 ".............."
                                 ".KKKKKKKKKKKK."
                                 ".K..........K."
                                 ".K.KKKKKKKK.K."
                                 ".K..........K."
                                 ".K.KKKKKKKK.K."
                                 ".K..........K."
                                 ".K.KKKKKKKK.K."
                                 ".K..........K."
                                 ".K..KKKKKK..K."
                                 ".K...KKKK...K."
                                 ".K....KK....K."
                                 ".KKKKKKKKKKKK."
                                 ".............."};

// LoadBitmapResource searches this table only; a new picture has to be listed here and in the
// static_assert below.
constexpr const Picture* kPictures[] = {&kAnnotation, &kImage, &kTable, &kQuickLinks};

// Checks the letter count against the size when compiling, since the loader indexes rows up to
// width * height: a 22 x 12 picture needs 264 letters. Only the total is compared, so the length
// of each single row has to be kept by hand.
constexpr bool RowsFit(const Picture& p) {
  return std::char_traits<char>::length(p.rows) == static_cast<size_t>(p.width * p.height);
}
static_assert(RowsFit(kAnnotation) && RowsFit(kImage) && RowsFit(kTable) && RowsFit(kQuickLinks));

platform::Colour PaletteColour(char letter) {
  switch (letter) {
    case 'K': return platform::kBlack;
    case 'Y': return platform::MakeColour(0xFF, 0xE8, 0x60);
    case 'B': return platform::MakeColour(0x90, 0xC8, 0xF0);
    case 'S': return platform::MakeColour(0xFF, 0xC0, 0x00);
    case 'G': return platform::MakeColour(0x30, 0xA0, 0x40);
    case 'N': return platform::MakeColour(0x20, 0x30, 0x80);
    // A dot lands here, as does a letter the palette lacks. White is a real pixel colour, not
    // transparency, so a plain copy covers what lies below.
    default: return platform::kWhite;
  }
}

}  // namespace

platform::BitmapHandle LoadBitmapResource(platform::IDeviceContext& dc, std::string_view name) {
  for (const Picture* picture : kPictures) {
    if (picture->name != name) continue;
    std::vector<platform::Colour> pixels;
    pixels.reserve(static_cast<size_t>(picture->width * picture->height));
    for (int i = 0; i < picture->width * picture->height; ++i) pixels.push_back(PaletteColour(picture->rows[i]));
    return dc.CreateBitmap(picture->width, picture->height, pixels);
  }
  return nullptr;
}

void DrawBitmapCentered(platform::IDeviceContext& dc, int x, int y, int width, int height,
                        platform::BitmapHandle& bitmap, uint32_t rasterOp, bool fillWhite, bool deleteBitmap) {
  // Comes before the centring, which moves x and y away from the box's corner.
  if (fillWhite) dc.FillSolidRect({x, y, x + width, y + height}, platform::kWhite);
  if (bitmap) {
    const platform::Size size = bitmap->GetSize();
    // Each axis is centred by itself, and an odd spare pixel goes to the far side: a 12-wide
    // bitmap in a 25-wide box moves by 13 / 2 = 6, leaving 6 pixels on the left and 7 on the
    // right.
    if (width > size.cx) x += (width - size.cx) / 2;
    if (height > size.cy) y += (height - size.cy) / 2;
    dc.BitBlt(x, y, size.cx, size.cy, *bitmap, 0, 0, rasterOp);
  }
  // Stands outside the null check and resets the caller's own variable, which is passed by
  // reference and is empty afterwards.
  if (deleteBitmap) bitmap.reset();
}

}  // namespace quorvel::render
