// Laying out and painting a chapter as the reader does: a 60 KB chapter of
// pseudo-English with bold, italic, underlined and coloured words, link
// styles, headings, bullets and indents, laid out for the 228-pixel text
// width of the portrait screen; and one 240 x 320 page painted onto an
// image (and the roomiest desktop look's 1280 x 960 page, in the serif
// face). With Qt the real fonts are used; a build without Qt measures with
// the fixed metrics (and the page benchmark only records draw calls). Each
// has a floor measured in the same run, which the measured work cannot
// beat: one measurement of each distinct character of the chapter in the
// plain font and a pass adding up the widths, and the page's lines drawn as
// one plain text run each.
#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "maker/pseudo_english.h"
#include "platform/code_page.h"
#include "platform/fixed_metrics_dc.h"
#include "titles/chapter_content.h"
#include "view/render/layout.h"
#include "view/render/line_bands.h"
#include "view/render/page_paint.h"
#include "view/render/typography.h"

#ifdef QUORVEL_HAVE_QT
#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_graphics.h"
#endif

namespace {

using namespace quorvel;
using namespace quorvel::render;

constexpr size_t kChapterBytes = 60u << 10;
constexpr int kTextWidth = 228;

// Words of the paragraphs in styles, every so often.
std::string Styled(const std::string& paragraph, size_t& word) {
  std::string out;
  size_t start = 0;
  while (start < paragraph.size()) {
    size_t end = paragraph.find(' ', start);
    if (end == std::string::npos) end = paragraph.size();
    const std::string w = paragraph.substr(start, end - start);
    switch (word++ % 23) {
      case 3: out += "\x1A" + w + "\x19"; break;
      case 8: out += "\x1B" + w + "\x19"; break;
      case 13: out += "\x1A\x1E" + w + "\x19"; break;  // as links are shown
      case 17: out += "\x1F\x02" "C00000" + w + "\x1F\x04"; break;
      default: out += w; break;
    }
    if (end < paragraph.size()) out += ' ';
    start = end + 1;
  }
  return out;
}

std::string ChapterText() {
  std::string text;
  size_t word = 0;
  int n = 0;
  for (const std::string& p : maker::PseudoEnglishParagraphs(kChapterBytes, 60)) {
    if (text.size() + p.size() + 16 > kChapterBytes) break;
    switch (n++ % 9) {
      case 0: text += "\x14\x1A" "Heading " + std::to_string(n) + "\x02"; break;
      case 4: text += "\x95" " "; break;
      case 6: text += "\x0E\x14"; break;
      default: break;
    }
    text += Styled(p, word);
    if (n % 9 == 7) text += "\x0E\x99";
    text += "\x02";
  }
  return text;
}

std::unique_ptr<LaidOutChapter> MakeChapter() {
  auto chapter = std::make_unique<LaidOutChapter>();
  const std::string text = ChapterText();
  chapter->AppendText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return chapter;
}

// The graphics service and a context to measure on.
struct Surface {
  Surface() {
#ifdef QUORVEL_HAVE_QT
    platform::EnsureGuiApplication();
    graphics = std::make_unique<platform::QtGraphics>();
#else
    graphics = std::make_unique<platform::FixedMetricsGraphics>();
#endif
    screen = graphics->GetScreenDC();
  }
  std::unique_ptr<platform::IGraphics> graphics;
  std::unique_ptr<platform::IDeviceContext> screen;
};

void BM_LayoutChapter(benchmark::State& state) {
  Surface surface;
  auto chapter = MakeChapter();
  LayoutChapter(*chapter, *surface.screen, kTextWidth);  // makes the style fonts
  for (auto _ : state) {
    LayoutChapter(*chapter, *surface.screen, kTextWidth);
    benchmark::DoNotOptimize(chapter->layout.lines.data());
  }
  state.counters["lines"] = static_cast<double>(GetLineCount(*chapter));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * chapter->TextLength()));
}
BENCHMARK(BM_LayoutChapter)->Unit(benchmark::kMicrosecond);

// The characters of [start, start + count) of the chapter's text, codes left out.
std::u16string CharactersOf(const CChapterContent& chapter, size_t start, size_t count) {
  std::string bytes;
  for (size_t i = start; i < start + count && i < chapter.TextLength(); ++i)
    if (chapter.Text()[i] >= 0x20) bytes.push_back(static_cast<char>(chapter.Text()[i]));
  return platform::AnsiToWide(bytes);
}

// The floor of the layout: what it cannot do without, the width of every
// character of the chapter. Each distinct character is measured once in
// the plain font (as the layout's per-font width table is filled), then
// one pass over the text adds up the widths from that table; no lines are
// broken, no styles or codes followed.
void BM_LayoutChapterMeasureFloor(benchmark::State& state) {
  Surface surface;
  auto chapter = MakeChapter();
  LayoutChapter(*chapter, *surface.screen, kTextWidth);  // makes the style fonts
  surface.screen->SelectFont(chapter->layout.styleFonts.fonts[0]);
  std::array<bool, 256> used{};
  for (size_t i = 0; i < chapter->TextLength(); ++i) used[chapter->Text()[i]] = chapter->Text()[i] >= 0x20;
  std::u16string distinct;
  std::string bytes;
  for (int b = 0x20; b < 256; ++b) {
    if (used[b]) bytes.push_back(static_cast<char>(b));
  }
  distinct = platform::AnsiToWide(bytes);
  std::array<int32_t, 256> widths{};
  for (auto _ : state) {
    for (size_t i = 0; i < bytes.size() && i < distinct.size(); ++i) {
      widths[static_cast<uint8_t>(bytes[i])] = surface.screen->GetTextExtent(std::u16string_view(&distinct[i], 1)).cx;
    }
    int64_t width = 0;
    for (size_t i = 0; i < chapter->TextLength(); ++i) width += widths[chapter->Text()[i]];
    benchmark::DoNotOptimize(width);
  }
  state.counters["distinct"] = static_cast<double>(bytes.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * chapter->TextLength()));
}
BENCHMARK(BM_LayoutChapterMeasureFloor)->Unit(benchmark::kMicrosecond);

// The pages painted: 0 the handheld's (240 x 320, its own look), 1 the
// roomiest desktop look (1280 x 960, the largest margins, spacing and space
// after a paragraph, in the serif face).
struct PageCase {
  platform::Rect client;
  ReadingLook look;
};

PageCase PageCaseOf(int64_t index) {
  if (index == 0) return {{0, 0, 240, 320}, {}};
  ReadingLook look;
  look.geometry = {400, 200, 0, 200, 100};
  look.face = kSerifFace;
  return {{0, 0, 1280, 960}, look};
}

// A page case laid out: the chapter in the look's face for its column.
struct Page {
  explicit Page(int64_t index) : c(PageCaseOf(index)), typography(*surface.graphics) {
    typography.SetLook(c.look);
    chapter->layout.styleFonts.face = c.look.face;
    lineHeight = GetLineHeight(typography, *surface.screen);
    text = TextRectOf(c.client, c.look.geometry, lineHeight);
    LayoutChapter(*chapter, *surface.screen, text.Width());
    top = GetLineCount(*chapter) / 2;
  }
  Surface surface;
  PageCase c;
  Typography typography;
  std::unique_ptr<LaidOutChapter> chapter = MakeChapter();
  int lineHeight = 0;
  platform::Rect text;
  int top = 0;
};

void BM_PaintPage(benchmark::State& state) {
  Page page(state.range(0));
#ifdef QUORVEL_HAVE_QT
  QImage image = platform::MakeCanvas(page.c.client.Width(), page.c.client.Height());
#endif
  for (auto _ : state) {
#ifdef QUORVEL_HAVE_QT
    platform::QtDeviceContext dc(&image);
#else
    platform::FixedMetricsDC dc;
#endif
    PaintReaderPage(page.typography, *page.chapter, dc, page.c.client, u"Heading", true, page.top);
  }
}
BENCHMARK(BM_PaintPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The floor of the page: the same page's lines, each drawn as one plain
// run where its band starts, on a cleared page; no styles, colours,
// bullets, rules, heading or status line.
void BM_PaintPageTextFloor(benchmark::State& state) {
  Page page(state.range(0));
  const LaidOutChapter& chapter = *page.chapter;
  std::vector<std::pair<int, std::u16string>> lines;
  for (int i = page.top; i < GetLineCount(chapter); ++i) {
    const int y = page.text.top + LineTop(chapter, page.top, i, page.lineHeight, page.c.look.geometry);
    if (y >= page.text.bottom) break;
    const CLineRec& line = chapter.layout.lines[static_cast<size_t>(i)];
    lines.emplace_back(y, CharactersOf(chapter, line.start, line.count));
  }
#ifdef QUORVEL_HAVE_QT
  QImage image = platform::MakeCanvas(page.c.client.Width(), page.c.client.Height());
#endif
  for (auto _ : state) {
#ifdef QUORVEL_HAVE_QT
    platform::QtDeviceContext dc(&image);
#else
    platform::FixedMetricsDC dc;
#endif
    dc.FillSolidRect(page.c.client, dc.GetWindowColour());
    dc.SelectFont(chapter.layout.styleFonts.fonts[0]);
    for (const auto& [y, text] : lines) dc.ExtTextOut(page.text.left, y, 0, text);
  }
  state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_PaintPageTextFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
