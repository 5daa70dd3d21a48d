/*
 * Translates between the fields of a bookmark and the property list that the store keeps.
 * TakeProperty and MakeProperties must agree on each identifier and its type, or a written field
 * would not be read back.
 */
#include "notes/bookmark_rec.h"

namespace quorvel {

using namespace platform;

// Only the Bookmark part is replaced; the identifier in the record base is not touched here.
void CBookmarkRec::ResetFields() { SetFields(Bookmark{}); }

// Takes one property at a time; an unknown identifier is ignored, and a property that is absent
// leaves its field unchanged.
void CBookmarkRec::TakeProperty(const CePropVal& value) {
  switch (value.propid) {
    case kTitleNameProp:
      titleName = std::u16string(value.lpwstr);
      break;
    case kChapterNameProp:
      chapterName = std::u16string(value.lpwstr);
      break;
    case kDescriptionProp:
      description = std::u16string(value.lpwstr);
      break;
    case kNoteProp:
      note = std::u16string(value.lpwstr);
      break;
    case kCategoryProp:
      category = value.lVal;
      break;
    case kChapterProp:
      chapter = value.uiVal;
      break;
    case kPositionProp:
      position = value.lVal;
      break;
  }
}

std::vector<CePropVal> CBookmarkRec::MakeProperties() {
  return {CePropVal::String(kTitleNameProp, titleName), CePropVal::String(kChapterNameProp, chapterName),
          CePropVal::String(kDescriptionProp, description), CePropVal::String(kNoteProp, note),
          CePropVal::I4(kCategoryProp, category),           CePropVal::Ui2(kChapterProp, chapter),
          CePropVal::I4(kPositionProp, position)};
}

}  // namespace quorvel
