// A record of the Annotations database: a note attached to a place in a
// chapter. The database is kept in ascending order of the annotation key
// (notes/annotation_key.h), compared without regard to case.
//
//   0x0000001F  annotation key (title name, chapter, position)
//   0x0001001F  the annotation's text
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "notes/notes_record_in.h"

namespace quorvel {

class CAnnotationRec : public CNotesRecordIn<NotesDb::kAnnotations> {
 public:
  static constexpr platform::CEPROPID kKeyProp = 0x0000001F;
  static constexpr platform::CEPROPID kTextProp = 0x0001001F;

  explicit CAnnotationRec(NotesContext& ctx) : CNotesRecordIn(ctx) {}

  // The first annotation of the title and chapter (the first record whose
  // key is at or after the chapter prefix, accepted when its title name
  // equals titleName without regard to case and its chapter matches).
  // False, and the record reset, when there is none.
  bool FindFirstInChapter(std::u16string_view titleName, uint16_t chapter);
  // The next record, accepted when its title name equals titleName exactly
  // and its chapter matches; false, and reset, otherwise. Looping
  // FindFirstInChapter then FindNextInChapter until false visits the
  // chapter's annotations in ascending position:
  //
  //   for (bool ok = rec.FindFirstInChapter(t, k); ok; ok = rec.FindNextInChapter(t, k)) ...
  bool FindNextInChapter(std::u16string_view titleName, uint16_t chapter);

  // Whether the record reached last is damaged: its stored properties lack
  // the key or the text that every annotation is written with.
  bool IsDamaged() const { return oid != 0 && (!hasKey_ || !hasText_); }

  std::u16string titleName;
  std::u16string text;
  uint16_t chapter = 0;
  int32_t position = 0;  // stored position: counts the text without markers

 protected:
  void ResetFields() override;
  void TakeProperty(const platform::CePropVal& value) override;
  std::vector<platform::CePropVal> MakeProperties() override;

 private:
  std::u16string key_;  // the key being written
  bool hasKey_ = false;
  bool hasText_ = false;
};

}  // namespace quorvel
