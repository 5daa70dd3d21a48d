#include "notes/bookmark_write.h"

#include "notes/bookmark_rec.h"

namespace quorvel {

platform::CEOID WriteNewBookmark(NotesContext& notes, const NewBookmark& b) {
  if (!CBookmarkRec::OpenDb(notes)) return 0;
  CBookmarkRec rec(notes);
  rec.titleName = b.titleName;
  rec.chapterName = b.chapterName;
  rec.description = b.description;
  rec.note = b.note;
  rec.category = b.category;
  rec.chapter = b.chapter;
  rec.position = b.position;
  const platform::CEOID id = rec.Write() ? rec.oid : 0;
  CBookmarkRec::CloseDb(notes);
  return id;
}

}  // namespace quorvel
