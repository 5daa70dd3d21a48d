// Titles read into a book: reading order, where each kind of link leads
// (alone and with the linked title exported alongside), index lists, notes
// beside their places, and titles that cannot be read.
#include "export/book_reader.h"

#include <gtest/gtest.h>

#include "export/export_error.h"
#include "maker/favorites_writer.h"
#include "maker/picture_file_writer.h"
#include "maker/png_writer.h"
#include "tests/export/export_fixture.h"

namespace quorvel::exporter {
namespace {

using maker::ContentBuilder;
using maker::ContentsNode;
using maker::LinkSpec;

// Each call starts from a fresh builder, so chapters built in one initializer list share no state.
std::string Stream(const std::function<void(ContentBuilder&)>& build) {
  ContentBuilder b(4);
  build(b);
  return b.Finish();
}

// Checks that chapters come out in the order the contents name them, followed by the unnamed ones
// in stored order, and that contents entries still point at the right chapters afterwards.
TEST(BookReader, ContentsOrderThenTheChaptersItLeavesOut) {
  maker::TitleDescription d = testing::Title("Order", {Stream([](ContentBuilder& b) { b.Text("zero"); }),
                                                       Stream([](ContentBuilder& b) { b.Caption("Cap One").Text("1"); }),
                                                       Stream([](ContentBuilder& b) { b.Text("two"); }),
                                                       Stream([](ContentBuilder& b) { b.Text("3"); })});
  // Chapter 2 is named twice under different names; the first naming decides both its place and
  // its name, and chapters 1 and 3 are left out on purpose.
  d.contents = {ContentsNode::Section("A", {ContentsNode::Chapter(2, "Two"), ContentsNode::Chapter(0, "Zero"),
                                            ContentsNode::Chapter(2, "Two again")})};
  platform::MemoryFileSystem fs;
  testing::AddTitle(fs, "\\Order.pdb", d);
  // The title is copied out because the Book is a temporary that dies at the end of this
  // statement; a reference into it would dangle.
  const BookTitle t = ReadBook(fs, {"\\Order.pdb"}).titles.at(0);

  ASSERT_EQ(t.chapters.size(), 4u);
  const uint16_t order[] = {2, 0, 1, 3};
  // The first two names come from the contents. Chapter 1 takes its caption, and chapter 3, having
  // none, is numbered from one: index 3 gives "Chapter 4".
  const char* names[] = {"Two", "Zero", "Cap One", "Chapter 4"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(t.chapters[i].index, order[i]);
    EXPECT_EQ(t.chapters[i].name, names[i]);
    EXPECT_EQ(t.chapters[i].hidden, i >= 2);
  }
  EXPECT_EQ(t.chapters[2].heading, "Cap One");
  ASSERT_EQ(t.contents.size(), 1u);
  ASSERT_EQ(t.contents[0].children.size(), 3u);
  // An entry's chapter is a position in t.chapters, not the stored index: stored chapter 2 was
  // moved to the front, so it is 0 here.
  EXPECT_EQ(t.contents[0].children[0].chapter, 0u);
  EXPECT_EQ(t.contents[0].children[2].chapter, 0u);  // named twice, exported once
  EXPECT_EQ(t.contents[0].children[1].chapter, 1u);
}

// Turns a destination into one comparable string, so a mismatch shows at once where the link went.
// The destination must come from the same book, since its title and chapter are used as positions
// in that book's vectors.
std::string Where(const Book& book, const LinkDestination& d) {
  switch (d.kind) {
    case LinkDestination::Kind::kPlace: {
      const BookChapter& c = book.titles[d.title].chapters[d.chapter];
      return "place " + c.id + (d.targetId.empty() ? "" : " #" + d.targetId);
    }
    case LinkDestination::Kind::kWeb: return "web " + d.href;
    case LinkDestination::Kind::kOtherTitle: return "title " + d.titleName;
    case LinkDestination::Kind::kNowhere: return "nowhere";
  }
  return "";
}

struct LinkCase {
  LinkSpec link;
  const char* alone;      // exported alone
  const char* alongside;  // exported with "Other"
};

TEST(BookReader, LinksLeadWhereTheReaderWouldGo) {
  // Ids count titles from 1 and chapters from 0, while a link's chapter counts from 1: "2" leads
  // to t1c1, and "+1" from chapter 0 leads there too. Names and targets match whatever their case,
  // and an unknown target falls back to the chapter's start. "7" exceeds Home's two chapters, so
  // it leads nowhere. "5" in Other is caught only when Other is exported; alone, the link just
  // names the title.
  const LinkCase cases[] = {
      {{"t", "", "", "HERE", std::nullopt}, "place t1c0 #t1c0-0", "place t1c0 #t1c0-0"},
      {{"t", "", "2", "spot", std::nullopt}, "place t1c1 #t1c1-0", "place t1c1 #t1c1-0"},
      {{"t", "", "+1", "missing", std::nullopt}, "place t1c1", "place t1c1"},
      {{"t", "", "7", "", std::nullopt}, "nowhere", "nowhere"},
      {{"t", "other", "1", "Far", std::nullopt}, "title Other", "place t2c0 #t2c0-0"},
      {{"t", "#1002", "1", "", std::nullopt}, "title Other", "place t2c0"},
      {{"t", "#1002", "5", "", std::nullopt}, "title Other", "nowhere"},
      {{"t", "#5555", "1", "", std::nullopt}, "title Numbered", "title Numbered"},
      {{"t", "#999", "1", "", std::nullopt}, "title #999", "title #999"},
      {{"t", "https://example.org/a b", "", "", 3}, "web https://example.org/a%20b", "web https://example.org/a%20b"},
      {{"t", "javascript:alert(1)", "", "", 3}, "nowhere", "nowhere"},
  };
  std::vector<std::string> streams(2);
  ContentBuilder first(4);
  first.Target({"here", "", 0}).Text("x ");
  // One link per case, in case order, so links[i] of the chapter read back belongs to cases[i].
  for (const LinkCase& c : cases) first.Link(c.link).Text(" ");
  streams[0] = first.Finish();
  streams[1] = Stream([](ContentBuilder& b) { b.Text("a").Target({"spot", "", 0}).Text("b"); });

  platform::MemoryFileSystem fs;
  testing::AddTitle(fs, "\\Lib\\Home.pdb", testing::Title("Home", streams, 77));
  testing::AddTitle(fs, "\\Lib\\Other.pdb",
                    testing::Title("Other", {Stream([](ContentBuilder& b) { b.Target({"far", "", 0}).Text("o"); })},
                                   1002));
  // Never passed to ReadBook, yet its number 5555 must still resolve to its name from the file
  // lying beside Home; 999 belongs to no file and stays a number.
  testing::AddTitle(fs, "\\Lib\\Numbered.pdb", testing::Title("Numbered", {"n"}, 5555));

  const Book alone = ReadBook(fs, {"\\Lib\\Home.pdb"});
  // The order of the paths gives the title numbers, which makes Other t2 in the expected strings.
  const Book both = ReadBook(fs, {"\\Lib\\Home.pdb", "\\Lib\\Other.pdb"});
  const std::vector<LinkDestination>& a = alone.titles.at(0).chapters.at(0).links;
  const std::vector<LinkDestination>& b = both.titles.at(0).chapters.at(0).links;
  // Fatal checks, because the loop below indexes both vectors by case number.
  ASSERT_EQ(a.size(), std::size(cases));
  ASSERT_EQ(b.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(Where(alone, a[i]), cases[i].alone) << "link " << i;
    EXPECT_EQ(Where(both, b[i]), cases[i].alongside) << "link " << i;
  }
}

TEST(BookReader, WebAddressesBecomeValidUrlsOrNothing) {
  const std::pair<std::string, std::string> cases[] = {
      {"HTTP://Example.org/", "HTTP://Example.org/"},
      {"www.example.org", "http://www.example.org"},
      {"mailto:a@b.org", "mailto:a@b.org"},
      {"ftp://f.org/x", "ftp://f.org/x"},
      {"https://x.org/caf\xE9", "https://x.org/caf%C3%A9"},
      {"https://x.org/a%20b", "https://x.org/a%20b"},
      {"https://x.org/100%", "https://x.org/100%25"},
      {"https://x.org/\"<q>\"", "https://x.org/%22%3Cq%3E%22"},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"", ""},
  };
  for (const auto& [address, href] : cases) EXPECT_EQ(WebHref(address), href) << address;
}

TEST(BookReader, IndexListsAsPagesOfPlaces) {
  maker::TitleDescription d = testing::Title(
      "Lists", {Stream([](ContentBuilder& b) { b.Text("a").Target({"mark", "", 0}).Text("b"); }), "second"});
  // "MARK" must find the target "mark", an empty target means the chapter's start, and a list
  // without entries still gets its page.
  d.lists = {{"Topics", {{"Alpha", 0, "MARK"}, {"Beta", 1, ""}}}, {"Empty", {}}};
  d.favorites = {{"Fav", 1}};
  platform::MemoryFileSystem fs;
  testing::AddTitle(fs, "\\Lists.pdb", d);
  // Only Lists.pdb is passed to ReadBook; the favorites are found through the file name and come
  // ahead of the title's own lists.
  fs.AddFile("\\Lists_fav.pdb", maker::WriteFavoritesFile({"Lists", d.favorites}));
  const Book book = ReadBook(fs, {"\\Lists.pdb"});
  const std::vector<IndexListPage>& lists = book.titles.at(0).lists;
  ASSERT_EQ(lists.size(), 3u);
  EXPECT_EQ(lists[0].name, "My Favorites");
  ASSERT_EQ(lists[0].entries.size(), 1u);
  EXPECT_EQ(Where(book, lists[0].entries[0].destination), "place t1c1");
  EXPECT_EQ(lists[1].name, "Topics");
  ASSERT_EQ(lists[1].entries.size(), 2u);
  EXPECT_EQ(lists[1].entries[0].name, "Alpha");
  EXPECT_EQ(Where(book, lists[1].entries[0].destination), "place t1c0 #t1c0-0");
  EXPECT_EQ(Where(book, lists[1].entries[1].destination), "place t1c1");
  EXPECT_TRUE(lists[2].entries.empty());
  EXPECT_NE(lists[1].id, lists[2].id);
}

// Notes of one title: annotation 7 at stored position 2 of chapter 0, and
// a bookmark at display position 4 (after the annotation's marker).
class FakeNotes : public IExportNotes, public IAnnotationSource {
 public:
  // One object plays both interfaces, so annotations and bookmarks come from the same fake.
  IAnnotationSource& Annotations() override { return *this; }
  bool ReadChapterAnnotations(const std::u16string& title, uint16_t chapter,
                              std::vector<AnnotationMark>& marks) override {
    // Clearing first keeps marks of an earlier chapter from leaking in; a chapter without
    // annotations is still a success, with an empty list.
    marks.clear();
    if (title == u"Noted" && chapter == 0) marks.push_back({7, 2});
    return true;
  }
  bool AnnotationNote(uint32_t id, Note& note) override {
    if (id != 7) return false;
    note.text = "my note";
    return true;
  }
  std::vector<PlacedBookmark> Bookmarks(const std::u16string& title) override {
    if (title != u"Noted") return {};
    PlacedBookmark b;
    // Display positions count the marker: a 0, b 1, marker 2, c 3, so 4 falls between c and d.
    b.position = 4;
    b.note.kind = Note::Kind::kBookmark;
    b.note.text = "mark";
    return {b};
  }
};

TEST(BookReader, NotesStandAtTheirPlaces) {
  platform::MemoryFileSystem fs;
  testing::AddTitle(fs, "\\Noted.pdb", testing::Title("Noted", {"abcdef"}));
  FakeNotes notes;
  const Book book = ReadBook(fs, {"\\Noted.pdb"}, {"", &notes});
  const BookChapter& c = book.titles.at(0).chapters.at(0);
  // Were the marker not counted, the bookmark would land one letter later, after d.
  EXPECT_EQ(testing::Describe(c.blocks), "[l]ab(note 0)c(note 1)def");
  ASSERT_EQ(c.notes.size(), 2u);
  EXPECT_EQ(c.notes[0].text, "my note");
  EXPECT_EQ(c.notes[1].kind, Note::Kind::kBookmark);
}

TEST(BookReader, PicturesTheAnchorsNameComeFromThePictureFile) {
  // The two pictures differ in size and colour, so the comparison below can tell which record was
  // taken.
  const maker::Bytes red = maker::WriteRgbPng(2, 1, {0xFF0000, 0xFF0000});
  const maker::Bytes blue = maker::WriteRgbPng(1, 1, {0x0000FF});
  // Anchors of records 1 and 5; the file holds records 0 and 1.
  const maker::TitleDescription d =
      testing::Title("Pics", {std::string("a\x16" "0010\x16" "b\x16" "0051\x16")});
  platform::MemoryFileSystem fs;
  testing::AddTitle(fs, "\\Pics.pdb", d);

  // A title whose picture file is absent still reads without error, just with no pictures.
  EXPECT_TRUE(ReadBook(fs, {"\\Pics.pdb"}).titles.at(0).pictures.empty());  // no picture file

  fs.AddFile("\\PicsI.pdb", maker::WritePictureFile("Pics", {red, blue}));
  const BookTitle t = ReadBook(fs, {"\\Pics.pdb"}).titles.at(0);
  // Only record 1 is both named and present: red, record 0, has no anchor, and the anchor of
  // record 5 points past the end of the file and is passed over.
  ASSERT_EQ(t.pictures.size(), 1u);
  EXPECT_EQ(t.pictures.at(1), blue);

  // Replaces the good picture file. Unlike an absent one, a damaged one must stop the read, with
  // an error naming the picture file rather than the title.
  fs.AddFile("\\PicsI.pdb", std::string(40, 'x'));  // not a record database
  try {
    ReadBook(fs, {"\\Pics.pdb"});
    ADD_FAILURE() << "a damaged picture file was taken";
  } catch (const ExportError& e) {
    EXPECT_NE(std::string(e.what()).find("PicsI.pdb"), std::string::npos) << e.what();
  }
}

TEST(BookReader, TitlesThatCannotBeReadNameTheFile) {
  platform::MemoryFileSystem fs;
  fs.AddFile("\\Junk.pdb", std::string(100, 'x'));
  testing::AddTitle(fs, "\\Good.pdb", testing::Title("Good", {"text"}));
  // The faulty path is last in each list, so paths.back() is the name the message must hold. The
  // second list shows that one unreadable title fails the whole book, even after a good one.
  for (const std::vector<std::string>& paths :
       {std::vector<std::string>{"\\Missing.pdb"}, {"\\Good.pdb", "\\Junk.pdb"}}) {
    try {
      ReadBook(fs, paths);
      ADD_FAILURE() << "no error for " << paths.back();
    } catch (const ExportError& e) {
      EXPECT_NE(std::string(e.what()).find(paths.back()), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace quorvel::exporter
