// Writing a new bookmark record: what the frame's Add Bookmark does with
// what the dialog ended with (and qtitle bookmark add the same).
#pragma once

#include "notes/bookmark.h"
#include "notes/notes_context.h"

namespace quorvel {

// Opens Bookmarks, writes the record and closes it again. The new record's
// identifier, 0 when the database cannot be opened or the write fails.
platform::CEOID WriteNewBookmark(NotesContext& notes, const Bookmark& bookmark);

}  // namespace quorvel
