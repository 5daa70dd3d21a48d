// The title cover: read from a format 4 title's intro records, skipped
// silently for titles without one and for damaged records.
#include "library/title_cover.h"

#include <gtest/gtest.h>

#include "maker/pdb_writer.h"
#include "maker/title_writer.h"
#include "testing/fake_png_library.h"
#include "platform/memory_file_system.h"
#include "platform/png_library_dl.h"
#include "tests/library/picture_fixture.h"

namespace quorvel {
namespace {

constexpr const char* kPath = "\\My Documents\\Tour.pdb";

maker::TitleDescription CoverTitle() {
  maker::TitleDescription d;
  d.name = "Tour";
  d.coverCaption = "Welcome aboard";
  d.contents = {maker::ContentsNode::Chapter(0, "One")};
  d.chapters = {"Hello"};
  d.introText = "First line\nSecond line";
  d.introImage = testing::PlainPng(16, 9, 0x204080);
  return d;
}

class TitleCoverTest : public ::testing::Test {
 protected:
  // The cover of file, read through `with` (default the real library).
  // A damaged file is put in place after the title was opened from the
  // sound one: the cover reads the file anew and trusts nothing of it.
  std::optional<TitleCover> Read(const maker::Bytes& file, platform::IPngLibrary* with = nullptr,
                                 const maker::Bytes* damaged = nullptr) {
    fs.AddFile(kPath, file);
    CTitle title(fs, kPath);
    EXPECT_TRUE(title.Open()) << title.LastError();
    if (damaged) fs.AddFile(kPath, *damaged);
    return ReadTitleCover(with ? *with : real, fs, kPath, title);
  }

  platform::MemoryFileSystem fs;
  platform::DlPngLibrary real;
};

TEST_F(TitleCoverTest, CaptionTextAndPicture) {
  const std::optional<TitleCover> cover = Read(maker::WriteTitle(CoverTitle()).file);
  ASSERT_TRUE(cover);
  EXPECT_EQ(cover->caption, u"Welcome aboard");
  // The text record is the file's last: its text runs to the end; the
  // lines the maker separates by " \n" become "\r\n".
  EXPECT_EQ(cover->introText, u"First line\r\nSecond line");
  EXPECT_EQ(cover->picture.Dib().Width(), 16);
  EXPECT_EQ(cover->picture.Dib().PixelAt(3, 3), platform::MakeColour(0x20, 0x40, 0x80));
}

TEST_F(TitleCoverTest, SkippedWithoutACoverOrWithDamagedRecords) {
  maker::TitleDescription noText = CoverTitle();
  noText.introText.clear();
  maker::TitleDescription noImage = CoverTitle();
  noImage.introImage.clear();
  EXPECT_FALSE(Read(maker::WriteTitle(noText).file));
  EXPECT_FALSE(Read(maker::WriteTitle(noImage).file));

  // Record offsets changed after layout: text past the end, the picture
  // past the end, the text ending before it starts (the record after it
  // moved in front of it).
  const maker::Bytes sound = maker::WriteTitle(CoverTitle()).file;
  const auto damaged = [&](const std::function<void(maker::PdbImage&, uint16_t, uint16_t)>& change) {
    maker::PdbImage image = maker::LayOutPdb(maker::BuildTitleDatabase(CoverTitle()));
    const uint16_t last = static_cast<uint16_t>(image.entries.size() - 1);  // the text; the picture before it
    change(image, static_cast<uint16_t>(last - 1), last);
    const maker::Bytes bytes = maker::SerializePdb(image);
    return Read(sound, nullptr, &bytes);
  };
  const size_t whole = sound.size();
  EXPECT_FALSE(damaged([&](maker::PdbImage& i, uint16_t, uint16_t text) {
    i.entries[text].offset = static_cast<uint32_t>(whole + 100);
  }));
  EXPECT_FALSE(damaged([&](maker::PdbImage& i, uint16_t picture, uint16_t) {
    i.entries[picture].offset = static_cast<uint32_t>(whole + 100);
  }));
  // A record after the text that starts before it: the text ends before it starts.
  EXPECT_FALSE(damaged([&](maker::PdbImage& i, uint16_t picture, uint16_t) {
    i.entries.push_back({i.entries[picture].offset, 0, 0});
  }));
  EXPECT_TRUE(damaged([](maker::PdbImage&, uint16_t, uint16_t) {}));

  platform::FakePngLibrary missing;
  missing.status = platform::PngLoadStatus::kNoLibrary;
  EXPECT_FALSE(Read(maker::WriteTitle(CoverTitle()).file, &missing));
  platform::FakePngLibrary refusing;
  refusing.failBits = true;
  EXPECT_FALSE(Read(maker::WriteTitle(CoverTitle()).file, &refusing));
  EXPECT_EQ(refusing.counters.unloads, refusing.counters.loads);
}

}  // namespace
}  // namespace quorvel
