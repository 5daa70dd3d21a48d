#include "view/render/paint.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/code_page.h"
#include "view/render/bitmaps.h"
#include "view/render/chapter_items.h"
#include "view/render/layout.h"
#include "view/render/line_bands.h"
#include "view/render/style.h"
#include "view/render/style_fonts.h"

namespace quorvel::render {
namespace {

using platform::IDeviceContext;

constexpr size_t kRunBuffer = 512;  // wide characters converted and drawn at a time
constexpr int kAnchorBoxHeight = 16;

// The line's bytes: [begin, stop) of the text, and where the text ends.
struct LineSpan {
  size_t begin = 0;
  size_t stop = 0;
  size_t textEnd = 0;
};

const CLineRec* LineAt(const LaidOutChapter& chapter, int line, LineSpan& span) {
  if (!chapter.HasText() || line < 0 || line >= GetLineCount(chapter)) return nullptr;
  const CLineRec& rec = chapter.layout.lines[static_cast<size_t>(line)];
  span.textEnd = std::min(chapter.layout.textEnd, chapter.TextLength());
  span.begin = std::min<size_t>(rec.start, span.textEnd);
  span.stop = std::min<size_t>(rec.start + rec.count, span.textEnd);
  return &rec;
}

void SelectIfAny(IDeviceContext& dc, platform::FontHandle font) {
  if (font) dc.SelectFont(std::move(font));
}

void DrawIcon(IDeviceContext& dc, std::string_view name, int x, int y, int width, int height) {
  platform::BitmapHandle bitmap = LoadBitmapResource(dc, name);
  DrawBitmapCentered(dc, x, y, width, height, bitmap, platform::kSrcCopy, false, true);
}

void DrawRule(IDeviceContext& dc, uint8_t kind, int x, int y, int lineHeight, int w, platform::Colour colour) {
  const int m = y + lineHeight / 2;
  int from = x, to = x + w;
  switch (kind) {
    case 0xDE:
    case 0xE1:
      from = x + w / 3;
      to = x + 2 * (w / 3);
      break;
    case 0xDF:
    case 0xE2:
      from = x + w / 4;
      to = x + w / 2 + w / 4;
      break;
    default:
      break;
  }
  dc.DrawLine(from, m, to, m, colour);
  if (kind >= 0xE0) dc.DrawLine(from, m + 1, to, m + 1, colour);
}

class LinePainter {
 public:
  LinePainter(LaidOutChapter& chapter, IDeviceContext& dc, const CLineRec& line, const LineSpan& span, int x,
              int y, int lineHeight, int width, const HitHighlights& hits)
      : chapter_(chapter), dc_(dc), line_(line), span_(span), x_(x), y_(y), h_(lineHeight), width_(width),
        hits_(hits) {}

  void Paint() {
    x_ = std::max(0, AlignedX(line_, x_, width_));
    const int lineX = x_;
    const int indent = line_.indent;
    // The line's colour first, so that reverse video starts in it.
    chapter_.layout.currentColour = line_.colour;
    SelectIfAny(dc_, SelectStyleFont(chapter_, dc_, line_.flags));
    style_ = line_.flags;
    const uint8_t* text = chapter_.Text();
    size_t run = span_.begin;
    size_t pos = span_.begin;
    while (pos < span_.stop) {
      const ChapterItem item = ReadItem(text, pos, span_.textEnd);
      if (item.kind == ItemKind::kChar) {
        ++pos;
        continue;
      }
      DrawRun(run, pos, indent);
      const int at = x_ + indent;
      switch (item.kind) {
        case ItemKind::kMarker:
          DrawIcon(dc_, kIdbAnnotation, at, y_, kAnnotationIconWidth, kAnnotationIconWidth);
          x_ += kAnnotationIconWidth;
          break;
        case ItemKind::kRule:
          DrawRule(dc_, item.value, lineX, y_, h_, width_, chapter_.layout.theme.rule);
          break;
        case ItemKind::kAnchor:
          DrawIcon(dc_, text[pos + 1 + kAnchorDigits] == '0' ? kIdbImage : kIdbTable, at, y_, kAnchorIconWidth,
                   kAnchorBoxHeight);
          x_ += kAnchorIconWidth;
          break;
        case ItemKind::kNumber: {
          const std::string digits = std::to_string(item.value);
          dc_.ExtTextOut(at, y_, TextOptions(), std::u16string(digits.begin(), digits.end()));
          x_ += kNumberWidth;
          break;
        }
        case ItemKind::kStyle:
          style_ = AddStyle(style_, item.value);
          SelectIfAny(dc_, SelectStyleFont(chapter_, dc_, style_));
          break;
        case ItemKind::kColour:
          chapter_.layout.currentColour = item.colour;
          dc_.SetTextColor(DrawnColour(chapter_, item.colour));
          break;
        case ItemKind::kDefaultColour:
          chapter_.layout.currentColour = chapter_.layout.defaultColour;
          dc_.SetTextColor(DrawnColour(chapter_, chapter_.layout.currentColour));
          break;
        case ItemKind::kBullet:
          dc_.FillEllipse({at + 3, y_ + 5, at + 7, y_ + 9}, chapter_.layout.theme.marker);
          x_ += kBulletWidth;
          break;
        default:  // alignment, indent, paragraph end and codes without effect
          break;
      }
      pos += item.length;
      run = pos;
    }
    DrawRun(run, std::min(pos, span_.stop), indent);
  }

 private:
  // Text on the page's own background is drawn without filling its cells:
  // the band is filled already, and a fill would cut the descenders of the
  // line above that reach into it. Other backgrounds (reverse video, hits)
  // fill their cells.
  unsigned TextOptions() const {
    return dc_.GetBkColor() == chapter_.layout.theme.background ? platform::kEtoTransparent : platform::kEtoOpaque;
  }

  // Draws the pending run [from, to) at x and advances x by its width; the
  // parts inside a link in the theme's link colour where the title draws
  // them in its default colour and the theme's link colour differs.
  void DrawRun(size_t from, size_t to, int indent) {
    const Theme& theme = chapter_.layout.theme;
    const bool colourLinks = theme.link != theme.text && chapter_.layout.currentColour == chapter_.layout.defaultColour &&
                             !chapter_.links.empty() && dc_.GetBkColor() == theme.background;
    if (!colourLinks) return DrawPlainRun(from, to, indent);
    const auto& links = chapter_.links;
    while (from < to) {
      // The first link reaching past from, by text offset.
      auto link = std::upper_bound(links.begin(), links.end(), from,
                                   [](size_t o, const CLinkRec& l) { return o < l.textOffset; });
      if (link != links.begin() && size_t{(link - 1)->textOffset} + (link - 1)->length > from) --link;
      if (link == links.end() || link->textOffset >= to) return DrawPlainRun(from, to, indent);
      const size_t start = std::max<size_t>(from, link->textOffset);
      const size_t end = std::min<size_t>(to, size_t{link->textOffset} + std::max<size_t>(1, link->length));
      DrawPlainRun(from, start, indent);
      const platform::Colour before = dc_.SetTextColor(theme.link);
      DrawPlainRun(start, end, indent);
      dc_.SetTextColor(before);
      from = end;
    }
  }

  // The start of the hit holding byte pos, or none. A hit's codes are items
  // of their own, so a run lies wholly inside a hit or wholly outside.
  std::optional<uint32_t> HitAt(size_t pos) const {
    const auto after = std::upper_bound(hits_.starts.begin(), hits_.starts.end(), pos);
    if (after == hits_.starts.begin() || pos >= size_t{*(after - 1)} + hits_.length) return std::nullopt;
    return *(after - 1);
  }

  // Draws [from, to) at x in the colours in force and advances x by its
  // width; in a hit on its highlight band.
  void DrawPlainRun(size_t from, size_t to, int indent) {
    if (from >= to) return;
    const uint8_t* text = chapter_.Text();
    const std::optional<uint32_t> hit = HitAt(from);
    const platform::Colour background = dc_.GetBkColor();
    const platform::Colour foreground = dc_.GetTextColor();
    if (hit) {
      const bool current = *hit == hits_.current;
      const Theme& theme = chapter_.layout.theme;
      dc_.SetBkColor(current ? theme.currentHitBand : theme.hitBand);
      if (current) dc_.SetTextColor(theme.currentHitText);
    }
    while (from < to) {
      const size_t n = std::min(to - from, kRunBuffer);
      const std::u16string wide = platform::AnsiToWide(text + from, n);
      dc_.ExtTextOut(x_ + indent, y_, TextOptions(), wide);
      // The run's width as layout measured it: the sum of its characters'
      // (the same as the run's extent, without measuring it again).
      for (size_t i = from; i < from + n; ++i) {
        x_ += MeasureStyleChar(chapter_.layout.styleFonts, dc_, style_, text[i]);
      }
      from += n;
    }
    if (hit) {
      dc_.SetBkColor(background);
      dc_.SetTextColor(foreground);
    }
  }

  LaidOutChapter& chapter_;
  IDeviceContext& dc_;
  const CLineRec& line_;
  const LineSpan span_;
  int x_, y_, h_, width_;
  const HitHighlights& hits_;
  uint8_t style_ = 0;  // the style byte in force
};

}  // namespace

void PaintLine(LaidOutChapter& chapter, IDeviceContext& dc, int line, int x, int y, int lineHeight, int width,
               const HitHighlights& hits) {
  LineSpan span;
  const CLineRec* rec = LineAt(chapter, line, span);
  if (!rec) return;
  const platform::SelectedFontKeeper keeper(dc);
  LinePainter(chapter, dc, *rec, span, x, y, lineHeight, width, hits).Paint();
}

void PaintOneLine(Typography& typography, LaidOutChapter& chapter, IDeviceContext& dc, int line, int x, int y,
                  int width) {
  const int h = GetLineHeight(typography, dc);
  chapter.layout.theme = typography.Look().theme;
  dc.FillSolidRect({x, y, x + width, y + h}, chapter.layout.theme.background);
  PaintLine(chapter, dc, line, x, y, h, width);
}

int PaintLines(Typography& typography, LaidOutChapter& chapter, IDeviceContext& dc, int topLine,
               const platform::Rect& textRect, const platform::Rect& updateRect, const HitHighlights& hits) {
  platform::Rect rect = textRect;
  rect.right += DluToPixelsX(typography, 3);
  const ReadingLook& look = typography.Look();
  chapter.layout.theme = look.theme;
  dc.FillSolidRect(rect, look.theme.background);
  const int h = GetLineHeight(typography, dc);
  const int width = rect.Width();
  int visited = 0;
  int y = rect.top;
  // Under a bottom margin only whole lines show; the handheld's page shows
  // the last one cut by the window's edge.
  const int stop = look.geometry.marginY > 0 ? rect.bottom - h + 1 : rect.bottom;
  for (int line = std::max(0, topLine); line < GetLineCount(chapter) && y < stop;
       y += LinePitch(chapter, line, h, look.geometry), ++line) {
    ++visited;
    if (platform::Rect{rect.left, y, rect.right, y + h}.Intersects(updateRect)) {
      PaintLine(chapter, dc, line, rect.left, y, h, width, hits);
    }
  }
  return visited;
}

int HitTestLine(LaidOutChapter& chapter, IDeviceContext& dc, int line, int x, int width, int tapX) {
  LineSpan span;
  const CLineRec* rec = LineAt(chapter, line, span);
  if (!rec) return -1;
  const platform::SelectedFontKeeper keeper(dc);
  x = AlignedX(*rec, x, width) + rec->indent;
  uint8_t style = rec->flags;
  SelectIfAny(dc, SelectStyleFont(chapter, dc, style));
  if (tapX < x) return -1;
  const uint8_t* text = chapter.Text();
  long previous = -1;  // the item before the one at pos
  for (size_t pos = span.begin; pos < span.stop;) {
    if (previous >= 0 && tapX < x) return static_cast<int>(previous);
    const ChapterItem item = ReadItem(text, pos, span.textEnd);
    bool icon = false;
    switch (item.kind) {
      case ItemKind::kChar:
        x += MeasureStyleChar(chapter.layout.styleFonts, dc, style, text[pos]);
        break;
      case ItemKind::kBullet:
        x += kBulletWidth;
        break;
      case ItemKind::kNumber:
        x += kNumberWidth;
        break;
      case ItemKind::kMarker:
        x += kAnnotationIconWidth;
        icon = true;
        break;
      case ItemKind::kAnchor:
        x += kAnchorIconWidth;
        icon = true;
        break;
      case ItemKind::kStyle:
        style = AddStyle(style, item.value);
        SelectIfAny(dc, SelectStyleFont(chapter, dc, style));
        break;
      default:
        break;
    }
    if (icon && tapX < x) return static_cast<int>(pos);
    previous = static_cast<long>(pos);
    pos += item.length;
  }
  // The last byte is hit too; only the gap after it is not.
  if (previous >= 0 && tapX < x) return static_cast<int>(previous);
  return -1;
}

}  // namespace quorvel::render
