// The reader view's page: the chapter header above the text rectangle,
// and the chapter's lines from the top line down.
#pragma once

#include <string_view>

#include "platform/graphics.h"
#include "view/render/chapter_layout.h"
#include "view/render/paint.h"
#include "view/render/typography.h"

namespace quorvel::render {

constexpr int kVerticalScrollBarWidth = 13;

// The text rectangle of a view's client rectangle: below the header, 4
// pixels in from the left and 8 from the right.
platform::Rect TextRectOf(const platform::Rect& client);

// Paints the whole page of a chapter already laid out for the width of
// TextRectOf(client): the header (as wide as the client less a vertical
// scroll bar) with its text (HeaderText) and the quick-links mark when
// asked, then the lines from topLine with the search hits highlighted.
void PaintReaderPage(Typography& typography, LaidOutChapter& chapter, platform::IDeviceContext& dc,
                     const platform::Rect& client, std::u16string_view chapterName, bool quickLinks, int topLine,
                     const HitHighlights& hits = {});

}  // namespace quorvel::render
