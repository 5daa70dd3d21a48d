// Fuzz target: any bytes as a decoded chapter's display text, laid out once
// at each of a few widths on the fixed-metrics context (every character 6
// pixels), every line painted and hit-tested.
//
// Input: byte 0 holds options (bits 0-1 how many annotation markers to
// insert, bit 4 a wide extra width); byte 1 the extra width; the next two
// bytes per marker its position; the rest is the text, as it is (the
// limits of a chapter near 65535 bytes are the unit tests' to show: a text
// that long would make each input a thousand times slower).
//
// The walk below reads the text item by item (view/render/chapter_items.h) with
// the advances layout, painting and hit testing give each item, and checks
// the line table, the painted calls and the hit test against it.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/code_page.h"
#include "platform/fixed_metrics_dc.h"
#include "platform/user_interface.h"
#include "titles/chapter_content.h"
#include "view/render/chapter_items.h"
#include "view/render/layout.h"
#include "view/render/paint.h"
#include "view/render/style.h"
#include "view/render/typography.h"

using namespace quorvel::render;

namespace {

using namespace quorvel;
using platform::DrawCall;
using platform::FixedMetricsDC;

struct Item {
  size_t pos;
  ChapterItem item;
};

// The items of [begin, stop), read as layout and painting read them.
void ReadItems(const LaidOutChapter& c, size_t begin, size_t stop, std::vector<Item>& out) {
  out.clear();
  const size_t end = c.layout.textEnd;
  for (size_t pos = begin; pos < stop;) {
    const ChapterItem item = ReadItem(c.Text(), pos, end);
    CHECK(item.length >= 1 && pos + item.length <= end);
    out.push_back({pos, item});
    pos += item.length;
  }
}

// The same for one line at a time: the items stay valid until the next
// call (one buffer, so that checking a long chapter does not allocate per
// line).
const std::vector<Item>& ItemsOf(const LaidOutChapter& c, size_t begin, size_t stop) {
  static std::vector<Item> items;
  ReadItems(c, begin, stop, items);
  return items;
}

bool IsChar(ItemKind k) { return k == ItemKind::kChar; }

// Advance of an item in layout (bullet: measured + 5) or in painting and
// hit testing (bullet 10).
int Advance(const ChapterItem& item, bool painting) {
  switch (item.kind) {
    case ItemKind::kChar: return platform::kFixedCharWidth;
    case ItemKind::kBullet: return painting ? kBulletWidth : platform::kFixedCharWidth + kBulletExtra;
    case ItemKind::kMarker: return kAnnotationIconWidth;
    case ItemKind::kNumber: return kNumberWidth;
    case ItemKind::kAnchor: return kAnchorIconWidth;
    default: return 0;
  }
}

int AlignedStart(const CLineRec& line, int x, int band) {
  switch (line.flags & kAlignMask) {
    case kAlignCentre: return x + (band / 2 - static_cast<int>(line.width / 2));
    case kAlignRight: return x + band - static_cast<int>(line.width);
    default: return x;
  }
}

// The line table against the text: lines in order, each ending on an item
// boundary, separated only by the codes that end lines; widths, styles and
// paragraphs as the items give them; each line starts in the colour the
// items before it leave.
void CheckTable(const LaidOutChapter& c) {
  const CChapterLayout& l = c.layout;
  const size_t end = l.textEnd;
  CHECK(end == TextEndOf(c.Text(), c.TextLength()));
  const auto& lines = l.lines;
  CHECK(!lines.empty() && lines[0].start == 0);
  CHECK(!l.paragraphFirstLines.empty() && l.paragraphFirstLines[0] == 0);
  size_t paragraph = 1;  // the next entry of paragraphFirstLines
  uint8_t startStyle = kPlainLeft;
  platform::Colour colour = l.defaultColour;
  for (size_t i = 0; i < lines.size(); ++i) {
    const CLineRec& line = lines[i];
    const size_t stop = size_t{line.start} + line.count;
    CHECK(stop <= end);
    CHECK(line.colour == colour);
    const std::vector<Item>& items = ItemsOf(c, line.start, stop);
    int64_t width = 0;
    uint8_t style = startStyle;
    for (size_t k = 0; k < items.size(); ++k) {
      const ChapterItem& it = items[k].item;
      CHECK(it.kind != ItemKind::kParagraphEnd);
      CHECK(it.kind != ItemKind::kRule || k + 1 == items.size());
      CHECK(it.kind != ItemKind::kIndent || it.value == kIndentEnd);
      if (it.kind == ItemKind::kStyle || it.kind == ItemKind::kAlign) style = AddStyle(style, it.value);
      if (it.kind == ItemKind::kColour) colour = it.colour;
      if (it.kind == ItemKind::kDefaultColour) colour = l.defaultColour;
      width += Advance(it, false);
    }
    CHECK(line.width == std::min<int64_t>(width, std::numeric_limits<uint16_t>::max()));
    CHECK((line.flags & kStyleMask) == (startStyle & kStyleMask));
    CHECK((line.flags & kAlignMask) == (style & kAlignMask));
    if (i + 1 == lines.size()) {
      CHECK(stop == end);
      break;
    }
    // What lies between this line and the next.
    const size_t next = lines[i + 1].start;
    CHECK(next >= stop && next - stop <= 2 && next <= end);
    const bool rule = !items.empty() && items.back().item.kind == ItemKind::kRule;
    bool newParagraph = rule;
    if (next == stop) {
      CHECK(line.count > 0);
    } else if (next - stop == 1) {
      const uint8_t b = c.Text()[stop];
      if (rule) {
        CHECK(items.back().item.kindByte && b >= kRuleKindFirst && b <= kRuleKindLast);
      } else {
        CHECK(ReadItem(c.Text(), stop, end).kind == ItemKind::kParagraphEnd);
        newParagraph = true;
      }
    } else {
      CHECK(!rule && ReadItem(c.Text(), stop, end).kind == ItemKind::kIndent);
    }
    const bool listed =
        paragraph < l.paragraphFirstLines.size() && l.paragraphFirstLines[paragraph] == i + 1;
    CHECK(listed == newParagraph);
    if (listed) ++paragraph;
    // A cut line goes on in the style it ended with; others start plain.
    startStyle = next == stop && !rule ? style : kPlainLeft;
  }
  CHECK(paragraph == l.paragraphFirstLines.size());
}

// The lookups on every step-th line from first.
void CheckLookups(const LaidOutChapter& c, int first, int step) {
  const auto& lines = c.layout.lines;
  const int n = GetLineCount(c);
  CHECK(n == static_cast<int>(lines.size()));
  CHECK(LineOfOffset(c, -1) == 0);
  CHECK(LineOfOffset(c, 1L << 20) == n - 1);
  std::vector<bool> starts(static_cast<size_t>(n) + 1, false);
  for (uint16_t p : c.layout.paragraphFirstLines) starts[p] = true;
  starts[n] = true;
  for (int i = first; i < n; i += step) {
    CHECK(LineOfOffset(c, lines[i].start) == i);
    if (i + 1 < n) CHECK(LineOfOffset(c, lines[i + 1].start - 1L) == i);
    const auto [from, to] = ParagraphOfLine(c, i);
    CHECK(from <= i && i <= to && to < n && starts[from] && starts[to + 1]);
    for (int k = from + 1; k <= to && k - from <= 64; ++k) CHECK(!starts[k]);
  }
}

// One expected drawing call: kind, left, top, and for text its characters.
struct Expected {
  DrawCall::Kind kind;
  int left;
  int top;
  std::u16string text;
};

void CheckPaint(LaidOutChapter& c, FixedMetricsDC& dc, int line, int x, int y, int h, int band) {
  const CLineRec& rec = c.layout.lines[line];
  dc.ClearCalls();
  PaintLine(c, dc, line, x, y, h, band);
  std::vector<Expected> want;
  int cx = std::max(0, AlignedStart(rec, x, band));
  const int indent = rec.indent;
  const std::vector<Item>& items = ItemsOf(c, rec.start, size_t{rec.start} + rec.count);
  size_t run = rec.start;
  auto flush = [&](size_t to) {
    while (run < to) {
      const size_t n = std::min<size_t>(to - run, 512);
      want.push_back({DrawCall::Kind::kText, cx + indent, y, platform::AnsiToWide(c.Text() + run, n)});
      cx += static_cast<int>(n) * platform::kFixedCharWidth;
      run += n;
    }
  };
  for (const Item& it : items) {
    if (IsChar(it.item.kind)) continue;
    flush(it.pos);
    run = it.pos + it.item.length;
    const int at = cx + indent;
    switch (it.item.kind) {
      case ItemKind::kMarker: want.push_back({DrawCall::Kind::kBlt, at, y, {}}); break;
      case ItemKind::kAnchor: want.push_back({DrawCall::Kind::kBlt, at, y + 2, {}}); break;
      case ItemKind::kBullet: want.push_back({DrawCall::Kind::kEllipse, at + 3, y + 5, {}}); break;
      case ItemKind::kNumber: {
        const std::string digits = std::to_string(it.item.value);
        want.push_back({DrawCall::Kind::kText, at, y, std::u16string(digits.begin(), digits.end())});
        break;
      }
      case ItemKind::kRule:
        want.push_back({DrawCall::Kind::kLine, -1, y + h / 2, {}});
        if (it.item.value >= 0xE0) want.push_back({DrawCall::Kind::kLine, -1, y + h / 2 + 1, {}});
        break;
      default: break;
    }
    cx += Advance(it.item, true);
  }
  flush(size_t{rec.start} + rec.count);
  const auto& calls = dc.Calls();
  CHECK(calls.size() == want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    CHECK(calls[k].kind == want[k].kind && calls[k].rect.top == want[k].top);
    if (want[k].left >= 0) CHECK(calls[k].rect.left == want[k].left);
    if (want[k].kind == DrawCall::Kind::kText) CHECK(calls[k].text == want[k].text);
  }
}

// The hit test against the items' spans: a tap returns the item of
// positive advance under it, else -1.
void CheckHits(LaidOutChapter& c, FixedMetricsDC& dc, int line, int x, int band, uint32_t seed) {
  const CLineRec& rec = c.layout.lines[line];
  const int x0 = AlignedStart(rec, x, band) + rec.indent;
  struct Span {
    int from, to;
    size_t pos;
  };
  std::vector<Span> spans;
  int cx = x0;
  for (const Item& it : ItemsOf(c, rec.start, size_t{rec.start} + rec.count)) {
    const int w = Advance(it.item, true);
    if (w > 0) spans.push_back({cx, cx + w, it.pos});
    cx += w;
  }
  std::vector<int> taps = {x0 - 1, x0, cx - 1, cx, x0 + static_cast<int>(seed % 300) - 20};
  // Both edges of two spans picked by the seed.
  for (uint32_t k : {seed, seed / 7}) {
    if (spans.empty()) break;
    const Span& s = spans[k % spans.size()];
    taps.push_back(s.from);
    taps.push_back(s.to - 1);
  }
  for (int tap : taps) {
    const auto hit = std::find_if(spans.begin(), spans.end(),
                                  [tap](const Span& s) { return s.from <= tap && tap < s.to; });
    const int want = hit == spans.end() ? -1 : static_cast<int>(hit->pos);
    CHECK(HitTestLine(c, dc, line, x, band, tap) == want);
  }
}

// The anchors against the text: the first layout numbered each anchor in
// text order, writing its index into its digits.
void CheckAnchors(const LaidOutChapter& c, const std::vector<Item>& all) {
  size_t index = 0;
  for (const Item& it : all) {
    if (it.item.kind != ItemKind::kAnchor) continue;
    const uint8_t* d = c.Text() + it.pos + 1;
    const CAnchorRec* anchor = AnchorAt(c, it.pos);
    if (index < kMaxAnchors) {
      CHECK(d[0] == '0' + index / 100 && d[1] == '0' + index / 10 % 10 && d[2] == '0' + index % 10);
      CHECK(anchor == &c.layout.anchors[index]);
      CHECK(anchor->number <= 999 && anchor->kind == static_cast<uint8_t>(d[kAnchorDigits] - '0'));
    } else {
      CHECK(d[0] == '-' && d[1] == '-' && d[2] == '-' && anchor == nullptr);
    }
    ++index;
  }
  CHECK(c.layout.anchors.size() == std::min(index, kMaxAnchors));
}

constexpr int kMaxLinesPainted = 100;
constexpr int kMaxLinesHit = 16;
constexpr int kFirstWidth = 228;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t options = data[0];
  const int extraWidth = (options & 0x10) ? data[1] * 16 : data[1] - 8;
  size_t used = 2;
  std::vector<size_t> markerAt;
  for (int m = options & 3; m > 0 && used + 2 <= size; --m, used += 2) {
    markerAt.push_back(static_cast<size_t>(data[used] << 8 | data[used + 1]));
  }

  LaidOutChapter c;
  c.AppendText(data + used, std::min(size - used, c.TextRoom()));
  uint32_t id = 1;
  for (size_t at : markerAt) c.InsertMarker(at % (c.TextLength() + 1), id++);

  platform::FixedMetricsGraphics graphics;
  const std::unique_ptr<FixedMetricsDC> context = graphics.MakeDC();
  FixedMetricsDC& dc = *context;
  Typography typography(graphics);
  const int h = GetLineHeight(typography, dc);

  const uint32_t seed = size > used ? data[size - 1] : 0;
  // The first layout numbers the anchors; width 1 gives a line per item.
  std::string textAfterFirst;
  std::vector<CAnchorRec> anchors;
  std::vector<CLineRec> linesAtFirst;
  bool firstLayout = true;
  for (int width : {kFirstWidth, extraWidth, 1}) {
    // Layout, painting and hit testing leave the context's font as they
    // found it.
    dc.SelectFont(dc.GetStockFont());
    const platform::FontHandle selected = dc.GetSelectedFont();
    LayoutChapter(c, dc, width);
    CHECK(dc.GetSelectedFont() == selected);
    if (firstLayout) {
      firstLayout = false;
      textAfterFirst = c.TextView();
      anchors = c.layout.anchors;
      linesAtFirst = c.layout.lines;
      std::vector<Item> all;
      ReadItems(c, 0, c.layout.textEnd, all);
      CheckAnchors(c, all);
    } else {
      // Later layouts keep the text and the anchors.
      CHECK(c.TextView() == textAfterFirst && c.layout.anchors == anchors);
    }
    CheckTable(c);
    // Every line of a chapter of ordinary length is looked up, painted and
    // hit; of a longer one, lines spread over it.
    const int step = std::max(1, GetLineCount(c) / kMaxLinesPainted);
    const int first = static_cast<int>(seed % static_cast<uint32_t>(step));
    CheckLookups(c, first, step);
    const int band = std::max(width, 0) + 5;
    // Tapped: a few of the painted lines (each takes several taps).
    const int hitEvery = std::max(1, GetLineCount(c) / step / kMaxLinesHit);
    for (int line = first, n = 0; line < GetLineCount(c); line += step, ++n) {
      CheckPaint(c, dc, line, 3, line * h, h, band);
      if (n % hitEvery == 0) CheckHits(c, dc, line, 3, band, seed + line);
      CHECK(dc.GetSelectedFont() == selected);
    }
    // The visible lines from a top line on.
    const int count = GetLineCount(c);
    const int top = static_cast<int>(seed % (count + 2)) - 1;
    const platform::Rect rect{2, 0, 2 + band, 320};
    dc.ClearCalls();
    const int visited = PaintLines(typography, c, dc, top, rect, rect);
    CHECK(visited == std::min(count - std::max(top, 0), (320 + h - 1) / h));
    CHECK(!dc.Calls().empty() && dc.Calls()[0].kind == DrawCall::Kind::kFill);
  }
  // One width, one table.
  LayoutChapter(c, dc, kFirstWidth);
  CHECK(c.layout.lines == linesAtFirst);

  // Out-of-range lines and a chapter without text are left alone.
  CHECK(HitTestLine(c, dc, -1, 0, 228, 10) == -1);
  CHECK(HitTestLine(c, dc, GetLineCount(c), 0, 228, 10) == -1);
  ClearChapterContent(c);
  LayoutChapter(c, dc, 228);
  CHECK(GetLineCount(c) == 0);
  dc.ClearCalls();
  PaintLine(c, dc, 0, 0, 0, h, 228);
  CHECK(dc.Calls().empty() && HitTestLine(c, dc, 0, 0, 228, 3) == -1);
  return 0;
}
