// The chapter loader's source of annotation markers on the device's
// Annotations database: opens it for each call, visits the chapter's
// annotations with FindFirstInChapter/FindNextInChapter and closes it.
#pragma once

#include "notes/notes_context.h"
#include "titles/annotation_source.h"

namespace quorvel {

class AnnotationDbSource : public IAnnotationSource {
 public:
  // ctx must outlive the source.
  explicit AnnotationDbSource(NotesContext& ctx) : ctx_(ctx) {}
  bool ReadChapterAnnotations(const std::u16string& titleName, uint16_t chapter,
                              std::vector<AnnotationMark>& marks) override;

 private:
  NotesContext& ctx_;
};

}  // namespace quorvel
