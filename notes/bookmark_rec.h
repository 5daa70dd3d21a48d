// A record of the Bookmarks database: a remembered place in a title with a
// description, a note and a category. Kept in the store's creation order.
//
//   0x0000001F  title name        0x00040003  category (0: "Unfiled")
//   0x0001001F  chapter name      0x00050012  chapter number
//   0x0002001F  description       0x00060003  reading position
//   0x0003001F  note
#pragma once

#include <cstdint>
#include <string>

#include "notes/notes_record_in.h"

namespace quorvel {

class CBookmarkRec : public CNotesRecordIn<NotesDb::kBookmarks> {
 public:
  static constexpr platform::CEPROPID kTitleNameProp = 0x0000001F;
  static constexpr platform::CEPROPID kChapterNameProp = 0x0001001F;
  static constexpr platform::CEPROPID kDescriptionProp = 0x0002001F;
  static constexpr platform::CEPROPID kNoteProp = 0x0003001F;
  static constexpr platform::CEPROPID kCategoryProp = 0x00040003;
  static constexpr platform::CEPROPID kChapterProp = 0x00050012;
  static constexpr platform::CEPROPID kPositionProp = 0x00060003;

  explicit CBookmarkRec(NotesContext& ctx) : CNotesRecordIn(ctx) {}


  std::u16string titleName;
  std::u16string chapterName;
  std::u16string description;
  std::u16string note;
  int32_t category = 0;  // identifier of a Bookmark Categories record
  uint16_t chapter = 0;
  int32_t position = 0;  // reading position (display position)

 protected:
  void ResetFields() override;
  void TakeProperty(const platform::CePropVal& value) override;
  std::vector<platform::CePropVal> MakeProperties() override;
};

}  // namespace quorvel
