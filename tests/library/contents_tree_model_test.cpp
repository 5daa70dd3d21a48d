// The contents tree without the widget: what it shows for each shape of
// contents, the item selected first, and which taps choose a chapter.
#include <gtest/gtest.h>

#include "library/contents_tree_model.h"
#include "maker/title_writer.h"
#include "platform/memory_file_system.h"
#include "titles/title.h"

namespace quorvel {
namespace {

using maker::ContentsNode;

// "Name" for a section, "Name=k" for chapter k, children indented below.
void Describe(const ContentsTreeItem& item, int depth, std::string& out) {
  out += std::string(size_t(depth) * 2, ' ') + std::string(item.text.begin(), item.text.end());
  if (item.isChapter) out += "=" + std::to_string(item.chapter);
  out += "\n";
  for (const ContentsTreeItem& child : item.children) Describe(child, depth + 1, out);
}

struct TreeTitle {
  platform::MemoryFileSystem fs;
  CTitle title{fs, "\\Atlas.pdb"};
  explicit TreeTitle(std::vector<ContentsNode> contents, int chapters = 3) {
    maker::TitleDescription d;
    d.name = "Atlas";
    d.format = 4;
    d.contents = std::move(contents);
    for (int k = 0; k < chapters; ++k) d.chapters.push_back("text");
    fs.AddFile("\\Atlas.pdb", maker::WriteTitle(d).file);
    title.AttachPath("\\Atlas.pdb");
    EXPECT_TRUE(title.Open()) << title.LastError();
  }
};

TEST(ContentsTreeModelTest, WhatTheTreeShows) {
  struct Case {
    const char* what;
    std::vector<ContentsNode> contents;
    const char* tree;
  };
  const Case cases[] = {
      {"two parts inside the book",
       {ContentsNode::Section("Book", {ContentsNode::Section("Part I", {ContentsNode::Chapter(0, "Bones"),
                                                                        ContentsNode::Chapter(1, "Muscles")}),
                                       ContentsNode::Section("Part II", {ContentsNode::Chapter(2, "Nerves")})})},
       "Atlas\n  Part I\n    Bones=0\n    Muscles=1\n  Part II\n    Nerves=2\n"},
      {"a chapter first: every top-level entry",
       {ContentsNode::Chapter(2, "Preface"), ContentsNode::Section("Book", {ContentsNode::Chapter(0, "One")})},
       "Atlas\n  Preface=2\n  Book\n    One=0\n"},
      {"other books are not shown",
       {ContentsNode::Section("Book", {ContentsNode::Chapter(0, "One")}),
        ContentsNode::Section("Other", {ContentsNode::Chapter(1, "Two")})},
       "Atlas\n  One=0\n"},
  };
  for (const Case& c : cases) {
    TreeTitle t(c.contents);
    ContentsTreeModel model(t.title, 0);
    std::string tree;
    Describe(model.Root(), 0, tree);
    EXPECT_EQ(tree, c.tree) << c.what;
    ASSERT_NE(model.Preselected(), nullptr) << c.what;
    EXPECT_EQ(model.Preselected()->chapter, 0) << c.what;
  }
}

TEST(ContentsTreeModelTest, EmptyContentsShowTheTitleAlone) {
  platform::MemoryFileSystem fs;
  CTitle title(fs, "\\Missing.pdb");  // never opened: no contents
  ContentsTreeModel model(title, 0);
  EXPECT_TRUE(model.Root().children.empty());
  EXPECT_EQ(model.Preselected(), nullptr);
  EXPECT_FALSE(model.Tapped(&model.Root()));  // the root alone is a leaf, but no chapter
  EXPECT_FALSE(model.Confirm());
}

TEST(ContentsTreeModelTest, TapsSelectionAndChapter65535) {
  // Chapter 65535 exists in no title the maker writes; the tree is made here.
  ContentsList contents;
  auto book = std::make_unique<CSectionInfo>(u"Book");
  auto partOne = std::make_unique<CSectionInfo>(u"Part I");
  partOne->Append(std::make_unique<CChapterInfo>(0, u"Bones"));
  partOne->Append(std::make_unique<CChapterInfo>(65535, u"Far"));
  book->Append(std::move(partOne));
  book->Append(std::make_unique<CChapterInfo>(0, u"Bones again"));
  contents.push_back(std::move(book));
  ContentsTreeModel model(u"Atlas", contents, 0);
  const ContentsTreeItem& part = model.Root().children[0];
  const ContentsTreeItem& far = part.children[1];
  // The last item of the chapter is selected first.
  EXPECT_EQ(model.Preselected(), &model.Root().children[1]);

  EXPECT_FALSE(model.Tapped(&part));  // a section with children only selects
  EXPECT_FALSE(model.Chosen());
  EXPECT_TRUE(model.Tapped(&far));
  EXPECT_EQ(model.Chosen(), std::optional<uint16_t>(65535));
  EXPECT_TRUE(model.Confirm());
  model.SelectionChanged(&model.Root());  // double-tapping the root chooses nothing
  EXPECT_FALSE(model.Confirm());
  model.SelectionChanged(&part.children[0]);
  EXPECT_EQ(model.Chosen(), std::optional<uint16_t>(0));
  model.SelectionChanged(nullptr);
  EXPECT_FALSE(model.Chosen());
}

}  // namespace
}  // namespace quorvel
