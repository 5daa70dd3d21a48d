/*
 * Wraps one record write in an open and a close of Bookmarks, turning a failure of either step
 * into identifier 0.
 */
#include "notes/bookmark_write.h"

#include "notes/bookmark_rec.h"

namespace quorvel {

platform::CEOID WriteNewBookmark(NotesContext& notes, const Bookmark& b) {
  if (!CBookmarkRec::OpenDb(notes)) return 0;
  CBookmarkRec rec(notes);
  rec.SetFields(b);
  const platform::CEOID id = rec.Write() ? rec.oid : 0;
  CBookmarkRec::CloseDb(notes);
  return id;
}

}  // namespace quorvel
