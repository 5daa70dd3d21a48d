#include "view/render/layout.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "view/render/chapter_items.h"
#include "view/render/style.h"
#include "view/render/style_fonts.h"

namespace quorvel::render {
namespace {

using platform::IDeviceContext;

uint16_t Saturate16(int64_t v) {
  return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, std::numeric_limits<uint16_t>::max()));
}

// One pass over the text, building the line table.
class Layouter {
 public:
  Layouter(LaidOutChapter& chapter, IDeviceContext& dc, int width)
      : chapter_(chapter),
        layout_(chapter.layout),
        dc_(dc),
        text_(chapter.Text()),
        end_(TextEndOf(chapter.Text(), chapter.TextLength())),
        width_(width),
        savedWidth_(width),
        numbering_(!chapter.layout.anchorsNumbered) {}

  void Run() {
    layout_.lines.clear();
    layout_.paragraphFirstLines.clear();
    if (numbering_) layout_.anchors.clear();
    layout_.textEnd = end_;
    layout_.currentColour = layout_.defaultColour;
    SelectStyle(kPlainLeft);
    StartLine(0, kPlainLeft, 0);
    layout_.paragraphFirstLines.push_back(0);

    size_t pos = 0;
    while (pos < end_) pos = Step(pos);

    // End of text.
    EndLine(end_, total_);
    ConsumeHangingOr(indent_);
    layout_.lines.push_back(line_);
    if (numbering_) layout_.anchorsNumbered = true;
  }

 private:
  // Handles the item at pos; returns where the walk goes on.
  size_t Step(size_t pos) {
    const ChapterItem item = ReadItem(text_, pos, end_);
    const size_t next = pos + item.length;
    switch (item.kind) {
      case ItemKind::kChar:
      case ItemKind::kBullet: {
        const int w = Measure(text_[pos]);
        total_ += w;
        if (total_ >= width_) return Cut(pos, total_ - w);
        if (item.kind == ItemKind::kBullet) total_ += kBulletExtra;
        if (IsBreakChar(text_[pos])) {
          breakPos_ = pos;
          breakWidth_ = total_;
          breakStyle_ = style_;
          breakColour_ = layout_.currentColour;
        }
        return next;
      }
      case ItemKind::kMarker:
        total_ += kAnnotationIconWidth;
        return next;
      case ItemKind::kNumber:
        total_ += kNumberWidth;
        return next;
      case ItemKind::kStyle:
        SelectStyle(AddStyle(style_, item.value));
        NewRun(next, kKeepBreak);
        return next;
      case ItemKind::kAlign:
        style_ = AddStyle(style_, item.value);
        NewRun(next, kKeepBreak);
        return next;
      case ItemKind::kColour:
        layout_.currentColour = item.colour;
        NewRun(next, kKeepBreak);
        return next;
      case ItemKind::kDefaultColour:
        layout_.currentColour = layout_.defaultColour;
        return next;
      case ItemKind::kAnchor:
        if (total_ > 0 && total_ + kAnchorIconWidth > width_) return CutBeforeAnchor(pos);
        Number(pos);
        total_ += kAnchorIconWidth;
        NewRun(next);
        return next;
      case ItemKind::kParagraphEnd:
      case ItemKind::kRule:
        return ParagraphEnd(pos, item);
      case ItemKind::kIndent:
        if (item.value == kIndentEnd && indent_ > 0) {
          IndentEnd();
          NewRun(next);
          return next;
        }
        return IndentStart(pos, static_cast<int8_t>(item.value));
      case ItemKind::kSkip:
        return next;
    }
    return next;
  }

  int Measure(uint8_t byte) { return MeasureStyleChar(layout_.styleFonts, dc_, style_, byte); }

  void SelectStyle(uint8_t style) {
    style_ = style;
    const platform::FontHandle& font = layout_.styleFonts.fonts[StyleFontIndex(style)];
    if (font) dc_.SelectFont(font);
  }

  // A code that changes only the style, alignment or colour keeps the
  // line's break position (kKeepBreak): a line breaks at its last break
  // character whatever run it lies in. An anchor or an indent end forgets
  // it, so that neither is walked twice.
  static constexpr bool kKeepBreak = true;
  void NewRun(size_t at, bool keepBreak = false) {
    runStart_ = at;
    runWidth_ = total_;
    runStyle_ = style_;
    runColour_ = layout_.currentColour;
    if (!keepBreak) breakPos_.reset();
  }

  void StartLine(size_t at, uint8_t flags, int64_t indent) {
    line_ = CLineRec{};
    line_.start = static_cast<uint16_t>(at);
    line_.flags = flags;
    line_.indent = Saturate16(indent);
    line_.colour = layout_.currentColour;
    total_ = 0;
    NewRun(at);
  }

  // Closes the line at `stop` (exclusive) with the width it keeps; its
  // alignment becomes the style byte's.
  void EndLine(size_t stop, int64_t width) {
    line_.count = static_cast<uint16_t>(stop - line_.start);
    line_.width = Saturate16(width);
    line_.flags = static_cast<uint8_t>((line_.flags & ~kAlignMask) | (style_ & kAlignMask));
  }

  // A hanging indent takes effect after the block's first line, which keeps
  // indent 0; otherwise the line gets `indent`.
  void ConsumeHangingOr(int64_t indent) {
    if (hanging_) {
      hanging_ = false;
      savedWidth_ = width_;
      width_ -= indent_;
      line_.indent = 0;
    } else {
      line_.indent = Saturate16(indent);
    }
  }

  // The width of the one item a line keeps when nothing else fits.
  int64_t ItemWidth(size_t pos, const ChapterItem& item) {
    switch (item.kind) {
      case ItemKind::kChar: return Measure(text_[pos]);
      case ItemKind::kBullet: return Measure(text_[pos]) + kBulletExtra;
      case ItemKind::kMarker: return kAnnotationIconWidth;
      case ItemKind::kNumber: return kNumberWidth;
      default: return 0;
    }
  }

  // An anchor at pos that does not fit after something of width: the line
  // breaks at its last break character, as for a character; without one, at
  // the start of the current run, so that the anchor moves on with the text
  // of its run. A run with nothing of width before it stays whole on the
  // line and only the anchor moves on.
  size_t CutBeforeAnchor(size_t pos) {
    if (breakPos_ || runWidth_ == 0) return Cut(pos, total_);
    // The codes after the run start belong to the next line, which starts
    // in the style and colour in force there (a default-colour code inside
    // the run starts none).
    SelectStyle(runStyle_);
    layout_.currentColour = runColour_;
    return Cut(runStart_, runWidth_);
  }

  // Ends the line at a cut and starts the next one. `at` and `width` are the
  // item that did not fit and the width before it; the line breaks after its
  // last break character instead when it has one.
  size_t Cut(size_t at, int64_t width) {
    size_t cut = at;
    int64_t kept = width;
    if (breakPos_) {
      cut = *breakPos_ + 1;
      kept = breakWidth_;
      // The codes after the break belong to the next line, which starts in
      // the style and colour in force at the break.
      SelectStyle(breakStyle_);
      layout_.currentColour = breakColour_;
    }
    if (cut == line_.start) {
      // Every line holds at least one item.
      const ChapterItem first = ReadItem(text_, cut, end_);
      kept = ItemWidth(cut, first);
      cut += first.length;
    }
    if (cut < end_ && (text_[cut] == ' ' || text_[cut] == '-')) {
      kept += Measure(text_[cut]);
      ++cut;
    }
    EndLine(cut, kept);
    ConsumeHangingOr(indent_);
    layout_.lines.push_back(line_);
    StartLine(cut, style_, indent_);
    return cut;
  }

  size_t ParagraphEnd(size_t pos, const ChapterItem& item) {
    const bool rule = item.kind == ItemKind::kRule;
    EndLine(rule ? pos + 1 : pos, total_);
    ConsumeHangingOr(endedIndent_ > 0 ? endedIndent_ : indent_);
    endedIndent_ = 0;
    layout_.lines.push_back(line_);
    const size_t next = pos + 1 + (item.kindByte ? 1 : 0);
    SelectStyle(kPlainLeft);
    StartLine(next, kPlainLeft, 0);
    layout_.paragraphFirstLines.push_back(static_cast<uint16_t>(layout_.lines.size()));
    return next;
  }

  size_t IndentStart(size_t pos, int8_t percent) {
    bool hanging = false;
    int64_t share = std::max<int>(percent, 0);
    if (share > 50) {
      hanging = true;
      hanging_ = true;
      share -= 50;
    }
    const int64_t indent = std::max<int64_t>(0, static_cast<int64_t>(width_) * share / 100);
    // The line before keeps the indent it started with.
    EndLine(pos, total_);
    layout_.lines.push_back(line_);
    endedIndent_ = 0;
    indent_ = indent;
    if (!hanging) {
      savedWidth_ = width_;
      width_ -= indent_;
    }
    const size_t next = pos + 2;
    SelectStyle(kPlainLeft);
    StartLine(next, kPlainLeft, hanging ? 0 : indent_);
    return next;
  }

  // A hanging block whose first line has not ended yet never narrowed the
  // width, and that line, its only one, keeps indent 0.
  void IndentEnd() {
    if (!hanging_) width_ = savedWidth_;
    endedIndent_ = hanging_ ? 0 : indent_;
    indent_ = 0;
    hanging_ = false;
  }

  // Enters the anchor at pos into the table and writes its index into its
  // digits, on the chapter's first layout only.
  void Number(size_t pos) {
    if (!numbering_) return;
    uint8_t digits[kAnchorDigits] = {'-', '-', '-'};
    if (layout_.anchors.size() < kMaxAnchors) {
      CAnchorRec anchor;
      for (size_t i = 0; i < kAnchorDigits; ++i) {
        const uint8_t d = text_[pos + 1 + i];
        anchor.number = static_cast<uint16_t>(anchor.number * 10 + (d >= '0' && d <= '9' ? d - '0' : 0));
      }
      anchor.kind = static_cast<uint8_t>(text_[pos + 1 + kAnchorDigits] - '0');
      const size_t index = layout_.anchors.size();
      layout_.anchors.push_back(anchor);
      digits[0] = static_cast<uint8_t>('0' + index / 100);
      digits[1] = static_cast<uint8_t>('0' + index / 10 % 10);
      digits[2] = static_cast<uint8_t>('0' + index % 10);
    }
    for (size_t i = 0; i < kAnchorDigits; ++i) chapter_.SetTextByte(pos + 1 + i, digits[i]);
  }

  LaidOutChapter& chapter_;
  CChapterLayout& layout_;
  IDeviceContext& dc_;
  const uint8_t* text_;
  const size_t end_;

  int64_t width_;        // W: the width available to the current line
  int64_t savedWidth_;   // W before the indent in force
  int64_t indent_ = 0;   // the indent in force
  int64_t endedIndent_ = 0;  // the indent that just ended, 0 for none
  bool hanging_ = false;
  bool numbering_;
  uint8_t style_ = kPlainLeft;

  CLineRec line_;          // the line being filled
  int64_t total_ = 0;      // T: the width of the line so far
  size_t runStart_ = 0;
  int64_t runWidth_ = 0;   // T where the current run started
  uint8_t runStyle_ = kPlainLeft;           // the style byte at the run start
  platform::Colour runColour_ = 0;          // the current colour at the run start
  std::optional<size_t> breakPos_;  // last break character of the line since its last anchor or indent end
  int64_t breakWidth_ = 0;
  uint8_t breakStyle_ = kPlainLeft;         // the style byte at the break
  platform::Colour breakColour_ = 0;        // the current colour at the break
};

}  // namespace

void LayoutChapter(LaidOutChapter& chapter, IDeviceContext& dc, int width) {
  if (!chapter.HasText()) return;
  CreateStyleFonts(dc, chapter.layout.styleFonts);
  const platform::SelectedFontKeeper keeper(dc);
  Layouter(chapter, dc, width).Run();
  ++chapter.layout.layouts;
}

int GetLineCount(const LaidOutChapter& chapter) { return static_cast<int>(chapter.layout.lines.size()); }

int LineOfOffset(const LaidOutChapter& chapter, long offset) {
  const auto& lines = chapter.layout.lines;
  const auto after = std::upper_bound(lines.begin(), lines.end(), offset,
                                      [](long o, const CLineRec& line) { return o < static_cast<long>(line.start); });
  if (after == lines.begin()) return 0;
  return static_cast<int>(after - lines.begin()) - 1;
}

std::pair<int, int> ParagraphOfLine(const LaidOutChapter& chapter, int line) {
  const auto& firsts = chapter.layout.paragraphFirstLines;
  if (firsts.empty()) return {0, 0};
  auto after = std::upper_bound(firsts.begin(), firsts.end(), line,
                                [](int l, uint16_t first) { return l < static_cast<int>(first); });
  if (after == firsts.begin()) after = firsts.begin() + 1;  // a line before the first paragraph
  const int first = *(after - 1);
  const int last = after == firsts.end() ? GetLineCount(chapter) - 1 : static_cast<int>(*after) - 1;
  return {first, std::max(first, last)};
}

void ClearChapterContent(LaidOutChapter& chapter) {
  chapter.FreeText();
  CChapterLayout& layout = chapter.layout;
  layout.lines.clear();
  layout.paragraphFirstLines.clear();
  layout.anchors.clear();
  layout.anchorsNumbered = false;
  layout.textEnd = 0;
  chapter.targets.clear();
  chapter.links.clear();
  chapter.annotationIds.clear();
  chapter.markerOffsets.clear();
}

const CAnchorRec* AnchorAt(const LaidOutChapter& chapter, size_t offset) {
  const size_t end = std::min(chapter.layout.textEnd, chapter.TextLength());
  if (!chapter.HasText() || offset >= end) return nullptr;
  const ChapterItem item = ReadItem(chapter.Text(), offset, end);
  if (item.kind != ItemKind::kAnchor) return nullptr;
  size_t index = 0;
  for (size_t i = 0; i < kAnchorDigits; ++i) {
    const uint8_t d = chapter.Text()[offset + 1 + i];
    if (d < '0' || d > '9') return nullptr;
    index = index * 10 + (d - '0');
  }
  return index < chapter.layout.anchors.size() ? &chapter.layout.anchors[index] : nullptr;
}

}  // namespace quorvel::render
