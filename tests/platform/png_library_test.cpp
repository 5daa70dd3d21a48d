// Loading the PNG library at run time: beside the program, then on the
// library path; a library that is missing or lacks a name.
#include <gtest/gtest.h>

#include "platform/png_library_dl.h"

namespace quorvel::platform {
namespace {

TEST(PngLibraryLoad, FindsEachStepOrSaysWhyNot) {
  struct Case {
    const char* what;
    std::string file;
    std::string folder;
    PngLoadStatus status;
    const char* detail;  // part of the detail; "" when loaded
  };
  const Case cases[] = {
      {"beside the program (the test's own folder)", kPngLibraryFile, "", PngLoadStatus::kLoaded, ""},
      {"beside a program in another folder", kPngLibraryFile, QUORVEL_BIN_DIR, PngLoadStatus::kLoaded, ""},
      {"not beside, not on the path", "libquorvel-no-such-library.so", "", PngLoadStatus::kNoLibrary,
       "libquorvel-no-such-library.so"},
      // Found on the library path after the folder missed; lacks our names.
      {"a library without the entry points", "libz.so.1", "/nonexistent", PngLoadStatus::kNoEntryPoints,
       "lacks PNGInit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DlPngLibrary library(c.file, c.folder);
    const PngLoad load = library.Load();
    EXPECT_EQ(load.status, c.status);
    EXPECT_EQ(load.decoder != nullptr, c.status == PngLoadStatus::kLoaded);
    EXPECT_NE(load.detail.find(c.detail), std::string::npos) << load.detail;
  }
}

TEST(PngLibraryLoad, EachLoadGivesItsOwnDecoder) {
  DlPngLibrary library;
  PngLoad first = library.Load();
  PngLoad second = library.Load();
  ASSERT_TRUE(first.decoder && second.decoder);
  first.decoder.reset();  // unloading one leaves the other usable
  second.decoder->UnInit();
}

}  // namespace
}  // namespace quorvel::platform
