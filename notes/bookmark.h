// A bookmark: a remembered place in a title with a description, a note and
// a category. The one record type of a bookmark's fields: the Bookmarks
// database's record (CBookmarkRec), Add Bookmark, qtitle and the backup
// file (desktop/backup_format.h) all hold this.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

struct Bookmark {
  std::u16string titleName;
  std::u16string chapterName;
  std::u16string description;
  std::u16string note;
  int32_t category = 0;  // identifier of a Bookmark Categories record (0: "Unfiled")
  uint16_t chapter = 0;
  int32_t position = 0;  // reading position (display position)
  bool operator==(const Bookmark&) const = default;
};

}  // namespace quorvel
