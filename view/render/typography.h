// Program-wide text measures: the height of a line of chapter text, the
// average character size of the dialog font and dialog units in pixels.
//
// One Typography per program holds the graphics service and the two
// caches, each computed on first use and then kept; it shows nothing: a
// measure that fell back for lack of memory is noted for the caller
// (TakeMemoryShortage), which tells the user. Not thread-safe: use it from the
// user-interface thread.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/graphics.h"
#include "view/render/chapter_layout.h"
#include "view/render/reading_look.h"

namespace quorvel::render {

// The platform's report of a memory shortage.
inline constexpr const char* kOutOfMemoryText = "Out of memory.";

class Typography {
 public:
  explicit Typography(platform::IGraphics& graphics) : graphics_(graphics) {}

  platform::IGraphics& Graphics() const { return graphics_; }

  // Whether a measure fell back for lack of memory since the last call;
  // the caller reports kOutOfMemoryText once when it did.
  bool TakeMemoryShortage() { return std::exchange(memoryShortage_, false); }
  void NoteMemoryShortage() { memoryShortage_ = true; }

  // The point size of chapter text (kBaseTextPoints unless the user chose
  // another text size); changing it forgets the line height.
  unsigned TextPoints() const { return textPoints_; }
  void SetTextPoints(unsigned points) {
    if (points == textPoints_) return;
    textPoints_ = points;
    lineHeight = 0;
  }

  // The theme, page geometry and body face every page is drawn with (the
  // handheld's look unless the user chose another); a new face forgets the
  // line height.
  const ReadingLook& Look() const { return look_; }
  void SetLook(const ReadingLook& look) {
    if (look.face != look_.face) lineHeight = 0;
    look_ = ReadingLook{look.theme, look.geometry.Clamped(), look.face};
  }

  // The caches: 0 until known.
  int16_t lineHeight = 0;
  uint32_t averageCharSize = 0;  // height << 16 | average width

 private:
  platform::IGraphics& graphics_;
  unsigned textPoints_ = kBaseTextPoints;
  ReadingLook look_;
  bool memoryShortage_ = false;
};

// The height in pixels of one line of chapter text: text height plus
// external leading of the look's face at the text size (9 points at the
// base) on dc. On a memory shortage
// 12 is returned (and not kept) and the shortage noted in typography.
int GetLineHeight(Typography& typography, platform::IDeviceContext& dc);

// The packed average character size of "Arial" at 9 points on the screen:
// height in the high 16 bits, the average width (rounded, halves up) in the
// low 16 bits. 0, and not kept, when the screen is not available.
uint32_t GetAverageCharWidth(Typography& typography);

// The pixel width of a number of horizontal dialog units.
int DluToPixelsX(Typography& typography, int dialogUnits);

}  // namespace quorvel::render
