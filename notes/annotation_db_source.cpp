/*
 * Gathers a chapter's annotation records into a list of identifiers and positions.
 */
#include "notes/annotation_db_source.h"

#include "notes/annotation_rec.h"

namespace quorvel {

bool AnnotationDbSource::ReadChapterAnnotations(const std::u16string& titleName, uint16_t chapter,
                                                std::vector<AnnotationMark>& marks) {
  // Cleared before the open, so a failure leaves no old markers; a chapter without annotations
  // gives true and an empty list.
  marks.clear();
  if (!CAnnotationRec::OpenDb(ctx_)) return false;
  CAnnotationRec rec(ctx_);
  for (bool ok = rec.FindFirstInChapter(titleName, chapter); ok; ok = rec.FindNextInChapter(titleName, chapter))
    marks.push_back({rec.oid, rec.position});
  CAnnotationRec::CloseDb(ctx_);
  return true;
}

}  // namespace quorvel
