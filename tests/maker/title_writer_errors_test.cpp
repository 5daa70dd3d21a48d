// Descriptions the maker refuses, each with a message that says why.
#include <gtest/gtest.h>

#include <functional>

#include "maker/maker_error.h"
#include "maker/title_writer.h"

namespace quorvel::testing {
namespace {

using maker::ContentsNode;
using maker::TitleDescription;

// Builds the description that every refusal case starts from: one section holding chapters 0 and
// 1, with a stream for each. The cases reach into contents[0] and its children[0] and children[1]
// by position, so a change of this shape breaks them.
TitleDescription Valid(int format) {
  TitleDescription d;
  d.name = "Valid";
  d.format = format;
  d.contents = {ContentsNode::Section("Book", {ContentsNode::Chapter(0, "One"), ContentsNode::Chapter(1, "Two")})};
  d.chapters = {"one", "two"};
  return d;
}

// One way to spoil a valid description. The field what also becomes the generated test's name, so
// it has to be unique and made of characters GoogleTest accepts in names; message is matched as a
// substring.
struct BadCase {
  const char* what;
  int format;
  std::function<void(TitleDescription&)> change;
  const char* message;  // part of the error text
};

class RefusedDescription : public ::testing::TestWithParam<BadCase> {};

TEST_P(RefusedDescription, ThrowsWithReason) {
  const BadCase& c = GetParam();
  TitleDescription d = Valid(c.format);
  // Runs after Valid has set the format, which lets the first case start from format 4 and replace
  // it with 5.
  c.change(d);
  try {
    maker::WriteTitle(d);
    // Reached only when WriteTitle returns normally; an exception of another type is not caught
    // here and fails the test as well.
    FAIL() << "no error";
  } catch (const maker::MakerError& e) {
    EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
  }
}

// The length cases sit one byte past their limits: 33 against 32, 16 against 15, 80 against 79, 60
// against 59 and 128 against 127.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDescription,
    ::testing::Values(
        BadCase{"format5", 4, [](TitleDescription& d) { d.format = 5; }, "format 5 is not 0-4"},
        BadCase{"longTitleName", 2, [](TitleDescription& d) { d.name = std::string(33, 'x'); }, "longer than 32"},
        BadCase{"longCover", 4, [](TitleDescription& d) { d.coverCaption = std::string(16, 'c'); }, "15 bytes"},
        BadCase{"format0NameLimit", 0, [](TitleDescription& d) { d.contents[0].name = std::string(80, 'n'); },
                "longer than 79"},
        BadCase{"format1NameLimit", 1, [](TitleDescription& d) { d.contents[0].name = std::string(60, 'n'); },
                "longer than 59"},
        BadCase{"splitNameLimit", 3, [](TitleDescription& d) { d.contents[0].name = std::string(128, 'n'); },
                "longer than 127"},
        BadCase{"controlByteInName", 2, [](TitleDescription& d) { d.contents[0].name = "A\x05" "B"; },
                "control byte"},
        BadCase{"missingChapter", 2, [](TitleDescription& d) { d.contents[0].children[1].chapter = 2; },
                "leads to chapter 2, but the title has 2 chapters"},
        BadCase{"emptySectionBeforeItems", 4,
                [](TitleDescription& d) {
                  d.contents[0].children.insert(d.contents[0].children.begin(), ContentsNode::Section("Empty"));
                },
                "empty section"},
        BadCase{"format0OutOfOrder", 0,
                [](TitleDescription& d) {
                  // Only the chapter numbers change places, so the tree now leads to chapter 1
                  // before chapter 0.
                  std::swap(d.contents[0].children[0].chapter, d.contents[0].children[1].chapter);
                },
                "format 0 cannot express"},
        BadCase{"format0SecondBookSection", 0,
                [](TitleDescription& d) {
                  // Chapter numbers still ascend 0, 1, 2 and the added stream makes chapter 2
                  // exist, so what remains to refuse is the tree's shape.
                  d.contents[0].children.pop_back();
                  d.contents.push_back(ContentsNode::Section(
                      "Second", {ContentsNode::Section("Inner", {ContentsNode::Chapter(1, "Two")}),
                                 ContentsNode::Chapter(2, "Three")}));
                  d.chapters.push_back("three");
                },
                "format 0 cannot express"},
        // Bytes that never repeat in a useful way: one code a byte, more
        // codes than a chapter may hold.
        BadCase{"tooManyCodes", 2,
                [](TitleDescription& d) {
                  std::string s;
                  // Values stay within 0x80-0xFE, so no end code cuts the stream short. The i /
                  // 128 term shifts the pattern: i = 127 gives 0x80 again, but i = 128 gives 0xA6
                  // where i = 1 gave 0xA5.
                  for (int i = 0; i < 40000; ++i) s.push_back(static_cast<char>(0x80 + (i * 37 + i / 128) % 127));
                  d.chapters[1] = s;
                },
                "at most 32767"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.what; });

// What counts is where a parser stops, not the last byte: "a\x0E\x03" ends in 0x03 yet gets
// another, while "a\x03z" gets none.
TEST(WithEndCode, AppendsUnlessTheParserWouldEndThere) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", "\x03"},
      {"ab", "ab\x03"},
      {"a\x03", "a\x03"},
      {"a\x03z", "a\x03z"},             // ends at the first end code already
      {"a\x0E\x03", "a\x0E\x03\x03"},   // a parameter byte, not an end code
      {"\x1F\x03", "\x1F\x03\x03"},
      {"\x0E\x0E\x03", "\x0E\x0E\x03"},             // the second 0x0E is the parameter
      {"\x0E\x0E" "a\x03", "\x0E\x0E" "a\x03"},
  };
  for (const Case& c : cases) EXPECT_EQ(maker::WithEndCode(c.in), c.out);
}

}  // namespace
}  // namespace quorvel::testing
