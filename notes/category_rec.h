// A record of the Bookmark Categories database: a user-defined category,
// referred to by bookmarks through its identifier. Creation order.
//
//   0x0000001F  category name
#pragma once

#include <cstdint>
#include <string>

#include "notes/notes_record_in.h"

namespace quorvel {

class CCategoryRec : public CNotesRecordIn<NotesDb::kCategories> {
 public:
  static constexpr platform::CEPROPID kNameProp = 0x0000001F;

  explicit CCategoryRec(NotesContext& ctx) : CNotesRecordIn(ctx) {}


  std::u16string name;

 protected:
  void ResetFields() override { name.clear(); }
  void TakeProperty(const platform::CePropVal& value) override {
    if (value.propid == kNameProp) name = std::u16string(value.lpwstr);
  }
  std::vector<platform::CePropVal> MakeProperties() override {
    return {platform::CePropVal::String(kNameProp, name)};
  }
};

}  // namespace quorvel
