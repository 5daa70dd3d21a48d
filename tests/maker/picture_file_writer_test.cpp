// The picture file and PNG pictures the maker writes: the path rule, the
// record layout the image viewer reads, and what the writers refuse.
#include "maker/picture_file_writer.h"

#include <gtest/gtest.h>

#include "maker/maker_error.h"
#include "maker/png_writer.h"
#include "platform/companion_files.h"
#include "platform/memory_file_system.h"
#include "titles/pdb_container.h"

namespace quorvel::testing {
namespace {

using maker::Bytes;
using maker::PngColour;

// An "I" goes in before each dot, folder names included: "Vol.2" turns into "VolI.2", which is a
// different folder. A path without a dot comes back unchanged and so equals the title's own path.
TEST(PictureFile, PathReplacesEveryDot) {
  EXPECT_EQ(platform::PictureFilePath("\\My Documents\\Atlas.pdb"), "\\My Documents\\AtlasI.pdb");
  EXPECT_EQ(platform::PictureFilePath("\\Storage Card\\Vol.2\\Atlas.pdb"), "\\Storage Card\\VolI.2\\AtlasI.pdb");
  EXPECT_EQ(platform::PictureFilePath("Atlas"), "Atlas");
}

// The pictures differ in size and colour, so swapped or altered records would show. Each must come
// back byte for byte under its own index.
TEST(PictureFile, OneRecordPerPictureInOrder) {
  const Bytes a = maker::WriteRgbPng(1, 1, {0x112233});
  const Bytes b = maker::WriteRgbPng(2, 1, {1, 2});
  platform::MemoryFileSystem fs;
  fs.AddFile("\\AI.pdb", maker::WritePictureFile("A", {a, b}));
  const auto file = fs.OpenRead("\\AI.pdb");
  PdbContainer container;
  container.Read(*file, "\\AI.pdb", 0);
  ASSERT_EQ(container.RecordCount(), 2);
  EXPECT_EQ(container.ReadRecord(*file, 0), a);
  EXPECT_EQ(container.ReadRecord(*file, 1), b);
}

// A file takes 1 to 1000 pictures, and the last two checks stand on either side of that limit. The
// GIF bytes come second, so testing the first picture alone would not be enough.
TEST(PictureFile, RefusesWhatTheViewerCannotShow) {
  const Bytes png = maker::WriteRgbPng(1, 1, {0});
  EXPECT_THROW(maker::WritePictureFile("A", {}), maker::MakerError);
  EXPECT_THROW(maker::WritePictureFile("A", {png, Bytes{'G', 'I', 'F', '8'}}), maker::MakerError);
  EXPECT_THROW(maker::WritePictureFile("A", std::vector<Bytes>(1001, png)), maker::MakerError);
  EXPECT_NO_THROW(maker::WritePictureFile("A", std::vector<Bytes>(1000, png)));
}

// A row breaks one rule and keeps to the others where it can. Two bits hold 0 to 3, so sample 4 is
// refused; a palette of two colours has indices 0 and 1, so 2 is refused; a 2 by 2 grey picture
// needs four samples and gets three.
TEST(PngWriter, RefusesPicturesPngCannotHold) {
  struct Case {
    const char* what;
    maker::PngPicture picture;
  };
  const Case cases[] = {
      {"no width", {0, 1, PngColour::kGrey, 8, false, {}, {}}},
      {"RGB of 4 bits", {1, 1, PngColour::kRgb, 4, false, {}, {1, 2, 3}}},
      {"palette of 16 bits", {1, 1, PngColour::kPalette, 16, false, {0}, {0}}},
      {"too few samples", {2, 2, PngColour::kGrey, 8, false, {}, {1, 2, 3}}},
      {"a sample above the depth", {1, 1, PngColour::kGrey, 2, false, {}, {4}}},
      {"an index past the palette", {1, 1, PngColour::kPalette, 8, false, {0, 1}, {2}}},
      {"no palette", {1, 1, PngColour::kPalette, 8, false, {}, {0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(maker::PngChunks(c.picture), maker::MakerError);
  }
}

}  // namespace
}  // namespace quorvel::testing
