// qtitle render: a chapter page painted with the real fonts into a PNG.
#include <gtest/gtest.h>

#include <QImage>

#include "maker/title_writer.h"
#include "view/render/reading_look.h"
#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle {
namespace {

using testing::RunQtitle;

bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

class RenderCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    maker::TitleDescription d;
    d.name = "Pages";
    d.format = 2;
    d.contents = {maker::ContentsNode::Chapter(0, "FIRST chapter")};
    std::string text = "\x02";
    for (int i = 0; i < 60; ++i) text += "Words that fill a page of the reader. \x02";
    d.chapters = {text};
    testing::WriteFile(title, maker::WriteTitle(d).file);
  }
  platform::testing::TempDir dir;
  const std::string title = dir / "Pages.pdb";
  const std::string png = dir / "page.png";
};

TEST_F(RenderCommandTest, PaintsTheHeaderAndTheText) {
  const auto r = RunQtitle({"render", title, "0", "-o", png});
  ASSERT_EQ(r.code, 0) << r.err;
  const QImage page(QString::fromStdString(png));
  ASSERT_EQ(page.size(), QSize(240, 320));
  // The header's bottom row: a line as wide as the view less a scroll bar.
  EXPECT_TRUE(Dark(page, 0, 19));
  EXPECT_TRUE(Dark(page, 226, 19));
  EXPECT_FALSE(Dark(page, 227, 19));
  // Text in the header and in the first line band below it; nothing left
  // of the text rectangle.
  auto inkIn = [&](int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (Dark(page, x, y)) return true;
    return false;
  };
  EXPECT_TRUE(inkIn(5, 1, 200, 18));
  EXPECT_TRUE(inkIn(4, 20, 232, 34));
  EXPECT_FALSE(inkIn(0, 20, 4, 320));
}

TEST_F(RenderCommandTest, TakesSizeAndTopLine) {
  const auto r = RunQtitle({"render", title, "0", "-o", png, "--width", "100", "--height", "60", "--top", "500"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(100, 60));
}

// Each preset and theme: the page in the theme's background, its text in
// the theme's colour inside the preset's column; the defaults are the
// handheld's page in the light theme.
TEST_F(RenderCommandTest, DrawsThePresetAndThemeAsked) {
  struct Case {
    std::vector<std::string> options;
    render::ThemeKind theme;
    int textLeft;  // the text column's left edge
  };
  const Case cases[] = {
      {{}, render::ThemeKind::kLight, 4},
      {{"--preset", "handheld", "--theme", "sepia"}, render::ThemeKind::kSepia, 4},
      {{"--preset", "Comfortable", "--theme", "dark"}, render::ThemeKind::kDark, 4 + 28},
      {{"--theme", "dark"}, render::ThemeKind::kDark, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> args = {"render", title, "0", "-o", png, "--width", "480", "--height", "200"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto r = RunQtitle(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const QImage page(QString::fromStdString(png));
    const render::Theme theme = render::ThemeOf(c.theme);
    const QRgb background = qRgb(platform::RedOf(theme.background), platform::GreenOf(theme.background),
                                 platform::BlueOf(theme.background));
    EXPECT_EQ(page.pixel(1, 190), background);
    // The leftmost pixel that differs from the background below the header.
    int left = page.width();
    for (int y = 21; y < page.height(); ++y)
      for (int x = 0; x < left; ++x)
        if (page.pixel(x, y) != background) left = x;
    EXPECT_GE(left, c.textLeft);
    EXPECT_LT(left, c.textLeft + 4);
  }
}

TEST_F(RenderCommandTest, RefusesBadArgumentsWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    int code;
  };
  const Case cases[] = {
      {{"render", title, "0"}, 2},                                  // no -o
      {{"render", title, "0", "-o", png, "--width", "x"}, 2},
      {{"render", title, "0", "-o", png, "--width", "0"}, 1},
      {{"render", title, "0", "-o", png, "--height", "100000"}, 1},
      {{"render", title, "1", "-o", png}, 1},                       // out of range
      {{"render", title, "0", "-o", dir / "no/such/folder/page.png"}, 1},
      {{"render", title, "0", "-o", png, "--preset", "roomy"}, 2},
      {{"render", title, "0", "-o", png, "--theme", "desktop"}, 2},
      {{"render", title, "0", "-o", png, "--theme"}, 2},
  };
  for (const Case& c : cases) {
    const auto r = RunQtitle(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

}  // namespace
}  // namespace quorvel::qtitle
