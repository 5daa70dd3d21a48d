// Where lines sit on the page under a PageGeometry: each line's band is the
// line height times the spacing, and a paragraph's last line adds the space
// after a paragraph. Painting, hit testing, scrolling and paging all place
// lines through these, so they agree.
#pragma once

#include "view/render/chapter_layout.h"
#include "view/render/reading_look.h"

namespace quorvel::render {

// The height of line's band (lineHeight for the handheld's geometry).
int LinePitch(const LaidOutChapter& chapter, int line, int lineHeight, const PageGeometry& geometry);

// The top of line's band, in pixels below the top of topLine's band
// (line >= topLine).
int LineTop(const LaidOutChapter& chapter, int topLine, int line, int lineHeight, const PageGeometry& geometry);

// The line whose band holds y pixels below the top of topLine's band (y
// below 0 counts as 0); past the last line, the line count.
int LineAtY(const LaidOutChapter& chapter, int topLine, int y, int lineHeight, const PageGeometry& geometry);

// How many lines from topLine fit whole in height (past the last line, the
// bands count as plain lines); at least 0.
int LinesFitting(const LaidOutChapter& chapter, int topLine, int height, int lineHeight,
                 const PageGeometry& geometry);

// The top line that shows the chapter's last line at the bottom of a page
// height high (as many lines above it as fit whole; 0 when all do).
int LastPageTop(const LaidOutChapter& chapter, int height, int lineHeight, const PageGeometry& geometry);

// The start of line within a band `width` wide from x, by its alignment;
// without the indent. Painting, taps and the accessible text place lines
// across through it.
int AlignedX(const CLineRec& line, int x, int width);

// Whether lines sit at multiples of the line height from the top (the
// handheld's page): scrolling may then move the pixels on screen.
bool UniformBands(const PageGeometry& geometry);

}  // namespace quorvel::render
