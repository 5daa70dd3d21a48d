/*
 * Checks the fitted header title, the search for quick links and the painted reader page. The
 * drawing contexts measure with fixed character widths, so pixel results can be worked out by
 * hand, and they record their draw calls, which the page test searches by kind and rectangle. A
 * chapter has to be laid out before its page is painted.
 */
#include <gtest/gtest.h>

#include "platform/fixed_metrics_dc.h"
#include "tests/render/chapter_fixture.h"
#include "tests/titles/title_test_util.h"
#include "view/render/bitmaps.h"
#include "view/render/header_text.h"
#include "view/render/page_paint.h"

namespace quorvel {
using namespace quorvel::render;
namespace {

using platform::DrawCall;
using platform::FixedMetricsDC;
using platform::Rect;

TEST(HeaderText, TitleCasesAndCutsToFit) {
  FixedMetricsDC dc;  // 6 pixels a character: 31 fit in 190
  struct Case {
    std::u16string name, text;
  };
  // All letters are lowered first, then a-z is raised at the start and after a space, so a letter
  // after an apostrophe or hyphen stays small and double spaces survive.
  const Case cases[] = {
      {u"THE CONTENTS tree", u"The Contents Tree"},
      {u"o'neil-smith  and 2nd", u"O'neil-smith  And 2nd"},
      {u"\u00c9COLE \u00e9t\u00e9", u"\u00e9cole \u00e9t\u00e9"},  // only a-z are raised
      {std::u16string(31, u'x'), u"X" + std::u16string(30, u'x')},
      // 40 characters: cut to 31 first, then still 186 pixels: fits.
      {std::u16string(40, u'a'), u"A" + std::u16string(30, u'a')},
  };
  for (const Case& c : cases) EXPECT_EQ(HeaderText(dc, c.name), c.text);

  // A context on which the text is wider: cut until it fits, then "...".
  class WideDC : public FixedMetricsDC {
    platform::Size GetTextExtent(std::u16string_view t) override { return {static_cast<int>(t.size()) * 10, 14}; }
  } wide;
  // The dots are not counted in the fit: 19 letters of 10 pixels fill the 190 exactly, and "..."
  // comes on top.
  EXPECT_EQ(HeaderText(wide, u"abcdefghijklmnopqrstuvwxyz"), u"Abcdefghijklmnopqrs...");
}

TEST(HasQuickLinks, LooksForLinksWithShownTextOrKindOneTargets) {
  auto chapter = testing::MakeChapter("see *** here and \x1A\x1E" "\x01\x02" "there");
  const auto link = [](uint8_t kind, uint32_t offset, uint8_t length) {
    CLinkRec l;
    l.kind = kind;
    l.textOffset = offset;
    l.length = length;
    return l;
  };
  // The last argument picks the link kind. The kind 1 link covers just the stars; one kind 2 link
  // covers two codes, the other runs past the end of the text and still counts for what it covers.
  chapter->links = {link(1, 4, 3), link(2, 17, 2), link(2, 4, 200)};
  EXPECT_FALSE(HasQuickLinks(*chapter, TitleFeatures::Of(2), 1));  // only stars
  EXPECT_TRUE(HasQuickLinks(*chapter, TitleFeatures::Of(2), 2));   // the long one shows text
  chapter->links = {link(2, 17, 4)};            // 0x1A 0x1E 0x01 0x02: nothing shown
  EXPECT_FALSE(HasQuickLinks(*chapter, TitleFeatures::Of(2), 2));
  chapter->links = {link(1, 500, 3)};           // beyond the text
  EXPECT_FALSE(HasQuickLinks(*chapter, TitleFeatures::Of(2), 1));

  chapter->links = {link(1, 0, 3)};
  EXPECT_TRUE(HasQuickLinks(*chapter, TitleFeatures::Of(2), 1));
  EXPECT_FALSE(HasQuickLinks(*chapter, TitleFeatures::Of(4), 1));  // format 4 asks for targets of kind 1
  // For format 4 the kind 1 link over "see" is not enough; the answer turns when this target is
  // added.
  CTargetRec target;
  target.kind = 1;
  chapter->targets = {target};
  EXPECT_TRUE(HasQuickLinks(*chapter, TitleFeatures::Of(4), 1));
}

TEST(PaintReaderPage, HeaderAboveTheTextRectangle) {
  platform::FixedMetricsGraphics graphics;
  Typography typography(graphics);
  auto dc = graphics.MakeDC();
  const Rect client{0, 0, 240, 320};
  EXPECT_EQ(TextRectOf(client), (Rect{4, 20, 232, 320}));
  auto chapter = testing::MakeChapter("first\x02" "second");
  LayoutChapter(*chapter, *dc, TextRectOf(client).Width());
  PaintReaderPage(typography, *chapter, *dc, client, u"Name", true, 1);

  std::vector<std::pair<std::u16string, platform::Point>> texts;
  bool line = false, mark = false;
  for (const DrawCall& c : dc->Calls()) {
    if (c.kind == DrawCall::Kind::kText) texts.push_back({c.text, {c.rect.left, c.rect.top}});
    if (c.kind == DrawCall::Kind::kLine && c.rect == Rect{0, 19, 227, 19}) line = true;
    if (c.kind == DrawCall::Kind::kBlt && c.rect == Rect{227 - 14, 1, 227, 15}) mark = true;
  }
  EXPECT_EQ(texts, (std::vector<std::pair<std::u16string, platform::Point>>{{u"Name", {5, 1}}, {u"second", {4, 20}}}));
  EXPECT_TRUE(line);
  EXPECT_TRUE(mark);

  // Otherwise the mark from the first paint would still be in the record and fail the loop.
  dc->ClearCalls();
  PaintReaderPage(typography, *chapter, *dc, client, u"Name", false, 0);
  for (const DrawCall& c : dc->Calls()) EXPECT_NE(c.kind, DrawCall::Kind::kBlt);
}

}  // namespace
}  // namespace quorvel
