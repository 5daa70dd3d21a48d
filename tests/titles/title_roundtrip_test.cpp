// Titles written by the maker, read back: contents tree, chapter count and
// every chapter's content stream, through both decoders.
#include <gtest/gtest.h>

#include "maker/pseudo_english.h"
#include "maker/title_writer.h"
#include "platform/memory_file_system.h"
#include "tests/titles/decompress_test_util.h"
#include "titles/title.h"

namespace quorvel {
namespace {

using maker::ContentsNode;

maker::TitleDescription Description(int format) {
  maker::TitleDescription d;
  d.name = "Atlas of Things";
  d.format = format;
  d.titleId = 4242;
  d.coverCaption = "The Cover";
  d.contents = {ContentsNode::Section(
      "Book", {ContentsNode::Section("Part I", {ContentsNode::Chapter(0, "Chapter One"),
                                                ContentsNode::Section("Inner", {ContentsNode::Chapter(1, "Two")})}),
               ContentsNode::Chapter(2, "Three"), ContentsNode::Chapter(3, "Four")})};
  // The second argument is 1 for format 0 and 5 for format 4, so it differs between formats and is
  // nonzero for all five.
  const auto paragraphs = maker::PseudoEnglishParagraphs(60000, static_cast<uint32_t>(format) + 1);
  d.chapters.resize(4);
  // Paragraphs are dealt out in turn, so 0, 4, 8 and so on land in chapter 0, each closed by a
  // 0x02 byte.
  for (size_t i = 0; i < paragraphs.size(); ++i) d.chapters[i % 4] += paragraphs[i] + "\x02";
  // Replaces what the loop gave chapter 3 with 11 bytes, so a very short chapter is decoded beside
  // the long ones. The literal is split after \x01 because F is a hex digit and would otherwise be
  // read as part of the escape.
  d.chapters[3] = "\x01" "Four\x01" "short";
  return d;
}

class TitleRoundTripTest : public ::testing::TestWithParam<int> {};

TEST_P(TitleRoundTripTest, ReadsBackWhatTheMakerWrote) {
  const maker::TitleDescription d = Description(GetParam());
  platform::MemoryFileSystem fs;
  fs.AddFile("\\Atlas.pdb", maker::WriteTitle(d).file);
  CTitle title(fs, "\\Atlas.pdb");
  ASSERT_TRUE(title.Open()) << title.LastError();
  EXPECT_EQ(title.GetName(), u"Atlas of Things");
  EXPECT_EQ(title.GetChapterCount(), 4);
  // Formats 0 and 1 read back as id 0, although the description sets 4242 for every format; the
  // caption likewise survives in format 4 alone.
  EXPECT_EQ(title.GetTitleId(), GetParam() >= 2 ? 4242u : 0u);
  EXPECT_EQ(title.GetCoverCaption(), GetParam() == 4 ? u"The Cover" : u"");

  std::u16string titleName, chapterName;
  ASSERT_TRUE(title.GetChapterNames(1, titleName, chapterName));
  EXPECT_EQ(chapterName, u"Two");
  ASSERT_TRUE(title.GetChapterNames(3, titleName, chapterName));
  EXPECT_EQ(chapterName, u"Four");
  const CSectionInfo* book = title.GetContents().at(0)->AsSection();
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->GetChildren().size(), 3u);
  EXPECT_EQ(book->GetChildren()[0]->GetName(), u"Part I");

  for (int k = 0; k < 4; ++k) {
    // The description's text carries no end code, so it is added here before comparing with what
    // the sinks collected.
    const std::string expected = maker::WithEndCode(d.chapters[k]);
    CollectingSink viaTitle;
    DecompressResult result;
    ASSERT_TRUE(title.DecompressChapter(k, viaTitle, &result));
    EXPECT_EQ(viaTitle.Bytes(), expected) << k;
    EXPECT_EQ(result.stop, DecompressStop::kEndCode);

    std::vector<uint8_t> record;
    ASSERT_TRUE(title.ReadChapterRecord(k, record));
    CollectingSink bitWalk;
    // The second route decodes the raw record directly with the title's own tree and dictionary.
    // Comparing the whole result as well as the bytes makes both decoders agree on how they
    // stopped.
    EXPECT_EQ(DecompressChapter(title.GetPhraseTree(), title.GetPhraseDictionary(), record, bitWalk), result);
    EXPECT_EQ(bitWalk.Bytes(), expected) << k;
  }
}

// Range leaves out its upper bound, so this runs formats 0 to 4.
INSTANTIATE_TEST_SUITE_P(Formats, TitleRoundTripTest, ::testing::Range(0, 5));

TEST(TitleChapterTest, LastRecordRunsToTheEndOfTheFile) {
  maker::TitleDescription d = Description(2);
  d.chapters[3] = std::string(5000, 'z');
  platform::MemoryFileSystem fs;
  const maker::WrittenTitle written = maker::WriteTitle(d);
  fs.AddFile("\\Atlas.pdb", written.file);
  CTitle title(fs, "\\Atlas.pdb");
  ASSERT_TRUE(title.Open());
  const uint16_t last = static_cast<uint16_t>(title.GetRecordCount() - 1);
  // Ties the two numberings together: chapter 3 is the file's last record, so no following
  // record's offset marks where it ends and the file length has to.
  EXPECT_EQ(last, title.GetFirstChapterRecord() + 3);
  const RecordExtent extent = title.GetRecordExtent(last);
  EXPECT_EQ(extent.size, title.GetFileLength() - extent.offset);
  std::vector<uint8_t> record;
  ASSERT_TRUE(title.ReadChapterRecord(3, record));
  EXPECT_EQ(record.size(), extent.size);
  EXPECT_EQ(record, std::vector<uint8_t>(written.file.end() - extent.size, written.file.end()));
}

// One sink serves every failing call, so the single check at the end shows that none of them
// delivered a byte.
TEST(TitleChapterTest, ChapterOutsideTheTitleOrFileGoneFails) {
  testing::RecordingSink sink;
  platform::MemoryFileSystem fs;
  fs.AddFile("\\Atlas.pdb", maker::WriteTitle(Description(3)).file);
  CTitle title(fs, "\\Atlas.pdb");
  EXPECT_FALSE(title.DecompressChapter(0, sink));  // not open
  EXPECT_NE(title.LastError().find("is not open"), std::string::npos) << title.LastError();
  ASSERT_TRUE(title.Open());
  EXPECT_FALSE(title.DecompressChapter(-1, sink));
  EXPECT_NE(title.LastError().find("Chapter -1"), std::string::npos) << title.LastError();
  EXPECT_FALSE(title.DecompressChapter(4, sink));
  EXPECT_NE(title.LastError().find("Chapter 4"), std::string::npos) << title.LastError();
  // The title stays open here, so the failure has to come from going back to the file for the
  // chapter's record.
  fs.Delete("\\Atlas.pdb");  // gone: said as such
  EXPECT_FALSE(title.DecompressChapter(0, sink));
  EXPECT_EQ(title.LastError(), "\\Atlas.pdb is no longer on disk.");
  EXPECT_TRUE(sink.bytes.empty());
}

}  // namespace
}  // namespace quorvel
