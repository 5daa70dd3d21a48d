// DecodeChapter on titles written by the maker: text, caption, links with
// the title lookup, annotation markers, and its failures.
#include <gtest/gtest.h>

#include "maker/title_writer.h"
#include "testing/failing_file_system.h"
#include "tests/titles/title_test_util.h"
#include "titles/decode_chapter.h"

namespace quorvel {
namespace {

using maker::ContentsNode;

// Each parameterised test opens a CTitle on a three-chapter title held in an in-memory file system
// and decodes chapters through a stub lookup and a stub annotation source. The streams carry kind
// digits in format 4 alone, yet one set of expected records serves formats 0, 2 and 4. Text, links
// and targets are read from the returned content, while the caption and the error text are read
// from the title, so they reflect its latest call.
constexpr const char* kPath = "\\My Documents\\Atlas.pdb";

// Chapters 0-2; chapter 2 is missing from the contents tree.
maker::TitleDescription Atlas(int format) {
  maker::TitleDescription d;
  d.name = "Atlas";
  d.format = format;
  // The same number stands in the fixture's lookup entry and in chapter 1's "#99" link; keep the
  // three in step.
  d.titleId = 99;
  d.contents = {ContentsNode::Section("Book", {ContentsNode::Chapter(0, "One"), ContentsNode::Chapter(1, "Two")})};
  // Format 4 streams carry a kind digit after each link's and target's
  // first delimiter (and a label part in targets).
  const std::string link = format == 4 ? "\x10" "2" : "\x10";
  // The literal is split because a hex escape swallows each hex digit after it: "\x101" would be
  // one oversized character, not a delimiter and a digit.
  const std::string link1 = format == 4 ? "\x10" "1" : "\x10";
  const std::string target = format == 4 ? "\x11" "0\x11" : "\x11";
  d.chapters = {
      "\x01" "Chapter One\x01\x02" "See " + link + "bones\x10\x10" "2\x10" "b\x10 and " + link1 +
          "maps\x10Nowhere\x10\x10\x10.",
      "\x02" + target + "b\x11" "Bones are " + link1 + "here\x10#99\x10\x10\x10.",
      "\x01" "Hidden\x01" "text",
  };
  return d;
}

class Annotations : public IAnnotationSource {
 public:
  // Fills the output even when it reports failure, so a caller has to go by the returned flag.
  bool ReadChapterAnnotations(const std::u16string& titleName, uint16_t chapter,
                              std::vector<AnnotationMark>& out) override {
    asked.emplace_back(titleName, chapter);
    out = marks;
    return opens;
  }
  std::vector<AnnotationMark> marks;
  bool opens = true;
  std::vector<std::pair<std::u16string, uint16_t>> asked;
};

class DecodeChapterTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { fs.AddFile(kPath, maker::WriteTitle(Atlas(GetParam())).file); }
  platform::MemoryFileSystem fs;
  TitleListLookup installed{{{u"Atlas", 99}}};
  Annotations annotations;
};

TEST_P(DecodeChapterTest, TextCaptionAndLinks) {
  CTitle title(fs, kPath);
  ASSERT_TRUE(title.Open());
  annotations.marks = {{7, 4}};
  std::unique_ptr<CChapterContent> c = title.DecodeChapter(0, installed, annotations);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->chapterNumber, 1);
  EXPECT_EQ(title.GetChapterCaption(), u"Chapter One");
  EXPECT_EQ(std::string(c->TextView()), "See \x07\x1A\x1E" "bones\x19 and   maps\x19.");
  ASSERT_EQ(c->links.size(), 1u);  // the link to "Nowhere" is dropped
  // The text starts at 7: four bytes of "See ", the marker at 4, then two link codes. Formats
  // without a kind digit must arrive at kind 2 as well.
  EXPECT_EQ(c->links[0], (CLinkRec{2, "", 2, "b", 7, 5}));
  EXPECT_EQ(c->annotationIds, std::vector<uint32_t>{7});
  EXPECT_EQ(c->markerOffsets, std::vector<uint16_t>{4});
  ASSERT_EQ(annotations.asked.size(), 1u);
  // The source is asked with the zero-based index 0, although chapterNumber is 1. This is checked
  // before the next decode, which adds to the log.
  EXPECT_EQ(annotations.asked[0], (std::pair<std::u16string, uint16_t>{u"Atlas", 0}));

  c = title.DecodeChapter(1, installed, annotations);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(title.GetChapterCaption(), u"");  // emptied by each decode
  EXPECT_EQ(c->chapterNumber, 2);
  ASSERT_EQ(c->targets.size(), 1u);
  EXPECT_EQ(c->targets[0], (CTargetRec{0, "", "b", 0}));
  ASSERT_EQ(c->links.size(), 1u);
  EXPECT_EQ(c->links[0].targetTitle, "#99");
  EXPECT_TRUE(title.LastError().empty());
}

TEST_P(DecodeChapterTest, ChapterNamesFallBackToTheDecodedCaption) {
  CTitle title(fs, kPath);
  ASSERT_TRUE(title.Open());
  std::u16string titleName, chapterName;
  ASSERT_TRUE(title.GetChapterNames(2, titleName, chapterName));
  EXPECT_EQ(titleName, u"Atlas");
  EXPECT_EQ(chapterName, u"Hidden");
  ASSERT_TRUE(title.GetChapterNames(1, titleName, chapterName));
  // Chapter 1's stream has no caption, so this name can only come from the contents tree.
  EXPECT_EQ(chapterName, u"Two");
  EXPECT_FALSE(title.GetChapterNames(3, titleName, chapterName));
}

TEST_P(DecodeChapterTest, Failures) {
  CTitle title(fs, kPath);
  EXPECT_EQ(title.DecodeChapter(0, installed, annotations), nullptr);  // not open
  ASSERT_TRUE(title.Open());
  EXPECT_EQ(title.DecodeChapter(3, installed, annotations), nullptr);
  EXPECT_NE(title.LastError().find("Chapter 3"), std::string::npos) << title.LastError();
  EXPECT_EQ(title.DecodeChapter(-1, installed, annotations), nullptr);
  EXPECT_NE(title.LastError().find("Chapter -1"), std::string::npos) << title.LastError();

  // Annotations that cannot be read: the out-of-memory text, no chapter.
  annotations.opens = false;
  // Chapter 0 is otherwise decodable, so the refusal by the source is what makes the result null.
  EXPECT_EQ(title.DecodeChapter(0, installed, annotations), nullptr);
  EXPECT_EQ(title.LastError(), OutOfMemoryText(title, 0));
}

TEST_P(DecodeChapterTest, EveryFileErrorFailsWithTheReason) {
  platform::FailingFileSystem failing(fs);
  CTitle title(failing, kPath);
  // Opening comes before the fault runs, so they exercise only the reads made by decoding.
  ASSERT_TRUE(title.Open());
  std::unique_ptr<CChapterContent> c;
  platform::RunWithEachFault(
      failing, [&] { c = title.DecodeChapter(0, installed, annotations); },
      [&](uint64_t n, bool failed) {
        EXPECT_EQ(c == nullptr, failed) << n;
        if (failed) {
          EXPECT_NE(title.LastError().find(kPath), std::string::npos) << n << " " << title.LastError();
        }
      });
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeChapterTest, ::testing::Values(0, 2, 4));

TEST(DecodeChapterFormat4Test, KindDigitsAndWebLinks) {
  maker::TitleDescription d = Atlas(4);
  // The empty second chapter gives the contents entry for chapter 1 something to refer to.
  d.chapters = {"\x10" "3web\x10http://a.b\x10\x10\x10\x11" "1Label\x11name\x11" "x", ""};
  platform::MemoryFileSystem fs;
  fs.AddFile(kPath, maker::WriteTitle(d).file);
  CTitle title(fs, kPath);
  ASSERT_TRUE(title.Open());
  TitleListLookup none;
  NoAnnotations noAnnotations;
  std::unique_ptr<CChapterContent> c = title.DecodeChapter(0, none, noAnnotations);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(std::string(c->TextView()), "\x1A\x1E\x1F\x02" "0000FFweb\x19\x1F\x04x");
  ASSERT_EQ(c->links.size(), 1u);
  // Four code bytes and the six of "0000FF" put the text at 10. The link survives an empty lookup,
  // with its address in the title field.
  EXPECT_EQ(c->links[0], (CLinkRec{3, "http://a.b", 0, "", 10, 3}));
  ASSERT_EQ(c->targets.size(), 1u);
  // Three bytes of "web" from 10 lead to 13, and three closing codes to 16, just before "x".
  EXPECT_EQ(c->targets[0], (CTargetRec{1, "Label", "name", 16}));
}

}  // namespace
}  // namespace quorvel
