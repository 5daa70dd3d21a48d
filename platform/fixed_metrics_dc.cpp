/*
 * Answers measuring calls from constants and turns each drawing call into a DrawCall at the end of
 * calls_, so records keep the order of drawing. Contexts made by one FixedMetricsGraphics hold the
 * same FixedMetricsConfig: a font list or fault switch changed there acts on all of them, and
 * their counts add up together. The selected font and the colours belong to one context and are
 * copied into each text record, so later changes leave earlier records as they were.
 */
#include "platform/fixed_metrics_dc.h"

#include <new>

namespace quorvel::platform {
namespace {

// Folds only the letters A to Z: "ARIAL" equals "arial", while accented letters must match
// exactly.
bool SameFace(std::u16string_view a, std::u16string_view b) {
  // Also keeps b[i] in range below, as the loop runs to the length of a.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x - u'A' + u'a');
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y - u'A' + u'a');
    if (x != y) return false;
  }
  return true;
}

DrawCall Shape(DrawCall::Kind kind, const Rect& rect, Colour colour) {
  DrawCall call;
  call.kind = kind;
  call.rect = rect;
  call.colour = colour;
  return call;
}

FontStyleInfo Style(const char16_t* face, const char16_t* name, int weight, bool italic) {
  FontStyleInfo info;
  info.logFont.height = 16;
  info.logFont.weight = weight;
  info.logFont.italic = italic;
  info.logFont.faceName = face;
  info.styleName = name;
  info.trueType = true;
  return info;
}

}  // namespace

std::vector<FontStyleInfo> DefaultFixedFonts() {
  std::vector<FontStyleInfo> fonts;
  for (const char16_t* face : {u"Tahoma", u"Arial"}) {
    fonts.push_back(Style(face, u"Regular", kFontWeightNormal, false));
    fonts.push_back(Style(face, u"Bold", kFontWeightBold, false));
    fonts.push_back(Style(face, u"Italic", kFontWeightNormal, true));
    fonts.push_back(Style(face, u"Bold Italic", kFontWeightBold, true));
  }
  return fonts;
}

FixedMetricsConfig::FixedMetricsConfig() : fonts(DefaultFixedFonts()) {}

// A null config is replaced by a default one, so config_ is never null and the methods use it
// unchecked.
FixedMetricsDC::FixedMetricsDC(std::shared_ptr<FixedMetricsConfig> config)
    : config_(config ? std::move(config) : std::make_shared<FixedMetricsConfig>()) {
  LogFont stock;
  stock.height = 16;
  stock.faceName = u"System";
  // Made directly, not through CreateFontIndirect, so the fault switches do not touch the stock
  // font and fontsCreated does not count it.
  stock_ = std::make_shared<Font>(stock);
  font_ = stock_;
}

void FixedMetricsDC::EnumFontFamilies(std::u16string_view face, const FontStyleCallback& callback) {
  // A copy, so a callback that changes the list cannot upset the walk.
  const std::vector<FontStyleInfo> fonts = config_->fonts;
  for (const FontStyleInfo& info : fonts) {
    // The callback runs only for a matching face; its false ends the whole walk.
    if (SameFace(info.logFont.faceName, face) && !callback(info)) return;
  }
}

FontHandle FixedMetricsDC::CreateFontIndirect(const LogFont& description) {
  // Tested first, so with both switches set the call throws. Neither failure is counted.
  if (config_->fontCreationThrows) throw std::bad_alloc();
  if (config_->failFontCreation) return nullptr;
  ++config_->fontsCreated;
  return std::make_shared<Font>(description);
}

FontHandle FixedMetricsDC::GetStockFont() { return stock_; }

FontHandle FixedMetricsDC::SelectFont(FontHandle font) {
  // Ignoring null keeps font_ set at all times, which ExtTextOut relies on when it reads the
  // description.
  if (!font) return nullptr;
  FontHandle previous = std::move(font_);
  font_ = std::move(font);
  return previous;
}

TextMetrics FixedMetricsDC::GetTextMetrics() {
  TextMetrics m;
  m.height = kFixedLineHeight;
  // Ascent and descent must add up to kFixedLineHeight: 11 + 3 = 14.
  m.ascent = 11;
  m.descent = 3;
  m.aveCharWidth = kFixedCharWidth;
  return m;
}

Colour FixedMetricsDC::SetTextColor(Colour colour) {
  const Colour previous = text_;
  text_ = colour;
  return previous;
}

Colour FixedMetricsDC::SetBkColor(Colour colour) {
  const Colour previous = bk_;
  bk_ = colour;
  return previous;
}

Size FixedMetricsDC::GetTextExtent(std::u16string_view text) {
  ++config_->extentCalls;
  // Width counts 16-bit units: 5 units give 30 x 14, a surrogate pair counts as two, and empty
  // text is 0 wide but still 14 high.
  return {static_cast<int>(text.size()) * kFixedCharWidth, kFixedLineHeight};
}

void FixedMetricsDC::ExtTextOut(int x, int y, unsigned options, std::u16string_view text) {
  DrawCall call;
  call.kind = DrawCall::Kind::kText;
  // Three units at (10, 20) give {10, 20, 28, 34}. The width is worked out here, not by
  // GetTextExtent, so drawing does not raise extentCalls.
  call.rect = {x, y, x + static_cast<int>(text.size()) * kFixedCharWidth, y + kFixedLineHeight};
  call.text = text;
  call.options = options;
  call.colour = text_;
  call.bkColour = bk_;
  call.font = font_->Description();
  calls_.push_back(std::move(call));
}

void FixedMetricsDC::FillSolidRect(const Rect& rect, Colour colour) {
  calls_.push_back(Shape(DrawCall::Kind::kFill, rect, colour));
}

// An inversion has no colour of its own, so 0 fills the field.
void FixedMetricsDC::InvertRect(const Rect& rect) { calls_.push_back(Shape(DrawCall::Kind::kInvert, rect, 0)); }

void FixedMetricsDC::DrawLine(int x1, int y1, int x2, int y2, Colour colour) {
  calls_.push_back(Shape(DrawCall::Kind::kLine, {x1, y1, x2, y2}, colour));
}

void FixedMetricsDC::FillEllipse(const Rect& box, Colour colour) {
  calls_.push_back(Shape(DrawCall::Kind::kEllipse, box, colour));
}

BitmapHandle FixedMetricsDC::CreateBitmap(int width, int height, std::span<const Colour> pixels) {
  // Dividing avoids a product that could overflow, and the width test before it rules out division
  // by zero. For 3 x 2, 5 pixels give 5 / 3 = 1, too few; 7 give 2, enough.
  if (width <= 0 || height <= 0 || pixels.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) {
    return nullptr;
  }
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Copies the first n pixels; surplus ones are dropped.
  return std::make_shared<FixedBitmap>(width, height, std::vector<Colour>(pixels.begin(), pixels.begin() + n));
}

void FixedMetricsDC::BitBlt(int x, int y, int width, int height, const Bitmap& bitmap, int srcX, int srcY,
                            uint32_t rop) {
  DrawCall call;
  call.kind = DrawCall::Kind::kBlt;
  // The area is recorded as asked for, without clipping to the bitmap's size.
  call.rect = {x, y, x + width, y + height};
  call.source = {srcX, srcY};
  call.rop = rop;
  // Keep the bitmap alive for the test: the recorded handle shares it when
  // it is one of ours, else a copy of its size stands in.
  if (auto* fixed = dynamic_cast<const FixedBitmap*>(&bitmap)) {
    // Copies the pixels into a new bitmap, so the record stays valid after the caller's bitmap is
    // gone.
    call.bitmap = std::make_shared<FixedBitmap>(fixed->GetSize().cx, fixed->GetSize().cy, fixed->Pixels());
  } else {
    call.bitmap = std::make_shared<Bitmap>(bitmap.GetSize().cx, bitmap.GetSize().cy);
  }
  calls_.push_back(std::move(call));
}

void FixedMetricsDC::StretchBlt(int x, int y, int width, int height, const Bitmap& bitmap, int srcX, int srcY,
                                int srcWidth, int srcHeight, uint32_t rop) {
  DrawCall call;
  call.kind = DrawCall::Kind::kStretch;
  call.rect = {x, y, x + width, y + height};
  call.source = {srcX, srcY};
  // Kept apart from the target size, so a reader can work out the scaling.
  call.sourceSize = {srcWidth, srcHeight};
  call.rop = rop;
  if (auto* fixed = dynamic_cast<const FixedBitmap*>(&bitmap)) {
    call.bitmap = std::make_shared<FixedBitmap>(fixed->GetSize().cx, fixed->GetSize().cy, fixed->Pixels());
  } else {
    call.bitmap = std::make_shared<Bitmap>(bitmap.GetSize().cx, bitmap.GetSize().cy);
  }
  calls_.push_back(std::move(call));
}

std::unique_ptr<IDeviceContext> FixedMetricsGraphics::GetScreenDC() {
  // A refused request is not counted. Calling MakeDC directly passes by both this switch and the
  // counter.
  if (!screenAvailable) return nullptr;
  ++screenDCs;
  return MakeDC();
}

}  // namespace quorvel::platform
