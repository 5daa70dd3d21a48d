/*
 * Settles whether a second start goes on or yields to the running copy, and reduces a file
 * argument to its bare name.
 */
#include "view/reader/main_frame_startup.h"

#include "view/reader/reader_view.h"

namespace quorvel::reader {

bool CheckSingleCopy(ISingleCopyGuard& guard, const std::string& titleFile) {
  if (guard.Acquire(kReaderMutexName)) return true;
  return !guard.BringToFront(kReaderCaption, titleFile);
}

std::string RequestedFileName(const std::string& commandLineFile) {
  const size_t slash = commandLineFile.find_last_of("\\/");
  // "Books/a.b" gives "a.b"; a trailing slash gives an empty name.
  return slash == std::string::npos ? commandLineFile : commandLineFile.substr(slash + 1);
}

}  // namespace quorvel::reader
