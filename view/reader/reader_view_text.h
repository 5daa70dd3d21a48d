// The text of laid-out lines as the clipboard gets it: their bytes in
// order through the device code page, every code (and its operands) left
// out; a paragraph end, a line break, a rule and an indent's start or end
// (each item of a list) become one line break between the texts around it.
#pragma once

#include <string>

#include "view/reader/engine.h"
#include "view/render/chapter_layout.h"

namespace quorvel::reader {

// Lines first to last (limited to the chapter's lines); empty when the
// range holds none.
std::u16string LinesText(const LaidOutChapter& chapter, int first, int last);

}  // namespace quorvel::reader
