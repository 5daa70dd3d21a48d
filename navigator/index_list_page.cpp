/*
 * Paints one page of list lines onto a given context, asking a callback for each name and another
 * whether to stop. DrawIndexListPage clears the page, then goes down line by line: background,
 * shortened text, and on the favourites list the icon. It keeps no state between calls, and the
 * colours are set back after each line.
 */
#include "navigator/index_list_page.h"

namespace quorvel {
namespace {

constexpr int kTextMargin = 2;
constexpr platform::Colour kIconColour = 0x000000C0;  // dark red

// The longest start of text that fits in width pixels.
std::u16string Fitted(platform::IDeviceContext& dc, const std::u16string& text, int width) {
  if (dc.GetTextExtent(text).cx <= width) return text;
  // Binary search over prefix lengths, taking longer prefixes to be at least as wide. The middle
  // is rounded up because lo moves to mid: with lo 3 and hi 4, rounding down would try 3 again
  // without end. If not even one character fits, the result is empty.
  size_t lo = 0, hi = text.size();
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    if (dc.GetTextExtent(std::u16string_view(text).substr(0, mid)).cx <= width) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return text.substr(0, lo);
}

// The remove icon: a cross in a box, 9 x 9 pixels at (x, y).
void DrawRemoveIcon(platform::IDeviceContext& dc, int x, int y) {
  dc.DrawLine(x, y, x + 8, y, kIconColour);
  dc.DrawLine(x + 8, y, x + 8, y + 8, kIconColour);
  dc.DrawLine(x + 8, y + 8, x, y + 8, kIconColour);
  dc.DrawLine(x, y + 8, x, y, kIconColour);
  dc.DrawLine(x + 2, y + 2, x + 7, y + 7, kIconColour);
  dc.DrawLine(x + 6, y + 2, x + 1, y + 7, kIconColour);
}

}  // namespace

bool DrawIndexListPage(platform::IDeviceContext& dc, const IndexListLook& look, int width, int height,
                       int64_t top, int64_t last, int64_t selected, bool favorites,
                       const std::function<std::optional<std::u16string>(int64_t)>& names,
                       const std::function<bool()>& stop) {
  dc.FillSolidRect({0, 0, width, height}, look.windowColour);
  platform::SelectedFontKeeper keep(dc);
  platform::FontHandle font = dc.CreateFontIndirect(look.font);
  if (font) dc.SelectFont(font);
  const int lineHeight = look.lineHeight > 0 ? look.lineHeight : 1;
  const int textRight = width - (favorites ? kFavoriteIconArea : 0);
  // Running while y is below the height also draws a last line that is cut off. An empty list has
  // last -1 and leaves just the cleared page.
  for (int64_t i = top, y = 0; i <= last && y < height; ++i, y += lineHeight) {
    const std::optional<std::u16string> name = names(i);
    const bool highlighted = i == selected;
    const platform::Colour background = highlighted ? look.highlightColour : look.windowColour;
    if (highlighted) dc.FillSolidRect({0, static_cast<int>(y), width, static_cast<int>(y) + lineHeight}, background);
    dc.SetBkColor(background);
    dc.SetTextColor(highlighted ? look.highlightTextColour : look.textColour);
    if (name) dc.ExtTextOut(kTextMargin, static_cast<int>(y), 0, Fitted(dc, *name, textRight - 2 * kTextMargin));
    // Drawn even when the name could not be read. On a page 240 wide, textRight is 225 and the box
    // starts at 229.
    if (favorites) DrawRemoveIcon(dc, textRight + 4, static_cast<int>(y) + 1);
    dc.SetBkColor(look.windowColour);
    dc.SetTextColor(look.textColour);
    // Asked after drawing, so a stop noticed on the final line still returns false.
    if (stop()) return false;
  }
  return true;
}

}  // namespace quorvel
