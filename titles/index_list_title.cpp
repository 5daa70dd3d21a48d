// CTitle's entry point for reading index entries, catching their errors.
#include <new>

#include "titles/title.h"
#include "titles/title_error.h"

namespace quorvel {

// File, format and memory errors become Fail messages, and entry is then unchanged. A plain false
// from the index lists, as for i out of range, passes through without one.
bool CTitle::ReadIndexEntry(std::u16string_view list, int64_t i, platform::IFile* file, bool withTarget,
                            IndexEntry& entry) {
  // Checked first, since record positions kept from the earlier file may not fit a changed one.
  if (HasChangedOnDisk()) return Fail(ChangedOnDiskText());
  try {
    return GetIndexLists().ReadIndexEntry(fs_, list, i, file, withTarget, entry);
  } catch (const platform::FileError& e) {
    return Fail(e.what());
  } catch (const TitleFormatError& e) {
    return Fail(e.what());
  } catch (const std::bad_alloc&) {
    return Fail("Not enough memory to read an index entry of " + path_ + ".");
  }
}

}  // namespace quorvel
