// The real PNG library service: liblpngce opened with dlopen, first beside
// the program (the folder of /proc/self/exe), then in the installed private
// folder seen from there (PREFIX/lib/.../quorvel), then by its bare name on the
// library path; the entry points looked up as "PNGInit",
// "PNGGetImageBits" and "PNGUnInit".
#pragma once

#include <string>

#include "platform/png_library.h"

namespace quorvel::platform {

inline constexpr const char* kPngLibraryFile = "liblpngce.so";

class DlPngLibrary : public IPngLibrary {
 public:
  // fileName: the library's file name; programFolder: where to look first
  // (empty: the running program's folder).
  explicit DlPngLibrary(std::string fileName = kPngLibraryFile, std::string programFolder = {});
  PngLoad Load() override;

 private:
  std::string fileName_;
  std::string programFolder_;
};

// The folder of the running program, without a trailing slash; empty when
// it cannot be found.
std::string ProgramFolder();

}  // namespace quorvel::platform
