// File errors of the files service, carried as exceptions.
//
// Every call of the files service that fails throws FileError. Its text is
// the platform's report for the error: what failed, on which path, why; the
// user-interface entry points show it in a message box unchanged.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace quorvel::platform {

// Why a file operation failed; the cause decides the report's wording.
enum class FileErrorCause {
  kGeneric,           // an unspecified error
  kFileNotFound,      // the file or folder does not exist
  kBadPath,           // the path is malformed or leaves the device
  kAccessDenied,      // no permission, or the path is a folder
  kSharingViolation,  // another party holds the file
  kEndOfFile,         // an attempt to read or seek past the end
  kDiskFull,          // no room left on the volume
  kHardIo,            // a read or write failed at the device
  kAlreadyExists,     // a file that must be new exists
};

class FileError : public std::runtime_error {
 public:
  // path is the path as the caller named it (a device path on the device,
  // a host path for host files). The report text is built here.
  FileError(FileErrorCause cause, std::string path);

  FileErrorCause cause() const { return cause_; }
  // The device's error number for the cause (platform/device_error.h).
  uint32_t code() const;
  const std::string& path() const { return path_; }

 private:
  FileErrorCause cause_;
  std::string path_;
};

// The report text for a cause and path, as FileError::what() gives it.
std::string FileErrorText(FileErrorCause cause, const std::string& path);

}  // namespace quorvel::platform
