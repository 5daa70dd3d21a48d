/*
 * Checks bitmap loading by name and centred drawing against a context that records its draw calls.
 * Each bitmap is loaded from the same context it is drawn on, and the recorded rectangles and
 * raster operations are then compared. The handle is passed as a variable because drawing can
 * release it and leave it null.
 */
#include "view/render/bitmaps.h"

#include <gtest/gtest.h>

#include "platform/fixed_metrics_dc.h"

namespace quorvel {
using namespace quorvel::render;
namespace {

using platform::DrawCall;
using platform::FixedMetricsDC;

TEST(BitmapResources, HaveTheirSizes) {
  FixedMetricsDC dc;
  struct Case {
    std::string_view name;
    platform::Size size;
  };
  // Sizes are width, then height; an unknown name gives null instead of a bitmap.
  for (const Case& c : {Case{kIdbAnnotation, {12, 12}}, Case{kIdbImage, {22, 12}}, Case{kIdbTable, {22, 12}}, Case{kIdbQuickLinks, {14, 14}}}) {
    const platform::BitmapHandle bitmap = LoadBitmapResource(dc, c.name);
    ASSERT_NE(bitmap, nullptr) << c.name;
    EXPECT_EQ(bitmap->GetSize(), c.size) << c.name;
  }
  EXPECT_EQ(LoadBitmapResource(dc, "IDB_NONE"), nullptr);
}

TEST(DrawBitmapCentered, CentresInLargerBoxesAndStartsAtTheCornerOfSmallerOnes) {
  struct Case {
    int width, height;
    platform::Point at;
  };
  // A 22 x 12 bitmap.
  const Case cases[] = {
      {22, 16, {10, 22}},  // taller box: moved down by 2
      {31, 12, {14, 20}},  // wider box: (31 - 22) / 2 = 4
      {10, 5, {10, 20}},   // smaller box: from its corner, not clipped
  };
  for (const Case& c : cases) {
    FixedMetricsDC dc;
    platform::BitmapHandle bitmap = LoadBitmapResource(dc, kIdbImage);
    // The box starts at (10, 20). In the 22 x 16 case the spare height is 16 - 12 = 4, half of it
    // goes above, and the bitmap lands at y = 22. With the last flag false the handle must
    // survive.
    DrawBitmapCentered(dc, 10, 20, c.width, c.height, bitmap, platform::kSrcAnd, false, false);
    ASSERT_EQ(dc.Calls().size(), 1u);
    const DrawCall& call = dc.Calls()[0];
    EXPECT_EQ(call.kind, DrawCall::Kind::kBlt);
    EXPECT_EQ(call.rect, (platform::Rect{c.at.x, c.at.y, c.at.x + 22, c.at.y + 12}));
    EXPECT_EQ(call.rop, platform::kSrcAnd);
    EXPECT_NE(bitmap, nullptr);
  }
}

TEST(DrawBitmapCentered, FillsWhiteFirstAndReleasesWhenAsked) {
  FixedMetricsDC dc;
  platform::BitmapHandle bitmap = LoadBitmapResource(dc, kIdbAnnotation);
  DrawBitmapCentered(dc, 0, 0, 20, 20, bitmap, platform::kSrcCopy, true, true);
  ASSERT_EQ(dc.Calls().size(), 2u);
  EXPECT_EQ(dc.Calls()[0].kind, DrawCall::Kind::kFill);
  EXPECT_EQ(dc.Calls()[0].rect, (platform::Rect{0, 0, 20, 20}));
  EXPECT_EQ(dc.Calls()[0].colour, platform::kWhite);
  // (20 - 12) / 2 = 4 on both axes, so the bitmap covers 4 to 16.
  EXPECT_EQ(dc.Calls()[1].rect, (platform::Rect{4, 4, 16, 16}));
  EXPECT_EQ(bitmap, nullptr);

  // A missing bitmap draws nothing.
  dc.ClearCalls();
  // The handle is null from the release above, and asking for another release is allowed.
  DrawBitmapCentered(dc, 0, 0, 20, 20, bitmap, platform::kSrcCopy, false, true);
  EXPECT_TRUE(dc.Calls().empty());
}

}  // namespace
}  // namespace quorvel
