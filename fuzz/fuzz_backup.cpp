// Fuzz target: any bytes as an Annotations.bak and as a Bookmarks.bak.
//
// Invariants: parsing either accepts the file or refuses it with a reason
// and no records; an accepted file's records, written again and read back,
// are the same records with nothing after them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "desktop/backup_format.h"
#include "fuzz/fuzz_check.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  std::string why;
  std::vector<AnnotationBackupRecord> annotations;
  if (ParseAnnotationBackup(file, annotations, why)) {
    std::vector<AnnotationBackupRecord> again;
    size_t unread = 1;
    CHECK(ParseAnnotationBackup(EncodeAnnotationBackup(annotations), again, why, &unread));
    CHECK(again == annotations && unread == 0);
  } else {
    CHECK(annotations.empty() && !why.empty());
  }
  why.clear();
  std::vector<Bookmark> bookmarks;
  if (ParseBookmarkBackup(file, bookmarks, why)) {
    std::vector<Bookmark> again;
    size_t unread = 1;
    CHECK(ParseBookmarkBackup(EncodeBookmarkBackup(bookmarks), again, why, &unread));
    CHECK(again == bookmarks && unread == 0);
  } else {
    CHECK(bookmarks.empty() && !why.empty());
  }
  return 0;
}
