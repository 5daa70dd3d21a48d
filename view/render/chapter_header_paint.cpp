/*
 * Paints the chapter header in layers: background, name, bottom rule, then the quick-links mark.
 * The mark comes last, so it covers the end of a name that reaches the right edge.
 */
#include "view/render/chapter_header_paint.h"

#include "view/render/bitmaps.h"

namespace quorvel::render {

void PaintChapterHeader(platform::IDeviceContext& dc, const platform::Rect& rect, std::u16string_view name,
                        bool quickLinks, const Theme& theme) {
  dc.FillSolidRect(rect, theme.headerBackground);
  if (theme == Theme{}) {
    // The default theme draws the name in the colours the context already has.
    dc.ExtTextOut(rect.left + 5, rect.top + 1, platform::kEtoOpaque, name);
  } else {
    const platform::Colour text = dc.SetTextColor(theme.headerText);
    const platform::Colour back = dc.SetBkColor(theme.headerBackground);
    dc.ExtTextOut(rect.left + 5, rect.top + 1, platform::kEtoOpaque, name);
    dc.SetTextColor(text);
    dc.SetBkColor(back);
  }
  dc.DrawLine(rect.left, rect.bottom - 1, rect.right, rect.bottom - 1, theme.headerRule);
  if (!quickLinks) return;
  // The 14-pixel mark starts one pixel down and so ends above the rule of a 20-pixel header.
  const platform::BitmapHandle mark = LoadBitmapResource(dc, kIdbQuickLinks);
  if (mark) {
    dc.BitBlt(rect.right - mark->GetSize().cx, rect.top + 1, mark->GetSize().cx, mark->GetSize().cy, *mark, 0, 0,
              platform::kSrcCopy);
  }
}

}  // namespace quorvel::render
