/*
 * Maps an annotation record to and from its two stored properties and walks the annotations of one
 * chapter. Title name, chapter and position share one key, so key order keeps a chapter's records
 * together and the walk can stop at the first mismatch.
 */
#include "notes/annotation_rec.h"

#include "notes/annotation_key.h"
#include "platform/case_fold.h"

namespace quorvel {

using namespace platform;

void CAnnotationRec::ResetFields() {
  titleName.clear();
  text.clear();
  chapter = 0;
  position = 0;
  // TakeProperty only sets these flags, so one left over would hide a missing property from
  // IsDamaged.
  hasKey_ = hasText_ = false;
}

void CAnnotationRec::TakeProperty(const CePropVal& value) {
  if (value.propid == kKeyProp) {
    AnnotationKeyParts parts = SplitAnnotationKey(value.lpwstr);
    titleName = std::move(parts.titleName);
    chapter = parts.chapter;
    position = parts.position;
    hasKey_ = true;
  } else if (value.propid == kTextProp) {
    text = std::u16string(value.lpwstr);
    hasText_ = true;
  }
}

std::vector<CePropVal> CAnnotationRec::MakeProperties() {
  // The key is kept in a member, so the string outlives this call.
  key_ = MakeAnnotationKey(titleName, chapter, position);
  return {CePropVal::String(kKeyProp, key_), CePropVal::String(kTextProp, text)};
}

bool CAnnotationRec::FindFirstInChapter(std::u16string_view title, uint16_t chapterNumber) {
  const std::u16string prefix = MakeChapterPrefix(title, chapterNumber);
  if (!Reached(Store().CeSeekDatabase(Handle(), kCedbSeekValueGreaterOrEqual, CePropVal::String(kKeyProp, prefix))))
    return false;
  // The seek may land on a later chapter or another title when this chapter has no annotations.
  if (!EqualsFolded(titleName, title) || chapter != chapterNumber) {
    Reset();
    return false;
  }
  return true;
}

bool CAnnotationRec::FindNextInChapter(std::u16string_view title, uint16_t chapterNumber) {
  if (!Reached(Store().CeSeekDatabase(Handle(), kCedbSeekCurrent, 1))) return false;
  if (titleName != title || chapter != chapterNumber) {
    Reset();
    return false;
  }
  return true;
}

}  // namespace quorvel
