// What the reading view keeps with a decoded chapter: its line and
// paragraph tables, picture anchors, working colours and the eight style
// fonts with their measured character widths.
//
// Plain data, held beside the decoded chapter in a LaidOutChapter.
// LayoutChapter (view/render/layout.h) fills it; painting and hit testing
// read it. Offsets are display positions into the chapter text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "titles/chapter_content.h"
#include "view/render/reading_look.h"

namespace quorvel::render {

// One screen line.
struct CLineRec {
  uint16_t start = 0;   // offset of the line's first byte
  uint16_t count = 0;   // bytes the line holds
  uint16_t width = 0;   // pixels of all it shows
  uint8_t flags = 16;   // style byte: bits 0-3 the style at the line start, bits 4-6 its alignment
  uint16_t indent = 0;  // left indentation in pixels
  platform::Colour colour = 0;  // text colour in force at the line start

  bool operator==(const CLineRec&) const = default;
};

// One image or table anchor of the text, in the order layout met them.
struct CAnchorRec {
  uint8_t kind = 0;     // the numeric value of the anchor's kind digit; 0 is a picture
  uint16_t number = 0;  // 0 to 999, from the anchor's three digits as the decoder wrote them

  bool operator==(const CAnchorRec&) const = default;
};

// The normal text size of the user's ladder (Normal Text Size). A look
// draws it at its own body size (ReadingLook::bodyPoints), the handheld's
// at these 9 points exactly.
inline constexpr unsigned kBaseTextPoints = kHandheldBodyPoints;

// The eight style fonts (index order: plain, bold, bold underline, bold
// italic underline, bold italic, underline, italic underline, italic) and
// per font the measured width of each byte, kUnknownWidth until measured.
struct CStyleFonts {
  static constexpr int kCount = 8;
  static constexpr int32_t kUnknownWidth = INT32_MIN;

  CStyleFonts() { ForgetWidths(); }
  void ForgetWidths() {
    for (auto& row : widths) row.fill(kUnknownWidth);
  }

  std::array<platform::FontHandle, kCount> fonts;  // a missing font is nullptr
  std::array<std::array<int32_t, 256>, kCount> widths;
  bool created = false;  // the fonts have been asked for
  unsigned pointSize = kBaseTextPoints;  // the size they are (to be) made in (Typography::BodyPoints)
  std::u16string face = kHandheldFace;   // the family they are (to be) made of
};

struct CChapterLayout {
  std::vector<CLineRec> lines;
  std::vector<uint16_t> paragraphFirstLines;  // index of the first line of each paragraph
  std::vector<CAnchorRec> anchors;            // index i is written into the text of anchor i
  bool anchorsNumbered = false;               // the first layout has numbered the anchors
  size_t textEnd = 0;  // offset of the byte that ended the text at the last layout
  uint32_t layouts = 0;  // how many times LayoutChapter has laid the lines out
  platform::Colour currentColour = 0;  // working colour of layout and painting
  platform::Colour defaultColour = 0;  // black
  CStyleFonts styleFonts;
  // The theme painting draws in (PaintLines and PaintOneLine set it from
  // the typography's look), and the last title colour made readable on its
  // background, kept because runs repeat it.
  Theme theme;
  platform::Colour readableFrom = 0, readableTo = 0, readableOn = platform::kWhite;
};

// A decoded chapter with its layout: what the reader view holds and what
// layout, painting and hit testing work on. DecodeChapter fills the
// CChapterContent part. One owner at a time; not thread-safe.
struct LaidOutChapter : CChapterContent {
  LaidOutChapter() = default;
  explicit LaidOutChapter(CChapterContent&& decoded) : CChapterContent(std::move(decoded)) {}

  CChapterLayout layout;
};

}  // namespace quorvel::render
