// Opening a hit of the library search (Search All Titles) in the frame: the
// title is opened when another is shown, its chapter loaded with the hit
// and the other occurrences of its text marked as Find Text marks them (the
// frame's one search, made current at this hit), and the place left goes
// onto the jump-back history, so Jump Back returns to it. A note's hit
// goes to the note's place, unmarked. The title is the file the index
// names when the frame has it (an imported title is opened from the cache
// of imported titles), else the title of the hit's name.
#pragma once

#include <cstdint>
#include <string>

#include "view/reader/engine.h"

namespace quorvel::reader {

class CMainFrame;

struct LibraryHitPlace {
  // The title file the index found the hit in: a device path, or a host
  // path of an imported title; "" to find the title by its name.
  std::string file;
  std::u16string titleName;
  std::u16string chapterName;
  int chapter = 0;
  uint32_t position = 0;   // display position of the hit, as the view's chapter counts it
  std::u16string hitText;  // the text the index marked ("" for a note's place)
};

// Returns false, showing nothing new, when the frame has no such title or
// chapter; a title that cannot be opened throws TitleOpenFailure.
bool ShowLibraryHit(CMainFrame& frame, const LibraryHitPlace& place);

// The text to mark for a hit at position of text (the chapter's display
// text): hitText when the text holds it there (letters compared without
// regard to case), else the word that starts there; "" when a style code
// cuts that word (the view then goes to the hit unmarked). At most
// kSearchPatternMaxChars characters.
std::u16string HitTextAt(std::string_view text, uint32_t position, const std::u16string& hitText);

}  // namespace quorvel::reader
