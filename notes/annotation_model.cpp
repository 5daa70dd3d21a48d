/*
 * Backs a dialog that creates, moves, edits or deletes one annotation, converting between display
 * positions, which count the markers, and stored positions, which do not. SetChapter turns the
 * start position into a line, Up and Down move that line, and Ok turns the line's start back into
 * a stored position and writes it. An id_ of 0 means the annotation has no record yet, which
 * decides between creating and updating one.
 */
#include "notes/annotation_model.h"

#include <algorithm>

#include "notes/annotation_rec.h"
#include "notes/bookmark_rec.h"
#include "notes/bookmark_texts.h"

namespace quorvel {

using namespace platform;

AnnotationModel::AnnotationModel(NotesContext& notes, IUserInterface& ui, std::u16string titleName, uint16_t chapter,
                                 long readingPosition)
    : notes_(notes), ui_(ui), titleName_(std::move(titleName)), chapter_(chapter), start_(readingPosition) {}

AnnotationModel::AnnotationModel(NotesContext& notes, IUserInterface& ui, CEOID id) : notes_(notes), ui_(ui), id_(id) {
  found_ = false;
  if (!CAnnotationRec::OpenDb(notes_)) return;
  CAnnotationRec rec(notes_);
  if (rec.SeekById(id)) {
    found_ = true;
    titleName_ = rec.titleName;
    chapter_ = rec.chapter;
    text_ = rec.text;
    storedPosition_ = rec.position;
    // Its marker's display position: one marker before it for each
    // annotation of the chapter that comes before it in key order.
    long before = 0;
    CAnnotationRec other(notes_);
    for (bool ok = other.FindFirstInChapter(titleName_, chapter_); ok && other.oid != id;
         ok = other.FindNextInChapter(titleName_, chapter_))
      ++before;
    // The third annotation of a chapter, stored at 100, has two markers before it, so start_
    // becomes 102.
    start_ = storedPosition_ + before;
  }
  CAnnotationRec::CloseDb(notes_);
}

void AnnotationModel::SetChapter(std::vector<long> lineStarts, std::vector<uint16_t> markerOffsets,
                                 std::vector<uint32_t> markerIds) {
  lineStarts_ = std::move(lineStarts);
  if (lineStarts_.empty()) lineStarts_.push_back(0);
  if (!IsNew()) {
    // This search must come before markerOffsets is moved into markers_. If the table lacks the
    // id, start_ keeps the value worked out by the constructor.
    for (size_t i = 0; i < markerIds.size() && i < markerOffsets.size(); ++i)
      if (markerIds[i] == id_) start_ = markerOffsets[i];
  }
  markers_ = std::move(markerOffsets);
  // The line holding the start position.
  const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), start_);
  // The search finds the first line that starts after start_, so the line before that one holds
  // it. With lines starting at 0, 40 and 80, a start_ of 40 gives 2 - 1 = 1, and 39 gives 0.
  line_ = std::max(0, static_cast<int>(after - lineStarts_.begin()) - 1);
}

void AnnotationModel::Up() {
  if (line_ > 0) --line_;
}

void AnnotationModel::Down() {
  if (line_ < LineCount() - 1) ++line_;
}

int32_t AnnotationModel::ChosenStoredPosition() const {
  if (lineStarts_.empty()) return storedPosition_;
  const long p = lineStarts_[static_cast<size_t>(line_)];
  // A marker exactly at the line's start is not counted. With markers at 10 and 50 and a line
  // starting at 60, the stored position is 60 - 2 = 58.
  const long before = std::count_if(markers_.begin(), markers_.end(), [&](uint16_t m) { return m < p; });
  return static_cast<int32_t>(p - before);
}

bool AnnotationModel::Ok() {
  if (text_.empty()) return false;
  const int32_t position = ChosenStoredPosition();
  if (!CAnnotationRec::OpenDb(notes_)) return false;
  CAnnotationRec rec(notes_);
  bool written = false;
  // An existing annotation has to be found again first; if its record has gone, nothing is written
  // and the result is false.
  if (IsNew() || rec.SeekById(id_)) {
    rec.titleName = titleName_;
    rec.chapter = chapter_;
    rec.text = text_;
    rec.position = position;
    written = rec.Write();
  }
  // With the new identifier kept, IsNew() turns false and a later Ok updates this record instead
  // of adding another.
  if (written && IsNew()) id_ = rec.oid;
  CAnnotationRec::CloseDb(notes_);
  if (!written) return false;
  // The annotation is already stored here, so a bookmark that cannot be written does not change
  // the result.
  if (addBookmark_) WriteBookmark(position);
  end_ = DialogEnd::kOk;
  return true;
}

void AnnotationModel::WriteBookmark(int32_t storedPosition) {
  // Bookmarks hold display positions: the new marker's, after the markers
  // of the annotations stored before it.
  int32_t display = storedPosition;
  // Reverses the arithmetic of ChosenStoredPosition: with other annotations stored at 10 and 49, a
  // new one at 58 is displayed at 58 + 2 = 60. If the database does not open, display stays equal
  // to the stored position.
  if (CAnnotationRec::OpenDb(notes_)) {
    CAnnotationRec other(notes_);
    for (bool ok = other.FindFirstInChapter(titleName_, chapter_); ok;
         ok = other.FindNextInChapter(titleName_, chapter_))
      if (other.oid != id_ && other.position < storedPosition) ++display;
    CAnnotationRec::CloseDb(notes_);
  }
  if (!CBookmarkRec::OpenDb(notes_)) return;
  CBookmarkRec bookmark(notes_);
  bookmark.titleName = titleName_;
  bookmark.chapterName = chapterName_;
  if (text_.size() <= kAnnotationBookmarkDescriptionLength) {
    bookmark.description = text_;
  } else {
    bookmark.description = text_.substr(0, kAnnotationBookmarkDescriptionLength) + u"...";
    bookmark.note = text_;
  }
  bookmark.category = 0;
  bookmark.chapter = chapter_;
  bookmark.position = display;
  bookmark.Write();
  CBookmarkRec::CloseDb(notes_);
}

bool AnnotationModel::Delete() {
  if (IsNew()) return false;
  if (ui_.MessageBox(kDeleteAnnotationQuestion, kBookmarkMessageCaption,
                     kMbYesNo | kMbIconQuestion | kBookmarkMbDefButton2) != kIdYes)
    return false;
  if (!CAnnotationRec::OpenDb(notes_)) return false;
  CAnnotationRec rec(notes_);
  const bool deleted = rec.SeekById(id_) && rec.Delete();
  CAnnotationRec::CloseDb(notes_);
  end_ = DialogEnd::kOk;
  return deleted;
}

int AnnotationModel::Result() const {
  switch (end_) {
    case DialogEnd::kOk:
      return 1;
    case DialogEnd::kCancel:
      return 2;
    case DialogEnd::kOpen:
      break;
  }
  return 0;
}

}  // namespace quorvel
