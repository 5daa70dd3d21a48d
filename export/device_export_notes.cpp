/*
 * Reads a device's notes databases into the Note form the export uses. Annotations take two steps:
 * reading a chapter gives their positions and keeps their texts by record id, and AnnotationNote
 * later turns an id into a note. Bookmarks are read in one call for a whole title, with their
 * category names looked up first.
 */
#include "export/device_export_notes.h"

#include "export/chapter_blocks.h"
#include "export/export_error.h"
#include "notes/annotation_rec.h"
#include "notes/bookmark_rec.h"
#include "notes/bookmark_texts.h"
#include "notes/category_rec.h"
#include "platform/case_fold.h"

namespace quorvel::exporter {

bool DeviceExportNotes::ReadChapterAnnotations(const std::u16string& titleName, uint16_t chapter,
                                               std::vector<AnnotationMark>& marks) {
  marks.clear();
  if (!CAnnotationRec::OpenDb(ctx_)) return false;
  CAnnotationRec rec(ctx_);
  for (bool ok = rec.FindFirstInChapter(titleName, chapter); ok; ok = rec.FindNextInChapter(titleName, chapter)) {
    marks.push_back({rec.oid, rec.position});
    // Texts gather across chapters and are not cleared, so ids from chapters read earlier can
    // still be looked up.
    texts_[rec.oid] = rec.text;
  }
  CAnnotationRec::CloseDb(ctx_);
  return true;
}

bool DeviceExportNotes::AnnotationNote(uint32_t id, Note& note) {
  auto it = texts_.find(id);
  // An id is known only after its chapter's annotations were read; otherwise note is left
  // untouched.
  if (it == texts_.end()) return false;
  note = Note();
  note.kind = Note::Kind::kAnnotation;
  note.text = CleanText(it->second);
  return true;
}

std::vector<PlacedBookmark> DeviceExportNotes::Bookmarks(const std::u16string& titleName) {
  std::map<int32_t, std::u16string> categories;
  // A category database that does not open is no error: the map stays empty and each bookmark
  // counts as unfiled.
  if (CCategoryRec::OpenDb(ctx_)) {
    CCategoryRec rec(ctx_);
    for (bool ok = rec.SeekFirst(); ok; ok = rec.SeekNext()) categories[static_cast<int32_t>(rec.oid)] = rec.name;
    CCategoryRec::CloseDb(ctx_);
  }
  std::vector<PlacedBookmark> bookmarks;
  if (!CBookmarkRec::OpenDb(ctx_)) throw ExportError("cannot open the device's Bookmarks database");
  CBookmarkRec rec(ctx_);
  for (bool ok = rec.SeekFirst(); ok; ok = rec.SeekNext()) {
    // The whole database is walked, and titles are matched without regard to case. The result
    // keeps the database's order; it is not sorted by position.
    if (!platform::EqualsFolded(rec.titleName, titleName)) continue;
    PlacedBookmark b;
    b.chapter = rec.chapter;
    b.position = rec.position;
    b.note.kind = Note::Kind::kBookmark;
    b.note.text = CleanText(rec.description);
    b.note.detail = CleanText(rec.note);
    auto category = categories.find(rec.category);
    b.note.category = CleanText(rec.category == 0 || category == categories.end() ? std::u16string(kUnfiledCategory)
                                                                                  : category->second);
    bookmarks.push_back(std::move(b));
  }
  CBookmarkRec::CloseDb(ctx_);
  return bookmarks;
}

}  // namespace quorvel::exporter
