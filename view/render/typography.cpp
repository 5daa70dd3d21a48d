/*
 * Measures text with temporary fonts and keeps the results in Typography, where 0 means not yet
 * known. The line height is forgotten when the text size, face or body size changes; the average
 * character size comes from a fixed font and needs no such reset.
 */
#include "view/render/typography.h"

#include <cstdint>
#include <new>

#include "view/render/fonts.h"

namespace quorvel::render {
namespace {

constexpr char16_t kMeasuringAlphabet[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int kFallbackLineHeight = 12;

}  // namespace

int GetLineHeight(Typography& typography, platform::IDeviceContext& dc) {
  if (typography.lineHeight != 0) return typography.lineHeight;
  platform::FontHandle font;
  try {
    font = CreateFaceFont(dc, typography.Look().face, typography.BodyPoints(), 0);
  } catch (const std::bad_alloc&) {
    typography.NoteMemoryShortage();
    return kFallbackLineHeight;
  }
  platform::TextMetrics metrics;
  {
    // The inner block ends the keeper's life before that of font.
    const platform::SelectedFontKeeper keeper(dc);
    dc.SelectFont(font);
    metrics = dc.GetTextMetrics();
  }
  const int height = metrics.height + metrics.externalLeading;
  // A context that reports no height is not believed: a line is never empty.
  if (height <= 0 || height > INT16_MAX) return kFallbackLineHeight;
  // The range check above makes this narrowing lossless. Later calls return this height whatever
  // dc they pass.
  typography.lineHeight = static_cast<int16_t>(height);
  return typography.lineHeight;
}

uint32_t GetAverageCharWidth(Typography& typography) {
  if (typography.averageCharSize != 0) return typography.averageCharSize;
  const std::unique_ptr<platform::IDeviceContext> screen = typography.Graphics().GetScreenDC();
  if (!screen) return 0;
  platform::FontHandle font = CreateStyledFont(*screen, u"Arial", std::nullopt, 9, 0);
  platform::Size size;
  {
    const platform::SelectedFontKeeper keeper(*screen);
    screen->SelectFont(font);
    size = screen->GetTextExtent(kMeasuringAlphabet);
  }
  // The alphabet has 52 letters, so this halves a 26th, rounding up: 338 pixels give 13, then 7.
  const uint32_t average = static_cast<uint32_t>((size.cx / 26 + 1) / 2) & 0xFFFF;
  typography.averageCharSize = static_cast<uint32_t>(size.cy) << 16 | average;
  return typography.averageCharSize;
}

int DluToPixelsX(Typography& typography, int dialogUnits) {
  // Multiplying first keeps precision: width 7 and 50 units give 350 / 4 = 87.
  return static_cast<int>(GetAverageCharWidth(typography) & 0xFFFF) * dialogUnits / 4;
}

}  // namespace quorvel::render
