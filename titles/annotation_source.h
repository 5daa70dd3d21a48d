// Where a decoded chapter's annotation markers come from.
//
// After a chapter's text is decoded, one marker byte 0x07 is inserted for
// each annotation of (title name, chapter index). The annotations come from
// an IAnnotationSource; the reader's source reads the device's
// `Annotations` database, opened for the one call and closed before it
// returns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "titles/chapter_content.h"

namespace quorvel {

// One annotation of a chapter: its record identifier and its stored
// position (an offset into the text without markers).
struct AnnotationMark {
  uint32_t id = 0;
  int32_t storedPosition = 0;
};

class IAnnotationSource {
 public:
  virtual ~IAnnotationSource() = default;
  // Replaces marks with the annotations of chapter `chapter` (0-based) of
  // the title named titleName, in key order (ascending stored position).
  // Returns false when the annotations cannot be read (the database cannot
  // be opened); marks is then empty.
  virtual bool ReadChapterAnnotations(const std::u16string& titleName, uint16_t chapter,
                                      std::vector<AnnotationMark>& marks) = 0;
};

// A source without annotations.
class NoAnnotations : public IAnnotationSource {
 public:
  bool ReadChapterAnnotations(const std::u16string&, uint16_t,
                              std::vector<AnnotationMark>& marks) override {
    marks.clear();
    return true;
  }
};

// Inserts one marker per annotation, in the order given: the i-th (from 0)
// goes to display position storedPosition + i. A position outside the text
// (negative, or beyond its end) is clamped to the text: such a marker goes
// to the start or the end, so the annotation can still be reached. Once the
// text holds CChapterContent::kMaxTextLength bytes, further annotations get
// no marker. Returns the number of markers inserted.
size_t InsertAnnotationMarkers(CChapterContent& content, const std::vector<AnnotationMark>& marks);

}  // namespace quorvel
