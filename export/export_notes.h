// The device's notes that an export puts beside their places: annotations
// (found through the markers the chapter decoder inserts) and bookmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/book.h"
#include "titles/annotation_source.h"

namespace quorvel::exporter {

struct PlacedBookmark {
  uint16_t chapter = 0;   // chapter index
  int32_t position = 0;   // display position (annotation markers counted)
  Note note;
};

class IExportNotes {
 public:
  virtual ~IExportNotes() = default;
  // Where the decoder finds the annotation markers.
  virtual IAnnotationSource& Annotations() = 0;
  // The note of an annotation the markers named (by record identifier);
  // false when it is unknown.
  virtual bool AnnotationNote(uint32_t id, Note& note) = 0;
  // The bookmarks of the title with that name (matched without regard to
  // case), in the database's order.
  virtual std::vector<PlacedBookmark> Bookmarks(const std::u16string& titleName) = 0;
};

}  // namespace quorvel::exporter
