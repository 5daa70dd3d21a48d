// Writing a new bookmark record: what the frame's Add Bookmark does with
// what the dialog ended with (and qtitle bookmark add the same).
#pragma once

#include <cstdint>
#include <string>

#include "notes/notes_context.h"

namespace quorvel {

struct NewBookmark {
  std::u16string titleName;
  std::u16string chapterName;
  std::u16string description;
  std::u16string note;
  int32_t category = 0;
  uint16_t chapter = 0;
  int32_t position = 0;  // display position
};

// Opens Bookmarks, writes the record and closes it again. The new record's
// identifier, 0 when the database cannot be opened or the write fails.
platform::CEOID WriteNewBookmark(NotesContext& notes, const NewBookmark& bookmark);

}  // namespace quorvel
