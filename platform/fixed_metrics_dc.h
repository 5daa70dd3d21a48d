// A device context with fixed metrics that records what is drawn.
//
// Every character is 6 pixels wide in every font, every line 14 pixels
// high, so layout and painting give the same numbers on every machine.
// Nothing is rasterised: each drawing call is appended to a list that
// tests (and `qtitle layout --metrics fixed`) read back. The installed
// fonts are a list the test may replace, and font creation can be made to
// fail or to run out of memory.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics.h"

namespace quorvel::platform {

constexpr int kFixedCharWidth = 6;
constexpr int kFixedLineHeight = 14;

// One recorded drawing call.
struct DrawCall {
  enum class Kind { kText, kFill, kInvert, kLine, kEllipse, kBlt, kStretch };
  Kind kind = Kind::kText;
  // kText: the cells drawn; kFill, kInvert, kEllipse: the rectangle given;
  // kBlt, kStretch: the target area; kLine: (x1, y1) to (x2, y2) as left, top, right,
  // bottom.
  Rect rect;
  std::u16string text;          // kText
  unsigned options = 0;         // kText
  Colour colour = 0;            // text, fill, line or ellipse colour
  Colour bkColour = 0;          // kText: the background colour in force
  LogFont font;                 // kText: the selected font's description
  BitmapHandle bitmap;          // kBlt, kStretch
  Point source;                 // kBlt, kStretch: the source corner
  Size sourceSize;              // kStretch: the source area's size
  uint32_t rop = 0;             // kBlt, kStretch
};

// A bitmap of the fixed context: keeps its pixels for tests to look at.
class FixedBitmap : public Bitmap {
 public:
  FixedBitmap(int width, int height, std::vector<Colour> pixels)
      : Bitmap(width, height), pixels_(std::move(pixels)) {}
  const std::vector<Colour>& Pixels() const { return pixels_; }

 private:
  std::vector<Colour> pixels_;
};

// What the fixed contexts of one graphics service share: the installed
// fonts, fault switches and counters.
struct FixedMetricsConfig {
  FixedMetricsConfig();
  // The installed font styles, enumerated in this order per face.
  std::vector<FontStyleInfo> fonts;
  bool failFontCreation = false;  // CreateFontIndirect returns nullptr
  bool fontCreationThrows = false;  // CreateFontIndirect throws bad_alloc
  int fontsCreated = 0;           // successful CreateFontIndirect calls
  int extentCalls = 0;            // GetTextExtent calls
};

// The default installed fonts: "Tahoma" and "Arial", each TrueType in the
// styles Regular, Bold, Italic and Bold Italic.
std::vector<FontStyleInfo> DefaultFixedFonts();

class FixedMetricsDC : public IDeviceContext {
 public:
  // The context shares config with its graphics service (or has its own).
  explicit FixedMetricsDC(std::shared_ptr<FixedMetricsConfig> config = nullptr);

  const std::vector<DrawCall>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  FixedMetricsConfig& Config() { return *config_; }

  void EnumFontFamilies(std::u16string_view face, const FontStyleCallback& callback) override;
  FontHandle CreateFontIndirect(const LogFont& description) override;
  FontHandle GetStockFont() override;
  FontHandle SelectFont(FontHandle font) override;
  const FontHandle& GetSelectedFont() const override { return font_; }
  TextMetrics GetTextMetrics() override;

  Colour SetTextColor(Colour colour) override;
  Colour SetBkColor(Colour colour) override;
  Colour GetTextColor() const override { return text_; }
  Colour GetBkColor() const override { return bk_; }
  Size GetTextExtent(std::u16string_view text) override;
  void ExtTextOut(int x, int y, unsigned options, std::u16string_view text) override;

  void FillSolidRect(const Rect& rect, Colour colour) override;
  void InvertRect(const Rect& rect) override;
  void DrawLine(int x1, int y1, int x2, int y2, Colour colour) override;
  void FillEllipse(const Rect& box, Colour colour) override;

  BitmapHandle CreateBitmap(int width, int height, std::span<const Colour> pixels) override;
  void BitBlt(int x, int y, int width, int height, const Bitmap& bitmap, int srcX, int srcY,
              uint32_t rop) override;
  void StretchBlt(int x, int y, int width, int height, const Bitmap& bitmap, int srcX, int srcY, int srcWidth,
                  int srcHeight, uint32_t rop) override;

 private:
  std::shared_ptr<FixedMetricsConfig> config_;
  std::vector<DrawCall> calls_;
  FontHandle stock_;
  FontHandle font_;
  Colour text_ = kBlack;
  Colour bk_ = kWhite;
};

// The graphics service for fixed contexts. The screen context can be made
// unavailable.
class FixedMetricsGraphics : public IGraphics {
 public:
  FixedMetricsGraphics() : config_(std::make_shared<FixedMetricsConfig>()) {}

  std::unique_ptr<IDeviceContext> GetScreenDC() override;
  // A new context sharing this service's fonts and counters.
  std::unique_ptr<FixedMetricsDC> MakeDC() const { return std::make_unique<FixedMetricsDC>(config_); }

  FixedMetricsConfig& Config() { return *config_; }
  bool screenAvailable = true;
  int screenDCs = 0;  // screen contexts handed out

 private:
  std::shared_ptr<FixedMetricsConfig> config_;
};

}  // namespace quorvel::platform
