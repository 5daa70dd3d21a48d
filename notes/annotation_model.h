// What the Annotation Properties dialog (CAnnotationDlg) shows and does,
// without the widgets: the note, the "Insert Where" line chosen with UP and
// DOWN, the optional bookmark, OK and Delete, and the arithmetic between
// the display positions of the dialog's chapter copy (one 0x07 marker per
// annotation) and the stored positions the records hold.
//
// The widget decodes and lays out its own copy of the chapter (markers
// included) and hands the model the line starts and the marker table; the
// model never sees text. Annotations (and Bookmarks, for the optional
// bookmark) are opened and closed around each piece of work. Failed writes
// keep the dialog open and are not reported. User-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog_end.h"
#include "notes/notes_context.h"
#include "platform/user_interface.h"
#include "titles/title.h"

namespace quorvel {

inline constexpr int kDeleteAnnotationQuestionId = 146;
inline constexpr char kDeleteAnnotationQuestion[] = "Delete this annotation?";
inline constexpr char16_t kAnnotationDialogTitle[] = u"Annotation Properties";
// A bookmark made with a note longer than this shows its first this many
// characters and "..." and keeps the whole text as its note.
inline constexpr size_t kAnnotationBookmarkDescriptionLength = 30;

class AnnotationModel {
 public:
  // A new annotation in chapter `chapter` of the title named titleName,
  // starting at the reading position (a display position).
  AnnotationModel(NotesContext& notes, platform::IUserInterface& ui, std::u16string titleName, uint16_t chapter,
                  long readingPosition);
  // The annotation with that identifier: its title name, chapter, text and
  // place are read from its record (Found() is false when it cannot be).
  AnnotationModel(NotesContext& notes, platform::IUserInterface& ui, platform::CEOID id);

  bool IsNew() const { return id_ == 0; }
  bool Found() const { return found_; }
  platform::CEOID Id() const { return id_; }
  const std::u16string& TitleName() const { return titleName_; }
  // The title the annotation is on among a library's titles (anything with
  // Count() and At(i) giving a std::shared_ptr<CTitle>, as TitleCatalogue):
  // the last one of its title name; null when none has that name.
  template <typename Titles>
  CTitle* FindNoteTitle(const Titles& titles) const {
    CTitle* title = nullptr;
    for (size_t i = 0; i < titles.Count(); ++i) {
      if (titles.At(i)->GetName() == titleName_) title = titles.At(i).get();
    }
    return title;
  }
  uint16_t Chapter() const { return chapter_; }
  // The display position the dialog starts from: the reading position, or
  // the annotation's marker.
  long StartPosition() const { return start_; }

  // The dialog's chapter copy: the display position where each line starts
  // (ascending, the first 0) and its markers (display positions and their
  // annotations' identifiers, as the chapter loader inserted them). The
  // chosen line becomes the one holding the start position; an existing
  // annotation's start is its own marker when the table has it. Without a
  // chapter (no call) OK keeps an existing annotation where it is.
  void SetChapter(std::vector<long> lineStarts, std::vector<uint16_t> markerOffsets,
                  std::vector<uint32_t> markerIds);
  int LineCount() const { return static_cast<int>(lineStarts_.size()); }
  // The chosen line L (its index).
  int Line() const { return line_; }
  // UP and DOWN: the line before or after, when there is one.
  void Up();
  void Down();

  const std::u16string& Text() const { return text_; }
  void SetText(std::u16string text) { text_ = std::move(text); }
  // "Add Bookmark": offered for new annotations only.
  bool AddBookmark() const { return addBookmark_; }
  void SetAddBookmark(bool on) { addBookmark_ = on; }
  // The name of the chapter, for the bookmark.
  void SetChapterName(std::u16string name) { chapterName_ = std::move(name); }

  // The stored position of the chosen line's start: its display position
  // less every marker before it, the annotation's own included.
  int32_t ChosenStoredPosition() const;

  // OK: with an empty note nothing happens (false). Otherwise writes the
  // annotation at the chosen line (and, when asked, a bookmark at that
  // place) and ends with kOk; false, the dialog staying open, when the
  // write fails.
  bool Ok();
  // Delete (existing annotations): asks message 146; on Yes deletes the
  // record and ends with kOk. True when it was deleted.
  bool Delete();
  void Cancel() { end_ = DialogEnd::kCancel; }
  DialogEnd End() const { return end_; }
  // The dialog's result: 1 after OK or Delete, 2 when cancelled, 0 open.
  int Result() const;

 private:
  void WriteBookmark(int32_t storedPosition);

  NotesContext& notes_;
  platform::IUserInterface& ui_;
  platform::CEOID id_ = 0;
  bool found_ = true;
  std::u16string titleName_;
  std::u16string chapterName_;
  uint16_t chapter_ = 0;
  int32_t storedPosition_ = 0;  // an existing annotation's, as read
  long start_ = 0;
  std::vector<long> lineStarts_;
  std::vector<uint16_t> markers_;
  int line_ = 0;
  std::u16string text_;
  bool addBookmark_ = false;
  DialogEnd end_ = DialogEnd::kOpen;
};

}  // namespace quorvel
