#include "titles/annotation_source.h"
#include "titles/decode_chapter.h"
#include "titles/title.h"
#include "titles/title_lookup.h"

namespace quorvel {

// GetChapterNames' fallback for a chapter the contents tree does not name:
// decode chapter k and take the caption the decode set (empty when the
// chapter has none). Fails when the chapter cannot be decoded. Links and
// annotations play no part in the caption, so none are looked up.
bool CTitle::CaptionFromDecodedChapter(int k, std::u16string& caption) {
  AnyTitleInstalled lookup;
  NoAnnotations annotations;
  if (!quorvel::DecodeChapter(*this, k, lookup, annotations)) return false;
  caption = chapterCaption_;
  return true;
}

}  // namespace quorvel
