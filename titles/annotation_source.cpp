/*
 * Feeds a chapter's annotations one by one to InsertMarker, turning positions in the text without
 * markers into positions in the text as it grows.
 */
#include "titles/annotation_source.h"

#include <algorithm>

namespace quorvel {

size_t InsertAnnotationMarkers(CChapterContent& content, const std::vector<AnnotationMark>& marks) {
  size_t inserted = 0;
  for (size_t i = 0; i < marks.size(); ++i) {
    // The i markers already inserted shift the text, so two marks stored at 10 land at 10 and 11.
    int64_t p = static_cast<int64_t>(marks[i].storedPosition) + static_cast<int64_t>(i);
    p = std::clamp<int64_t>(p, 0, static_cast<int64_t>(content.TextLength()));
    if (!content.InsertMarker(static_cast<size_t>(p), marks[i].id)) break;
    ++inserted;
  }
  return inserted;
}

}  // namespace quorvel
