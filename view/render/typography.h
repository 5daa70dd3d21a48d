// Program-wide text measures: the height of a line of chapter text, the
// average character size of the dialog font and dialog units in pixels.
//
// One Typography per program holds the graphics service and the two
// caches, each computed on first use and then kept; it shows nothing: a
// measure that fell back for lack of memory is noted for the caller
// (TakeMemoryShortage), which tells the user. Not thread-safe: use it from the
// user-interface thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/graphics.h"
#include "view/render/chapter_layout.h"
#include "view/render/reading_look.h"

namespace quorvel::render {

// The platform's report of a memory shortage.
inline constexpr const char* kOutOfMemoryText = "Out of memory.";

// The point size of text size textPoints in a look whose normal size draws
// at bodyPoints: textPoints scaled by bodyPoints / kBaseTextPoints, rounded
// (halves up), at least 1; so the handheld's look draws textPoints itself.
constexpr unsigned BodyPointsAt(unsigned textPoints, unsigned bodyPoints) {
  const unsigned scaled = (textPoints * bodyPoints + kBaseTextPoints / 2) / kBaseTextPoints;
  return scaled == 0 ? 1 : scaled;
}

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

  // The theme, page geometry, body face and body size every page is drawn
  // with (the handheld's look unless the user chose another); a new face or
  // body size forgets the line height.
  const ReadingLook& Look() const { return look_; }
  void SetLook(const ReadingLook& look) {
    const unsigned bodyPoints = std::clamp(look.bodyPoints, 1u, 72u);
    if (look.face != look_.face || bodyPoints != look_.bodyPoints) lineHeight = 0;
    look_ = ReadingLook{look.theme, look.geometry.Clamped(), look.face, bodyPoints};
  }

  // The point size chapter text is made in: the text size scaled by the
  // look's body size (BodyPointsAt).
  unsigned BodyPoints() const { return BodyPointsAt(textPoints_, look_.bodyPoints); }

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
// external leading of the look's face at BodyPoints() on dc. On a memory
// shortage 12 is returned (and not kept) and the shortage noted in typography.
int GetLineHeight(Typography& typography, platform::IDeviceContext& dc);

// The packed average character size of "Arial" at 9 points on the screen:
// height in the high 16 bits, the average width (rounded, halves up) in the
// low 16 bits. 0, and not kept, when the screen is not available.
uint32_t GetAverageCharWidth(Typography& typography);

// The pixel width of a number of horizontal dialog units.
int DluToPixelsX(Typography& typography, int dialogUnits);

}  // namespace quorvel::render
