// Loading pictures through the run-time PNG library: every kind of PNG
// decodes to its colours, hostile pictures and image files get the
// viewer's messages, and nothing stays held after a failure.
#include "library/picture_loader.h"

#include <gtest/gtest.h>

#include "maker/pdb_writer.h"
#include "testing/fake_png_library.h"
#include "platform/memory_file_system.h"
#include "platform/png_library_dl.h"
#include "tests/library/picture_fixture.h"

namespace quorvel {
namespace {

using maker::PngColour;
using testing::ExpectedColour;
using testing::PatternPicture;
using testing::PlainPng;
using testing::PngClaimingSize;

// Each test rewrites the file at this one path, so a load sees only the pictures its own test last
// stored.
constexpr const char* kImages = "\\My Documents\\AtlasI.pdb";

class PictureLoaderTest : public ::testing::Test {
 protected:
  // A picture's position in the list is its record number, so the first one is loaded as record 0.
  void Images(const std::vector<maker::Bytes>& pictures) {
    fs.AddFile(kImages, maker::WritePictureFile("Atlas", pictures));
  }
  // The loader is gone when this returns, so whatever the tests read from dib afterwards must not
  // depend on it.
  PictureError LoadReal(uint16_t record) {
    PictureLoader loader(real, fs);
    return loader.Load(kImages, record, dib);
  }

  platform::MemoryFileSystem fs;
  platform::DlPngLibrary real;
  CDib dib;
};

TEST_F(PictureLoaderTest, EveryKindOfPngDecodesToItsColours) {
  struct Case {
    PngColour colour;
    int depth;
    bool interlaced;
  };
  // Only pairs that PNG allows appear here: palettes stop at 8 bits, while RGB and the kinds with
  // alpha start at 8.
  const Case cases[] = {
      {PngColour::kGrey, 1, false},      {PngColour::kGrey, 2, false},     {PngColour::kGrey, 4, false},
      {PngColour::kGrey, 8, false},      {PngColour::kGrey, 16, false},    {PngColour::kPalette, 1, false},
      {PngColour::kPalette, 2, false},   {PngColour::kPalette, 4, false},  {PngColour::kPalette, 8, false},
      {PngColour::kRgb, 8, false},       {PngColour::kRgb, 16, false},     {PngColour::kGreyAlpha, 8, false},
      {PngColour::kRgba, 8, false},      {PngColour::kRgba, 16, false},    {PngColour::kRgb, 8, true},
      {PngColour::kGrey, 1, true},       {PngColour::kPalette, 4, true},   {PngColour::kRgba, 16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "colour " << int(c.colour) << " depth " << c.depth
                                      << (c.interlaced ? " interlaced" : ""));
    // 13 x 7: rows need padding, and every interlace pass has pixels.
    const maker::PngPicture picture = PatternPicture(13, 7, c.colour, c.depth, c.interlaced);
    // The pattern is record 1 behind a plain picture, so a loader that ignored the record number
    // would return a 2 x 2 picture.
    Images({PlainPng(2, 2), maker::WritePng(picture)});
    ASSERT_EQ(LoadReal(1), PictureError::kNone);
    ASSERT_EQ(dib.Width(), 13);
    ASSERT_EQ(dib.Height(), 7);
    EXPECT_EQ(dib.BitCount(), 24);
    // A row holds 13 x 3 = 39 bytes and is padded to a multiple of 4, which gives 40.
    EXPECT_EQ(dib.Stride(), 40u);
    for (uint32_t y = 0; y < 7; ++y) {
      for (uint32_t x = 0; x < 13; ++x) {
        // The first wrong pixel ends the whole test, kinds not yet tried included; the trace names
        // the kind that failed.
        ASSERT_EQ(dib.PixelAt(int(x), int(y)), ExpectedColour(picture, x, y)) << x << "," << y;
      }
    }
  }
}

TEST_F(PictureLoaderTest, HostilePicturesAndFilesGetTheirMessages) {
  maker::Bytes truncated = PlainPng(20, 20);
  // The closing IEND chunk takes 12 bytes and IDAT's checksum 4, so cutting 20 removes the last 4
  // bytes of IDAT's data too.
  truncated.resize(truncated.size() - 20);  // into the compressed pixels
  maker::Bytes badChecksum = maker::WritePng(PatternPicture(9, 9, PngColour::kRgb, 8));
  // The signature takes 8 bytes and the IHDR chunk 25, then IDAT's length and type take 8, so its
  // data starts at 41 and this flips a bit in byte 43. The stored checksum stays as it was and no
  // longer matches.
  badChecksum[8 + 25 + 10] ^= 0x40;  // a byte of IDAT's data
  maker::Bytes notPng(40, 'x');
  notPng[0] = 0x89;  // passes the maker's check on the first bytes only
  struct Case {
    const char* what;
    maker::Bytes picture;
    PictureError error;
  };
  // PngClaimingSize keeps the data of a 4 x 4 picture, so these files stay tiny whatever they
  // claim. The claim decides which step refuses: a width of 2^31 - 1 already fails at init, while
  // the other two sizes fail only when the pixels are wanted.
  std::vector<Case> cases = {
      {"cut short", truncated, PictureError::kBitsFailed},
      {"a wrong checksum in the pixels", badChecksum, PictureError::kBitsFailed},
      {"30000 x 30000, more than the bound", PngClaimingSize(30000, 30000), PictureError::kBitsFailed},
      {"as wide as 2^31 - 1", PngClaimingSize(0x7FFFFFFF, 1), PictureError::kInitFailed},
      {"4096 x 4097, just above the bound", PngClaimingSize(4096, 4097), PictureError::kBitsFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs.AddFile(kImages, [&] {
      maker::PdbDatabase db;
      db.records.push_back({c.picture});
      return maker::WritePdb(db);
    }());
    EXPECT_EQ(LoadReal(0), c.error);
    EXPECT_TRUE(dib.IsEmpty());
  }
}

TEST_F(PictureLoaderTest, RecordsTheFileDoesNotHold) {
  // Record n is n + 3 pixels wide, so a width of 7 proves that record 4 was read. With five
  // records, 5 is the first number out of range.
  Images({PlainPng(3, 3), PlainPng(4, 4), PlainPng(5, 5), PlainPng(6, 6), PlainPng(7, 7)});
  EXPECT_EQ(LoadReal(7), PictureError::kNoRecord);
  EXPECT_EQ(LoadReal(5), PictureError::kNoRecord);
  ASSERT_EQ(LoadReal(4), PictureError::kNone);
  EXPECT_EQ(dib.Width(), 7);

  // The record count says 5, the file ends after two entries.
  maker::Bytes file = platform::ReadWholeFile(fs, kImages);
  // The header takes 78 bytes and each record entry 8, so the file now ends at 94, right after
  // entry 1. Entry 2 is out of reach despite the count, while entry 1 is still found but points at
  // nothing.
  file.resize(78 + 2 * 8);
  fs.AddFile(kImages, file);
  EXPECT_EQ(LoadReal(2), PictureError::kNoRecord);
  EXPECT_EQ(LoadReal(1), PictureError::kInitFailed);  // its offset lies past the end now

  fs.AddFile(kImages, maker::Bytes(40, 0));  // shorter than a header
  EXPECT_EQ(LoadReal(0), PictureError::kNoRecord);
  platform::MemoryFileSystem empty;
  PictureLoader loader(real, empty);
  EXPECT_EQ(loader.Load(kImages, 0, dib), PictureError::kCannotOpenFile);
}

TEST_F(PictureLoaderTest, TheLibraryIsLoadedPerPictureAndReleasedOnEveryPath) {
  Images({PlainPng(3, 2), PlainPng(2, 3)});
  platform::FakePngLibrary fake;
  {
    PictureLoader loader(fake, fs);
    ASSERT_EQ(loader.Load(kImages, 0, dib), PictureError::kNone);
    ASSERT_EQ(loader.Load(kImages, 1, dib), PictureError::kNone);  // releases the first
    // The second picture has 2 x 3 pixels, and at 8 bytes each the buffer comes to 48 bytes.
    EXPECT_EQ(fake.counters.lastBufferSize, 8u * 2 * 3);
    // Row 2 exists only in the second picture, since the first is just 2 rows high.
    EXPECT_EQ(dib.PixelAt(1, 2), platform::MakeColour(platform::FakePixel(1, 2).red, platform::FakePixel(1, 2).green,
                                                      platform::FakePixel(1, 2).blue));
  }
  // The loader may hold its latest picture until it is destroyed, so the totals are read after the
  // block.
  EXPECT_EQ(fake.counters.loads, 2);
  EXPECT_EQ(fake.counters.unloads, 2);
  EXPECT_EQ(fake.counters.unInits, 2);

  struct Case {
    const char* what;
    platform::PngLoadStatus status;
    bool failInit, failBits;
    PictureError error;
    int unInits;  // once per successful init
  };
  // The cases are ordered by how far the load gets. Only the last one passes init, so only it owes
  // an unInit.
  const Case cases[] = {
      {"no library", platform::PngLoadStatus::kNoLibrary, false, false, PictureError::kNoLibrary, 0},
      {"no entry points", platform::PngLoadStatus::kNoEntryPoints, false, false, PictureError::kNoEntryPoints, 0},
      {"init fails", platform::PngLoadStatus::kLoaded, true, false, PictureError::kInitFailed, 0},
      {"bits fail", platform::PngLoadStatus::kLoaded, false, true, PictureError::kBitsFailed, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::FakePngLibrary f;
    f.status = c.status;
    f.failInit = c.failInit;
    f.failBits = c.failBits;
    PictureLoader loader(f, fs);
    EXPECT_EQ(loader.Load(kImages, 0, dib), c.error);
    // The loader is still alive here, so a failed load must release the library itself and not
    // leave that to the destructor.
    EXPECT_EQ(f.counters.unloads, f.counters.loads) << "the library stays loaded after a failure";
    EXPECT_EQ(f.counters.unInits, c.unInits);
    // When the first case runs, dib still holds the 2 x 3 picture loaded above, so a failed load
    // must also clear an earlier result.
    EXPECT_TRUE(dib.IsEmpty());
  }
}

}  // namespace
}  // namespace quorvel
