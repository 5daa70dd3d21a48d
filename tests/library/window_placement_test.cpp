// The window's placement between runs: the stored text, what is refused,
// and clamping to the screen.
#include "library/window_placement.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(WindowPlacementTest, TheTextGoesBothWaysAndAnythingElseIsRefused) {
  const WindowPlacement placed{561, -20, 480, 640, true};
  EXPECT_EQ(FormatWindowPlacement(placed), u"561,-20,480,640,1");
  EXPECT_EQ(ParseWindowPlacement(FormatWindowPlacement(placed)), placed);
  const std::u16string refused[] = {
      u"",                 // never stored
      u"AdnQywADAAAAAAH",  // the older saved-geometry form
      u"1,2,3,4",          u"1,2,3,4,5",      u"1,2,0,4,0",     u"1,2,3,-4,0", u"1,2,3,4,0,",
      u"1, 2,3,4,0",       u"1,2,3,4,0x",     u"99999999999,2,3,4,0", u"1,2,3,4,\u00e9",
  };
  for (const std::u16string& text : refused) {
    EXPECT_FALSE(ParseWindowPlacement(text).has_value()) << std::string(text.begin(), text.end());
  }
}

TEST(WindowPlacementTest, APlacementIsClampedToTheScreen) {
  const platform::Rect screen{0, 25, 1280, 800};  // its free area: below a top bar
  struct Case {
    WindowPlacement stored, expected;
  };
  const Case cases[] = {
      {{100, 100, 480, 640}, {100, 100, 480, 640}},          // fits: unchanged
      {{1142, 520, 480, 640}, {800, 160, 480, 640}},         // off the bottom right: moved in
      {{-300, 0, 480, 640}, {0, 25, 480, 640}},              // off the top left
      {{200, 100, 1920, 2160, true}, {0, 25, 1280, 775, true}},  // from a larger screen: no larger than this one
  };
  for (const Case& c : cases) EXPECT_EQ(ClampWindowPlacement(c.stored, screen), c.expected);
  EXPECT_EQ(ClampWindowPlacement({5, 6, 7, 8}, {}), (WindowPlacement{5, 6, 7, 8}));
}

}  // namespace
}  // namespace quorvel
