#include "view/render/page_paint.h"

#include <algorithm>

#include "view/render/chapter_header_paint.h"
#include "view/render/paint.h"

namespace quorvel::render {

platform::Rect TextRectOf(const platform::Rect& client) {
  return {client.left + 4, client.top + kChapterHeaderHeight, client.right - 8, client.bottom};
}

platform::Rect TextRectOf(const platform::Rect& client, const PageGeometry& geometry, int lineHeight) {
  platform::Rect rect = TextRectOf(client);
  rect.left += geometry.marginX;
  rect.right -= geometry.marginX;
  rect.top += geometry.marginY;
  rect.bottom -= geometry.marginY;
  if (geometry.maxLineChars > 0) {
    const int widest = geometry.maxLineChars * std::max(1, lineHeight) * 42 / 100;
    if (rect.Width() > widest) {
      const int spare = rect.Width() - widest;
      rect.left += spare / 2;
      rect.right = rect.left + widest;
    }
  }
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  return rect;
}

void PaintReaderPage(Typography& typography, LaidOutChapter& chapter, platform::IDeviceContext& dc,
                     const platform::Rect& client, std::u16string_view chapterName, bool quickLinks, int topLine,
                     const HitHighlights& hits) {
  const ReadingLook& look = typography.Look();
  dc.FillSolidRect(client, look.theme.background);
  PaintChapterHeader(dc,
                     {client.left, client.top, client.right - kVerticalScrollBarWidth,
                      client.top + kChapterHeaderHeight},
                     chapterName, quickLinks, look.theme);
  PaintLines(typography, chapter, dc, topLine,
             TextRectOf(client, look.geometry, GetLineHeight(typography, dc)), client, hits);
}

}  // namespace quorvel::render
