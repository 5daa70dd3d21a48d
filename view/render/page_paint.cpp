/*
 * Paints a page from back to front: the client area is filled first, then the header strip and the
 * chapter's lines go over it, the lines starting where the header ends.
 */
#include "view/render/page_paint.h"

#include "view/render/chapter_header_paint.h"
#include "view/render/paint.h"

namespace quorvel::render {

platform::Rect TextRectOf(const platform::Rect& client) {
  return {client.left + 4, client.top + kChapterHeaderHeight, client.right - 8, client.bottom};
}

void PaintReaderPage(Typography& typography, LaidOutChapter& chapter, platform::IDeviceContext& dc,
                     const platform::Rect& client, std::u16string_view chapterName, bool quickLinks, int topLine,
                     const HitHighlights& hits) {
  dc.FillSolidRect(client, dc.GetWindowColour());
  PaintChapterHeader(dc,
                     {client.left, client.top, client.right - kVerticalScrollBarWidth,
                      client.top + kChapterHeaderHeight},
                     chapterName, quickLinks);
  // The whole client is passed as the update rectangle, so a line is skipped only when its band
  // misses the client entirely.
  PaintLines(typography, chapter, dc, topLine, TextRectOf(client), client, hits);
}

}  // namespace quorvel::render
