/*
 * Checks the text measurements that Typography keeps between calls: the line height, the packed
 * average character size and the dialog unit conversion built on it. Successful measurements are
 * kept, so later failures of the graphics do not matter, while failed ones are tried again on the
 * next call.
 */
#include "view/render/typography.h"

#include <gtest/gtest.h>

#include "platform/fixed_metrics_dc.h"
#include "tests/titles/title_test_util.h"

namespace quorvel {
using namespace quorvel::render;
namespace {

using platform::FixedMetricsGraphics;

TEST(GetLineHeight, MeasuresTahomaOnceAndRestoresTheFont) {
  FixedMetricsGraphics graphics;
  Typography typography(graphics);
  auto dc = graphics.MakeDC();
  const platform::FontHandle before = dc->GetSelectedFont();
  EXPECT_EQ(GetLineHeight(typography, *dc), 14);
  EXPECT_EQ(dc->GetSelectedFont(), before);
  graphics.Config().failFontCreation = true;  // no longer needed: the height is kept
  EXPECT_EQ(GetLineHeight(typography, *dc), 14);
  EXPECT_FALSE(typography.TakeMemoryShortage());
}

TEST(GetLineHeight, MemoryShortageIsNotedOnceAndNotKept) {
  FixedMetricsGraphics graphics;
  Typography typography(graphics);
  auto dc = graphics.MakeDC();
  graphics.Config().fontCreationThrows = true;
  // 12 is the fallback height. It must not be stored, or the later call would not get the measured
  // 14.
  EXPECT_EQ(GetLineHeight(typography, *dc), 12);
  EXPECT_TRUE(typography.TakeMemoryShortage());
  EXPECT_FALSE(typography.TakeMemoryShortage());  // taken
  graphics.Config().fontCreationThrows = false;
  EXPECT_EQ(GetLineHeight(typography, *dc), 14);
  EXPECT_FALSE(typography.TakeMemoryShortage());
}

TEST(GetAverageCharWidth, PacksHeightAndRoundedWidth) {
  FixedMetricsGraphics graphics;
  // The height sits in the upper 16 bits and the width in the lower 16, here 0x000E0006.
  Typography typography(graphics);
  // 52 characters of 6 pixels: (312 / 26 + 1) / 2 = 6.
  EXPECT_EQ(GetAverageCharWidth(typography), (14u << 16) | 6u);
  graphics.screenAvailable = false;  // kept from the first call
  EXPECT_EQ(GetAverageCharWidth(typography), (14u << 16) | 6u);
}

TEST(GetAverageCharWidth, NoScreenGivesZeroUntilThereIsOne) {
  FixedMetricsGraphics graphics;
  Typography typography(graphics);
  graphics.screenAvailable = false;
  EXPECT_EQ(GetAverageCharWidth(typography), 0u);
  graphics.screenAvailable = true;
  EXPECT_EQ(GetAverageCharWidth(typography), (14u << 16) | 6u);
}

TEST(DluToPixelsX, ScalesByTheAverageWidthTruncating) {
  FixedMetricsGraphics graphics;
  Typography typography(graphics);
  struct Case {
    uint32_t average;
    int units, pixels;
  };
  // The conversion is units * average / 4, cut towards zero: 3 * 6 / 4 = 4.5 gives 4, 3 * 5 / 4 =
  // 3.75 gives 3, and -4.5 gives -4, where rounding down would give -5.
  for (const Case& c : {Case{6, 3, 4}, Case{5, 3, 3}, Case{6, -3, -4}, Case{7, 0, 0}}) {
    // Writing the kept value directly lets a case choose its width without measuring.
    typography.averageCharSize = (14u << 16) | c.average;
    EXPECT_EQ(DluToPixelsX(typography, c.units), c.pixels) << c.average << " " << c.units;
  }
}

}  // namespace
}  // namespace quorvel
