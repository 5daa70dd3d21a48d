// The graphics service: device contexts, fonts and bitmaps.
//
// Core drawing code (layout, painting, dialogs) never talks to a window
// system; it is handed an IDeviceContext, and fonts and bitmaps it creates
// through it. The Qt implementation lives in platform/qt/; tests use the
// fixed-metrics context of platform/fixed_metrics_dc.h, which records what
// is drawn.
//
// Coordinates are logical pixels (96 per inch), x to the right, y down.
// Rectangles include their left and top edge and exclude the right and
// bottom one. Colours are 0x00BBGGRR (red in the low byte).
//
// Fonts and bitmaps are reference-counted handles: a handle stays valid as
// long as anyone (the caller, or a context that has it selected) holds it,
// so releasing a font that is still selected is harmless. A handle made by
// one implementation may be given to a context of another; that context
// then draws with its own font of the same description; a bitmap of
// another implementation draws nothing there.
//
// Threading: a context belongs to the thread that made it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::platform {

using Colour = uint32_t;  // 0x00BBGGRR
constexpr Colour kBlack = 0x000000;
constexpr Colour kWhite = 0xFFFFFF;

constexpr Colour MakeColour(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<Colour>(red) | static_cast<Colour>(green) << 8 | static_cast<Colour>(blue) << 16;
}
constexpr uint8_t RedOf(Colour c) { return c & 0xFF; }
constexpr uint8_t GreenOf(Colour c) { return (c >> 8) & 0xFF; }
constexpr uint8_t BlueOf(Colour c) { return (c >> 16) & 0xFF; }

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // Whether the two rectangles share at least one pixel.
  bool Intersects(const Rect& o) const {
    return !IsEmpty() && !o.IsEmpty() && left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

constexpr int kFontWeightNormal = 400;
constexpr int kFontWeightBold = 700;
constexpr int kLogPixelsPerInch = 96;

// A logical font: what a font is asked to be.
struct LogFont {
  // Negative: the character (em) height in pixels; positive: the cell
  // height (ascent + descent); 0: a default size.
  int32_t height = 0;
  int32_t width = 0;  // average character width; 0 lets the font choose
  int32_t weight = kFontWeightNormal;  // 100 (thin) .. 900 (black)
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  std::u16string faceName;
  friend bool operator==(const LogFont&, const LogFont&) = default;
};

// One style of an installed face, as font enumeration offers it.
struct FontStyleInfo {
  LogFont logFont;            // the style's own description, faceName set
  std::u16string styleName;   // "Regular", "Bold", "Bold Italic", ...
  bool trueType = false;      // an outline (scalable) font
};

// Metrics of the selected font, in pixels.
struct TextMetrics {
  int height = 0;           // ascent + descent
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;  // extra space the font suggests between lines
  int aveCharWidth = 0;
};

// A created font. Implementations derive from it; core code only reads the
// description it was made from.
class Font {
 public:
  explicit Font(LogFont description) : description_(std::move(description)) {}
  virtual ~Font() = default;
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  const LogFont& Description() const { return description_; }

 private:
  LogFont description_;
};
using FontHandle = std::shared_ptr<const Font>;

// A bitmap: width x height pixels. Implementations derive from it.
class Bitmap {
 public:
  Bitmap(int width, int height) : size_{width, height} {}
  virtual ~Bitmap() = default;
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  Size GetSize() const { return size_; }

 private:
  Size size_;
};
using BitmapHandle = std::shared_ptr<const Bitmap>;

// Raster operations for BitBlt: how source pixels combine with the target.
enum RasterOp : uint32_t {
  kSrcCopy = 0x00CC0020,     // target = source
  kSrcPaint = 0x00EE0086,    // target = target OR source
  kSrcAnd = 0x008800C6,      // target = target AND source
  kSrcInvert = 0x00660046,   // target = target XOR source
  kNotSrcCopy = 0x00330008,  // target = NOT source
};

// ExtTextOut options.
enum TextOutOptions : unsigned {
  kEtoTransparent = 0,
  kEtoOpaque = 2,  // fill each character cell with the background colour first
};

// Called once per style of a face; returns false to stop the enumeration.
using FontStyleCallback = std::function<bool(const FontStyleInfo&)>;

// A device context: a surface to draw on and to measure with, with one
// selected font and a text and a background colour. A new context has the
// stock font selected, black text on white.
class IDeviceContext {
 public:
  virtual ~IDeviceContext() = default;

  // --- fonts ---
  // Calls back once per installed style of the face (matched without regard
  // to case) until the callback returns false; nothing when the face is not
  // installed.
  virtual void EnumFontFamilies(std::u16string_view face, const FontStyleCallback& callback) = 0;
  // A font of the description; nullptr when none can be made. Throws
  // std::bad_alloc on a memory shortage.
  virtual FontHandle CreateFontIndirect(const LogFont& description) = 0;
  // The stock variable-pitch font.
  virtual FontHandle GetStockFont() = 0;
  // Selects the font (nullptr is ignored and returns nullptr) and returns
  // the one selected before.
  virtual FontHandle SelectFont(FontHandle font) = 0;
  virtual const FontHandle& GetSelectedFont() const = 0;
  virtual TextMetrics GetTextMetrics() = 0;
  // Logical pixels per inch vertically: 96.
  virtual int GetLogPixelsY() const { return kLogPixelsPerInch; }

  // --- text ---
  // Set a colour and return the one set before.
  virtual Colour SetTextColor(Colour colour) = 0;
  virtual Colour SetBkColor(Colour colour) = 0;
  virtual Colour GetTextColor() const = 0;
  virtual Colour GetBkColor() const = 0;
  // Full width and height of the text in the selected font.
  virtual Size GetTextExtent(std::u16string_view text) = 0;
  // Draws the text with its cell's top-left corner at (x, y) in the text
  // colour; with kEtoOpaque the cells are first filled with the background
  // colour.
  virtual void ExtTextOut(int x, int y, unsigned options, std::u16string_view text) = 0;

  // --- shapes ---
  // The system colour of window backgrounds.
  virtual Colour GetWindowColour() const { return kWhite; }
  virtual void FillSolidRect(const Rect& rect, Colour colour) = 0;
  // Inverts every pixel of the rectangle.
  virtual void InvertRect(const Rect& rect) = 0;
  // A one-pixel line from (x1, y1) towards (x2, y2); the end point itself
  // is not drawn.
  virtual void DrawLine(int x1, int y1, int x2, int y2, Colour colour) = 0;
  // A filled ellipse inside the rectangle (outline in the same colour).
  virtual void FillEllipse(const Rect& box, Colour colour) = 0;

  // --- bitmaps ---
  // A bitmap of width x height pixels from rows of colours, top row first;
  // nullptr when pixels holds fewer than width x height values or a side
  // is not positive.
  virtual BitmapHandle CreateBitmap(int width, int height, std::span<const Colour> pixels) = 0;
  // Copies the width x height area at (srcX, srcY) of the bitmap to (x, y),
  // combining with the raster operation; parts outside the bitmap are not
  // copied.
  virtual void BitBlt(int x, int y, int width, int height, const Bitmap& bitmap, int srcX, int srcY,
                      uint32_t rop) = 0;
  // Stretches the srcWidth x srcHeight area at (srcX, srcY) of the bitmap
  // over the width x height area at (x, y), combining with the raster
  // operation; each target pixel takes the source pixel it falls on
  // (nearest neighbour, no smoothing). Nothing when either area is empty.
  virtual void StretchBlt(int x, int y, int width, int height, const Bitmap& bitmap, int srcX, int srcY,
                          int srcWidth, int srcHeight, uint32_t rop) = 0;
};

// Selects again, when destroyed, the font that was selected in dc when it
// was made.
class SelectedFontKeeper {
 public:
  explicit SelectedFontKeeper(IDeviceContext& dc) : dc_(dc), font_(dc.GetSelectedFont()) {}
  ~SelectedFontKeeper() {
    if (font_) dc_.SelectFont(font_);
  }
  SelectedFontKeeper(const SelectedFontKeeper&) = delete;
  SelectedFontKeeper& operator=(const SelectedFontKeeper&) = delete;

 private:
  IDeviceContext& dc_;
  FontHandle font_;
};

// The program-wide side of the service: the screen's context.
class IGraphics {
 public:
  virtual ~IGraphics() = default;
  // A context on the screen, for measuring and for creating fonts; nullptr
  // when none is available. Destroying it releases it.
  virtual std::unique_ptr<IDeviceContext> GetScreenDC() = 0;
};

}  // namespace quorvel::platform
