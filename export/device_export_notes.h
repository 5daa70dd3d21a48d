// The export's notes from a device's Annotations, Bookmarks and Bookmark
// Categories databases, read with the notes record layer.
//
// Each database is opened for one read and closed again (and created, as
// the reader creates it, when missing). An Annotations database that cannot
// be opened fails the chapter's decoding; a Bookmarks database that cannot
// be opened throws ExportError. Bookmarks name their category by its name,
// "Unfiled" for none or one that is gone.
#pragma once

#include <map>
#include <string>

#include "export/export_notes.h"
#include "notes/notes_context.h"

namespace quorvel::exporter {

class DeviceExportNotes : public IExportNotes, private IAnnotationSource {
 public:
  // ctx must outlive this object.
  explicit DeviceExportNotes(NotesContext& ctx) : ctx_(ctx) {}

  IAnnotationSource& Annotations() override { return *this; }
  bool AnnotationNote(uint32_t id, Note& note) override;
  std::vector<PlacedBookmark> Bookmarks(const std::u16string& titleName) override;

 private:
  // Reads the chapter's annotations and keeps their texts.
  bool ReadChapterAnnotations(const std::u16string& titleName, uint16_t chapter,
                              std::vector<AnnotationMark>& marks) override;

  NotesContext& ctx_;
  std::map<uint32_t, std::u16string> texts_;
};

}  // namespace quorvel::exporter
