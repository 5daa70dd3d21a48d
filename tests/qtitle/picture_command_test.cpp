// qtitle pictures and qtitle picture on picture files made by the maker:
// what the viewer would show, rotated and zoomed, and hostile pictures
// refused with the viewer's messages.
#include <gtest/gtest.h>

#include <fstream>

#include "library/picture_loader.h"
#include "platform/host_file_system.h"
#include "platform/png_library_dl.h"
#include "titles/pdb_container.h"
#include "tests/library/picture_fixture.h"
#include "tests/platform/temp_dir.h"
#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle::testing {
namespace {

using maker::PngColour;
using quorvel::testing::ExpectedColour;
using quorvel::testing::PatternPicture;
using quorvel::testing::PlainPng;
using quorvel::testing::PngClaimingSize;

// Tests write a picture file with Images, run qtitle on it and, where a picture comes out, decode
// it again with Output to compare pixels. The PNG's own bytes are not compared, so the way it is
// compressed may change freely.
class PictureCommand : public ::testing::Test {
 protected:
  // The name is fixed, so a second call in the same test replaces the file of the first.
  std::string Images(const std::vector<maker::Bytes>& pictures) {
    const std::string path = dir.path() + "/AtlasI.pdb";
    WriteFile(path, maker::WritePictureFile("Atlas", pictures));
    return path;
  }
  // The PNG qtitle wrote, read back through the library.
  CDib Output() {
    // The loader has to load the PNG library before it can decode. Failures are recorded with
    // EXPECT, as a function that returns a value cannot use ASSERT.
    CDib dib;
    PictureLoader loader(library, fs);
    EXPECT_EQ(loader.LoadLibrary(), PictureError::kNone);
    const std::unique_ptr<platform::IFile> file = fs.OpenRead(out);
    EXPECT_EQ(loader.Decode(*file, 0, dib), PictureError::kNone);
    return dib;
  }

  platform::testing::TempDir dir;
  platform::HostFileSystem fs;
  platform::DlPngLibrary library;
  // Must stay after dir, from which it is built.
  std::string out = dir.path() + "/out.png";
};

// A damaged picture gets an error in its own place and the listing goes on with exit code 0. A
// file that cannot be opened fails the command.
TEST_F(PictureCommand, ListsThePicturesOfAFile) {
  maker::Bytes damaged = PlainPng(5, 5);
  // A PNG's signature and header chunk take 33 bytes, so 30 cut into the header's checksum.
  damaged.resize(30);
  const std::string images = Images({PlainPng(120, 80), damaged, PlainPng(1, 2)});
  const Result r = RunQtitle({"pictures", images, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"records\": 3, \"pictures\": [{\"record\": 0, \"width\": 120, \"height\": 80, \"bitDepth\": 24}, "
            "{\"record\": 1, \"error\": \"ImageDlg: Error initializing image.\"}, "
            "{\"record\": 2, \"width\": 1, \"height\": 2, \"bitDepth\": 24}]}\n");

  const Result missing = RunQtitle({"pictures", dir.path() + "/none.pdb", "--json"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("ImageDlg: Cannot open image database file."), std::string::npos) << missing.err;
}

TEST_F(PictureCommand, WritesThePixelsOfEveryKind) {
  struct Case {
    PngColour colour;
    int depth;
    bool interlaced;
  };
  // One bit and 16 bits are the extremes of depth; palette, plain colour and interlaced colour
  // with alpha cover the other ways pixels are stored. At one bit a row of 6 pixels does not fill
  // its byte, so the padding is covered too.
  const Case cases[] = {{PngColour::kGrey, 1, false}, {PngColour::kGrey, 16, false},
                        {PngColour::kPalette, 8, false}, {PngColour::kRgb, 8, false},
                        {PngColour::kRgba, 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.colour) << "/" << c.depth);
    const maker::PngPicture picture = PatternPicture(6, 5, c.colour, c.depth, c.interlaced);
    const Result r = RunQtitle({"picture", Images({maker::WritePng(picture)}), "0", "-o", out});
    ASSERT_EQ(r.code, 0) << r.err;
    const CDib dib = Output();
    ASSERT_EQ(dib.Width(), 6);
    ASSERT_EQ(dib.Height(), 5);
    for (uint32_t y = 0; y < 5; ++y) {
      // The ASSERT leaves the test at the first wrong pixel rather than reporting all thirty.
      for (uint32_t x = 0; x < 6; ++x) ASSERT_EQ(dib.PixelAt(int(x), int(y)), ExpectedColour(picture, x, y));
    }
  }
}

// The picture is 3 x 2, so a quarter turn swaps the sides. Turning is clockwise: at 90, picture
// pixel (x, y) lands on (1 - y, x), so (0, 0) goes to (1, 0) and (2, 1) to (0, 2). At zoom 2 each
// pixel becomes a 2 x 2 block, so output (5, 3) shows (2, 1). Zoom 1.5 gives 4 x 3, the 4.5 losing
// its half, and the turn makes that 3 x 4.
TEST_F(PictureCommand, RotatesAndZoomsAsTheViewerDoes) {
  const maker::PngPicture picture = PatternPicture(3, 2, PngColour::kRgb, 8);
  const std::string images = Images({maker::WritePng(picture)});
  const auto at = [&](uint32_t x, uint32_t y) { return ExpectedColour(picture, x, y); };
  struct Case {
    std::vector<std::string> options;
    int width, height;
    // Pixels of the output and the picture pixel each must show.
    std::vector<std::array<uint32_t, 4>> samples;  // out x, out y, picture x, picture y
  };
  const Case cases[] = {
      {{"--rotate", "90"}, 2, 3, {{1, 0, 0, 0}, {0, 0, 0, 1}, {0, 2, 2, 1}}},
      {{"--rotate", "180"}, 3, 2, {{2, 1, 0, 0}, {0, 0, 2, 1}}},
      {{"--rotate", "270"}, 2, 3, {{0, 2, 0, 0}, {0, 0, 2, 0}}},
      {{"--zoom", "2"}, 6, 4, {{0, 0, 0, 0}, {1, 1, 0, 0}, {5, 3, 2, 1}, {2, 0, 1, 0}}},
      {{"--zoom", "1.5", "--rotate", "90"}, 3, 4, {{2, 0, 0, 0}, {0, 3, 2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> args = {"picture", images, "0", "-o", out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = RunQtitle(args);
    ASSERT_EQ(r.code, 0) << r.err;
    const CDib dib = Output();
    ASSERT_EQ(dib.Width(), c.width);
    ASSERT_EQ(dib.Height(), c.height);
    for (const auto& s : c.samples) EXPECT_EQ(dib.PixelAt(int(s[0]), int(s[1])), at(s[2], s[3]));
  }
}

TEST_F(PictureCommand, RefusesHostilePicturesAndArguments) {
  maker::Bytes truncated = PlainPng(40, 40);
  // The closing IEND chunk takes 12 bytes, so 16 also remove the checksum of the chunk before it.
  truncated.resize(truncated.size() - 16);
  maker::Bytes badChecksum = PlainPng(8, 8);
  // Signature, length and type take 16 bytes, so this is byte 5 of the header data, within the
  // height: 8 becomes 65544. The stored checksum no longer matches.
  badChecksum[8 + 4 + 4 + 5] ^= 1;  // a byte of IHDR
  struct Case {
    const char* what;
    maker::Bytes picture;
    std::vector<std::string> options;
    int code;
    const char* message;
  };
  // Damage found in the header gives "initializing", damage or excess found with the pixels
  // "reading image bits". A zoom that is no positive number is a usage error, 2. One that is a
  // number but does not suit this picture gives 1: 200 x 1000 is over 32768, and 2 x 0.1 is less
  // than a pixel.
  const Case cases[] = {
      {"truncated", truncated, {}, 1, "ImageDlg: Error reading image bits."},
      {"bad checksum", badChecksum, {}, 1, "ImageDlg: Error initializing image."},
      {"30000 x 30000", PngClaimingSize(30000, 30000), {}, 1, "ImageDlg: Error reading image bits."},
      {"width 2^31 - 1", PngClaimingSize(0x7FFFFFFF, 7), {}, 1, "ImageDlg: Error initializing image."},
      {"record past the end", PlainPng(2, 2), {"--record", "1"}, 1, "ImageDlg: Cannot match image record."},
      {"zoom past the bound", PlainPng(200, 2), {"--zoom", "1000"}, 1, "each side must be 1 to 32768"},
      {"zoom to nothing", PlainPng(2, 2), {"--zoom", "0.1"}, 1, "each side must be 1"},
      {"zoom 0", PlainPng(2, 2), {"--zoom", "0"}, 2, "--zoom takes a number above 0"},
      {"zoom not a number", PlainPng(2, 2), {"--zoom", "nan"}, 2, "--zoom takes a number above 0"},
      {"rotate 45", PlainPng(2, 2), {"--rotate", "45"}, 2, "--rotate takes 0, 90, 180 or 270"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string images = Images({c.picture});
    std::vector<std::string> args = {"picture", images, "0", "-o", out};
    // "--record" is no option of the command here but a mark in the table: its value replaces the
    // record number, the third argument.
    if (!c.options.empty() && c.options[0] == "--record") {
      args[2] = c.options[1];
    } else {
      args.insert(args.end(), c.options.begin(), c.options.end());
    }
    const Result r = RunQtitle(args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A refusal must leave no output file behind. No case in this test succeeds, so the file can
    // never be a leftover of an earlier one.
    EXPECT_FALSE(fs.Exists(out));
  }
}

// A picture file whose entries name the pictures at offsets: each offset
// indexes `pictures`, whose bytes are stored once each.
maker::Bytes SharedPictureFile(const std::vector<maker::Bytes>& pictures, const std::vector<size_t>& entries) {
  // Borrowed for its database header; the resize drops the rest, and the record count is then
  // overwritten for the new entries.
  maker::Bytes file = maker::WritePictureFile("Atlas", {PlainPng(1, 1)});
  file.resize(kDatabaseHeaderSize);
  file[76] = static_cast<uint8_t>(entries.size() >> 8);
  file[77] = static_cast<uint8_t>(entries.size());
  std::vector<uint32_t> offsets;
  // The pictures start right after the last entry, so the first offset depends on the number of
  // entries, not of pictures.
  uint32_t at = static_cast<uint32_t>(kDatabaseHeaderSize + kRecordEntrySize * entries.size());
  for (const maker::Bytes& p : pictures) {
    offsets.push_back(at);
    at += static_cast<uint32_t>(p.size());
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    // Each entry must be less than pictures.size(); nothing checks it. Equal entries give equal
    // offsets, which is how records come to share a picture.
    const uint32_t o = offsets[entries[i]];
    const uint8_t entry[kRecordEntrySize] = {uint8_t(o >> 24), uint8_t(o >> 16), uint8_t(o >> 8), uint8_t(o), 0, 0, 0,
                                             0};
    file.insert(file.end(), entry, entry + kRecordEntrySize);
  }
  // In the same order as the offsets were worked out, with nothing in between, or the entries
  // would point to the wrong bytes.
  for (const maker::Bytes& p : pictures) file.insert(file.end(), p.begin(), p.end());
  return file;
}

// Many entries naming one large picture decode it once; many large
// pictures are decoded only up to the listing's bound, and the rest say so.
TEST_F(PictureCommand, ListingDecodesEachPictureOnceAndBoundsThePixels) {
  // 4096 x 4096 is 16777216 pixels, and 16 of them make exactly the 268435456 that one listing
  // decodes.
  const maker::Bytes large = PlainPng(4096, 4096);
  const std::string large24 = "\"width\": 4096, \"height\": 4096, \"bitDepth\": 24}";
  {
    const std::string path = dir.path() + "/SharedI.pdb";
    // If repeats counted towards the bound, all but the first 16 of the 3000 entries would be
    // listed as errors.
    WriteFile(path, SharedPictureFile({large}, std::vector<size_t>(3000, 0)));
    const Result r = RunQtitle({"pictures", path, "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    size_t listed = 0;
    // Goes on after each match, so the count is of separate, complete entries.
    for (size_t at = 0; (at = r.out.find(large24, at)) != std::string::npos; at += large24.size()) ++listed;
    EXPECT_EQ(listed, 3000u);
  }
  {
    // 18 copies of it at distinct offsets: 16 fill the bound.
    const std::string path = dir.path() + "/ManyI.pdb";
    std::vector<size_t> entries;
    for (size_t i = 0; i < 18; ++i) entries.push_back(i);
    entries.push_back(0);  // decoded already: listed in full
    // The copies have the same bytes but different offsets, and still count separately: a picture
    // is known by its offset, not its contents.
    WriteFile(path, SharedPictureFile(std::vector<maker::Bytes>(18, large), entries));
    const Result r = RunQtitle({"pictures", path, "--json"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string expected = "{\"records\": 19, \"pictures\": [";
    for (int i = 0; i < 19; ++i) {
      expected += std::string(i ? ", " : "") + "{\"record\": " + std::to_string(i) + ", ";
      // Records 0 to 15 fill the bound, so 16 and 17 are refused. Record 18 names the offset of
      // record 0 and is listed in full although the bound is used up.
      expected += i == 16 || i == 17 ? "\"error\": \"not decoded: the pictures before it took the 268435456 pixels "
                                       "one listing decodes\"}"
                                     : large24;
    }
    EXPECT_EQ(r.out, expected + "]}\n");
  }
}

// A picture too large for the viewer: the message blames the zoom only when
// one was given, and tells which zooms fit.
TEST_F(PictureCommand, APictureTooLargeSaysWhatIsWrong) {
  struct Case {
    const char* what;
    maker::Bytes picture;
    std::vector<std::string> options;
    const char* message;
  };
  // The range of zooms keeps the short side at 1 pixel or more and the long side at 32768 or less.
  // For 40000 x 2 that is 1 / 2 = 0.5 to 32768 / 40000 = 0.8192, for 200 x 2 it ends at 32768 /
  // 200 = 163.84. A picture of 1000000 x 1 would need at most 0.032768, which leaves no height, so
  // no zoom fits.
  const Case cases[] = {
      {"1000000 x 1, no zoom", PlainPng(1000000, 1), {},
       "the picture is 1000000 x 1 pixels; each side must be 1 to 32768, the whole at most 16777216 pixels; no zoom "
       "fits a picture of this shape"},
      {"40000 x 2, no zoom", PlainPng(40000, 2), {},
       "the picture is 40000 x 2 pixels; each side must be 1 to 32768, the whole at most 16777216 pixels; a --zoom "
       "from 0.5 to 0.8192 fits"},
      {"200 x 2 zoomed 1000", PlainPng(200, 2), {"--zoom", "1000"},
       "--zoom 1000 makes the picture of 200 x 2 pixels 200000 x 2000; each side must be 1 to 32768, the whole at "
       "most 16777216 pixels; a --zoom from 0.5 to 163.84 fits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"picture", Images({c.picture}), "0", "-o", out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = RunQtitle(args);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, std::string("qtitle picture: ") + c.message + "\n");
    EXPECT_FALSE(fs.Exists(out));
  }
}

// The source names its pictures without a folder, and they are found beside it. The picture file
// is named after the title file with an added I.
TEST_F(PictureCommand, BuildWritesThePictureFileBesideTheTitle) {
  WriteFile(dir.path() + "/map.png", PlainPng(120, 80));
  WriteFile(dir.path() + "/grid.png", PlainPng(30, 20));
  const std::string source = dir.path() + "/atlas.qts";
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the build reads it.
  std::ofstream(source) << "\\title Atlas\n\\book B\n\\chapter Maps\nSee \\image{map.png} and "
                           "\\table{grid.png}, again \\image{map.png}.\n";
  const std::string title = dir.path() + "/Atlas.pdb";
  const Result built = RunQtitle({"build", source, "-o", title});
  ASSERT_EQ(built.code, 0) << built.err;
  // Three references but two pictures: map.png is used twice and stored once.
  EXPECT_NE(built.out.find("AtlasI.pdb: 2 pictures"), std::string::npos) << built.out;

  const Result listed = RunQtitle({"pictures", dir.path() + "/AtlasI.pdb", "--json"});
  ASSERT_EQ(listed.code, 0) << listed.err;
  // Records follow the first mention in the text: the map is 0, the grid 1.
  EXPECT_EQ(listed.out,
            "{\"records\": 2, \"pictures\": [{\"record\": 0, \"width\": 120, \"height\": 80, \"bitDepth\": 24}, "
            "{\"record\": 1, \"width\": 30, \"height\": 20, \"bitDepth\": 24}]}\n");
  // Layout numbers the chapter's anchors in text order.
  const Result layout = RunQtitle({"layout", title, "0", "--width", "230", "--json", "--metrics", "fixed"});
  ASSERT_EQ(layout.code, 0) << layout.err;
  // The kind tells \image, 0, from \table, 1, and the number is the record in the picture file.
  // The second mention of the map therefore gives record 0 again.
  EXPECT_NE(layout.out.find("\"anchors\": [{\"kind\": 0, \"number\": 0}, {\"kind\": 1, \"number\": 1}, "
                            "{\"kind\": 0, \"number\": 0}]"),
            std::string::npos)
      << layout.out;
}

}  // namespace
}  // namespace quorvel::qtitle::testing
