// CTitle's entry point for reading index entries, reporting errors.
#include <new>

#include "titles/title.h"
#include "titles/title_error.h"

namespace quorvel {

bool CTitle::ReadIndexEntry(std::u16string_view list, int64_t i, platform::IFile* file, bool withTarget,
                            IndexEntry& entry) {
  std::string error;
  try {
    return GetIndexLists().ReadIndexEntry(fs_, list, i, file, withTarget, entry);
  } catch (const platform::FileError& e) {
    error = e.what();
  } catch (const TitleFormatError& e) {
    error = e.what();
  } catch (const std::bad_alloc&) {
    error = "Not enough memory to read an index entry of " + path_ + ".";
  }
  if (ui_) ui_->ReportError(error);
  return false;
}

}  // namespace quorvel
