/*
 * Turns the cause of a failed file operation into a sentence for the user and a device error
 * number. The constructor builds the sentence once and hands it to std::runtime_error, so what()
 * returns it unchanged, while code() derives the number from the stored cause on each call. Both
 * switches name every cause, so a new enumerator needs a case in each.
 */
#include "platform/file_error.h"

#include "platform/device_error.h"

namespace quorvel::platform {

std::string FileErrorText(FileErrorCause cause, const std::string& path) {
  const std::string name = path.empty() ? std::string("an unnamed file") : path;
  switch (cause) {
    case FileErrorCause::kFileNotFound:
      return name + " was not found.";
    case FileErrorCause::kBadPath:
      return name + " contains an invalid path.";
    case FileErrorCause::kAccessDenied:
      return name + " could not be accessed.";
    case FileErrorCause::kSharingViolation:
      return "A sharing violation occurred while accessing " + name + ".";
    case FileErrorCause::kEndOfFile:
      return "An attempt was made to access " + name + " past its end.";
    case FileErrorCause::kDiskFull:
      return "The disk is full while accessing " + name + ".";
    case FileErrorCause::kHardIo:
      return "A hardware I/O error was reported while accessing " + name + ".";
    case FileErrorCause::kAlreadyExists:
      return name + " already exists.";
    case FileErrorCause::kGeneric:
      break;
  }
  // Reached for kGeneric, and for a value that is no enumerator.
  return "An unspecified error occurred while accessing " + name + ".";
}

// The base class is initialised first, so the text is built from path before path_ moves the
// string away.
FileError::FileError(FileErrorCause cause, std::string path)
    : std::runtime_error(FileErrorText(cause, path)), cause_(cause), path_(std::move(path)) {}

uint32_t FileError::code() const {
  switch (cause_) {
    case FileErrorCause::kFileNotFound:
      return kErrorFileNotFound;
    case FileErrorCause::kBadPath:
      return kErrorBadPathname;
    case FileErrorCause::kAccessDenied:
      return kErrorAccessDenied;
    case FileErrorCause::kSharingViolation:
      return kErrorSharingViolation;
    case FileErrorCause::kEndOfFile:
      return kErrorHandleEof;
    case FileErrorCause::kDiskFull:
      return kErrorDiskFull;
    // These two causes share a number, so only cause() and the text tell them apart.
    case FileErrorCause::kHardIo:
    case FileErrorCause::kGeneric:
      return kErrorGenFailure;
    case FileErrorCause::kAlreadyExists:
      return kErrorAlreadyExists;
  }
  return kErrorGenFailure;
}

}  // namespace quorvel::platform
