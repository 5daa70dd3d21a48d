// A record of the Bookmarks database: a Bookmark (notes/bookmark.h) as the
// store keeps it. Kept in the store's creation order.
//
//   0x0000001F  title name        0x00040003  category (0: "Unfiled")
//   0x0001001F  chapter name      0x00050012  chapter number
//   0x0002001F  description       0x00060003  reading position
//   0x0003001F  note
#pragma once

#include <cstdint>
#include <string>

#include "notes/bookmark.h"
#include "notes/notes_record_in.h"

namespace quorvel {

class CBookmarkRec : public CNotesRecordIn<NotesDb::kBookmarks>, public Bookmark {
 public:
  static constexpr platform::CEPROPID kTitleNameProp = 0x0000001F;
  static constexpr platform::CEPROPID kChapterNameProp = 0x0001001F;
  static constexpr platform::CEPROPID kDescriptionProp = 0x0002001F;
  static constexpr platform::CEPROPID kNoteProp = 0x0003001F;
  static constexpr platform::CEPROPID kCategoryProp = 0x00040003;
  static constexpr platform::CEPROPID kChapterProp = 0x00050012;
  static constexpr platform::CEPROPID kPositionProp = 0x00060003;

  explicit CBookmarkRec(NotesContext& ctx) : CNotesRecordIn(ctx) {}

  // The fields, as the record holds them now.
  const Bookmark& Fields() const { return *this; }
  void SetFields(const Bookmark& b) { static_cast<Bookmark&>(*this) = b; }

 protected:
  void ResetFields() override;
  void TakeProperty(const platform::CePropVal& value) override;
  std::vector<platform::CePropVal> MakeProperties() override;
};

}  // namespace quorvel
