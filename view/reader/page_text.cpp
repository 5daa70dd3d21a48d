/*
 * Turns the lines now on screen into one string with parallel arrays for places, offsets, links
 * and the current hit. ShownPageText takes the line range and text from the view's chapter, then
 * maps chapter offsets to character indexes by searching the ascending offsets. LineOf and
 * LineRange need only the finished PageText.
 */
#include "view/reader/page_text.h"

#include <algorithm>

#include "view/reader/reader_view.h"
#include "view/reader/reader_view_text.h"
#include "view/render/line_bands.h"
#include "view/render/style.h"

namespace quorvel::reader {

int PageText::LineOf(int index) const {
  if (lineStarts.empty()) return 0;
  const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), index);
  return std::max(0, static_cast<int>(after - lineStarts.begin()) - 1);
}

std::pair<int, int> PageText::LineRange(int line) const {
  if (line < 0 || line >= LineCount()) return {0, 0};
  const int end = line + 1 < LineCount() ? lineStarts[line + 1] : static_cast<int>(text.size());
  return {lineStarts[line], end};
}

PageText ShownPageText(const CReaderView& view) {
  PageText page;
  const LaidOutChapter* chapter = view.Chapter();
  if (chapter == nullptr || chapter->layout.lines.empty()) return page;
  const int first = view.TopLine();
  const int lineCount = static_cast<int>(chapter->layout.lines.size());
  // At least the top line, even on a page too low to hold it whole.
  const int last = std::min(lineCount - 1, first + std::max(1, view.LinesPerPage()) - 1);
  PlacedText placed = LinesTextPlaced(*chapter, first, last);
  page.text = std::move(placed.text);
  page.offsets = std::move(placed.offsets);
  page.lineStarts = std::move(placed.lineStarts);

  const platform::Rect text = view.TextRect();
  const int h = view.LineHeight();
  for (int i = first; i <= last; ++i) {
    const CLineRec& rec = chapter->layout.lines[i];
    const int left = std::max(0, AlignedX(rec, text.left, text.Width())) + rec.indent;
    // LineTop is measured from the page's first line, so the text rectangle's top is added to get
    // client coordinates.
    const int y = text.top + LineTop(*chapter, first, i, h, view.Look().geometry);
    page.lineBands.push_back({left, y, left + rec.width, y + h});
  }

  // The characters of a chapter range [from, to): offsets ascend.
  const auto characters = [&](size_t from, size_t to) {
    // With offsets 100, 101 and 105, the range [101, 105) gives characters [1, 2). A range wholly
    // off the page gives two equal ends.
    const auto b = std::lower_bound(page.offsets.begin(), page.offsets.end(), from);
    const auto e = std::lower_bound(b, page.offsets.end(), to);
    return std::pair<int, int>(static_cast<int>(b - page.offsets.begin()), static_cast<int>(e - page.offsets.begin()));
  };
  for (size_t i = 0; i < chapter->links.size(); ++i) {
    const CLinkRec& link = chapter->links[i];
    const auto [b, e] = characters(link.textOffset, size_t{link.textOffset} + link.length);
    // A line break inside the range belongs to no link.
    int begin = b, end = e;
    while (begin < end && page.text[begin] == u'\n') ++begin;
    while (end > begin && page.text[end - 1] == u'\n') --end;
    // Links with no character on the page drop out here, while i stays the chapter's own link
    // number, the one OnLinkPress takes.
    if (begin < end) page.links.push_back({begin, end, i});
  }
  if (const std::optional<uint32_t> hit = view.CurrentHit()) {
    const auto [b, e] = characters(*hit, size_t{*hit} + view.HitLength());
    if (b < e) page.hit = std::pair<int, int>(b, e);
  }
  return page;
}

}  // namespace quorvel::reader
