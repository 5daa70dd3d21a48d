// The importer on small EPUBs, HTML and text made here: what each element
// becomes, and bad input (bombs, names out of the archive, DRM, broken
// spines and markup, unknown encodings) refused or kept safe.
#include "import/title_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "import/import_error.h"
#include "maker/png_writer.h"
#include "platform/code_page.h"
#include "platform/host_file_system.h"
#include "testing/failing_file_system.h"
#include "tests/import/epub_fixture.h"
#include "tests/platform/temp_dir.h"

namespace quorvel::importer {
namespace {

using testing::Container;
using testing::Package;
using testing::Xhtml;
using testing::ZipBytes;

std::string Png() {
  const maker::Bytes b = maker::WriteRgbPng(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
  return std::string(b.begin(), b.end());
}

// A two-chapter EPUB 3 with a nested nav, a picture and a JPEG.
testing::Entries Book(const std::string& one, const std::string& two = Xhtml("<p>Second.</p>")) {
  const std::string nav = Xhtml(
      "<nav epub:type=\"toc\" xmlns:epub=\"http://www.idpf.org/2007/ops\"><ol><li><span>Part</span><ol>"
      "<li><a href=\"one.xhtml\">First</a></li><li><a href=\"two.xhtml\">Second</a></li></ol></li></ol></nav>");
  return {{"mimetype", "application/epub+zip"},
          {"META-INF/container.xml", Container()},
          {"OEBPS/content.opf", Package({{"nav", "nav.xhtml", "application/xhtml+xml", "nav"},
                                         {"one", "one.xhtml", "application/xhtml+xml"},
                                         {"two", "two.xhtml", "application/xhtml+xml"},
                                         {"png", "img/a.png", "image/png"},
                                         {"jpg", "img/b.jpg", "image/jpeg"}},
                                        {"one", "two"})},
          {"OEBPS/nav.xhtml", nav},
          {"OEBPS/one.xhtml", one},
          {"OEBPS/two.xhtml", two},
          {"OEBPS/img/a.png", Png()},
          {"OEBPS/img/b.jpg", "\xFF\xD8\xFF\xE0 not really"}};
}

ImportResult Import(const testing::Entries& entries, const ImportOptions& options = {}) {
  return ImportEpubBytes(ZipBytes(entries), options);
}

TEST(TitleImportTest, ElementsBecomeCodesLinksTargetsAndPictures) {
  const ImportResult r = Import(Book(Xhtml(
      "<h1>Opening</h1><p>Plain <b>bold</b> <i>it</i> <u>un</u>.</p><p style=\"text-align:center\">Mid</p>"
      "<hr/><blockquote><p>Quoted</p></blockquote><ul><li>Item</li></ul><ol><li>Num</li></ol>"
      "<p><a href=\"two.xhtml#end\">to two</a> <a href=\"http://example.org/\">web</a> <img src=\"img/a.png\"/>"
      "<img src=\"img/b.jpg\"/> \xE2\x80\x9Cq\xE2\x80\x9D \xEF\xAC\x81 \xE2\x80\x91 \xD0\x96</p>"),
      Xhtml("<p>Second.</p><p id=\"end\">End</p>")));
  const maker::TitleDescription& t = r.title;
  ASSERT_EQ(t.chapters.size(), 2u);
  EXPECT_EQ(t.name, "Test Book");
  EXPECT_EQ(t.titleId, 77u);
  // The nav's span is a section around both chapters.
  ASSERT_EQ(t.contents.size(), 1u);
  EXPECT_EQ(t.contents[0].kind, maker::ContentsNode::Kind::kSection);
  ASSERT_EQ(t.contents[0].children.size(), 2u);
  EXPECT_EQ(t.contents[0].children[1], maker::ContentsNode::Chapter(1, "Second"));

  const std::string& s = t.chapters[0];
  EXPECT_EQ(s.substr(0, 9), "\x01Opening\x01") << "the short first heading is the caption";
  for (const char* piece : {"Plain \x1A" "bold\x19 \x1Bit\x19 \x1Eun\x19.", "\x14Mid", "\x12\xDD", "\x0E\x06Quoted\x0E\x99",
                            "\x0E\x38\x95 Item\x0E\x99", "\x18 Num", "\x93q\x94 fi - ?"}) {
    EXPECT_NE(s.find(piece), std::string::npos) << "missing " << ::testing::PrintToString(std::string(piece));
  }
  EXPECT_NE(s.find("\x10" "2to two\x10\x10" "2\x10" "end\x10"), std::string::npos) << "a link to the target in chapter 2";
  EXPECT_NE(t.chapters[1].find("end"), std::string::npos) << "the target the link leads to";
  EXPECT_NE(s.find("http://example.org/"), std::string::npos);
  EXPECT_NE(s.find("\x16" "0000\x16"), std::string::npos) << "the PNG is picture 0";
  ASSERT_EQ(t.pictures.size(), 1u);
  EXPECT_EQ(r.counts.picturesUnsupported, 1u);
  EXPECT_EQ(r.counts.nearestCharacters, 2u);  // the ligature and the non-breaking hyphen
  EXPECT_EQ(r.counts.unknownCharacters, 1u);  // the Cyrillic letter
}

// A document longer than a chapter's stream holds (a book's index, a long
// appendix) becomes several chapters; a link into its last part still leads there.
TEST(TitleImportTest, ALongDocumentIsSplitIntoChaptersAndItsLinksStillLead) {
  std::string body = "<p><a href=\"one.xhtml#last\">to the end</a></p>";
  for (int i = 0; i < 3000; ++i) body += "<p>Verse " + std::to_string(i) + " of the long psalm.</p>";
  body += "<p id=\"last\">Amen.</p>";
  const ImportResult r = Import(Book(Xhtml(body)));
  const std::vector<std::string>& c = r.title.chapters;
  ASSERT_GE(c.size(), 4u);
  std::string all;
  for (size_t k = 0; k + 1 < c.size(); ++k) {
    EXPECT_LT(c[k].size(), 32767u);
    all += c[k];
  }
  for (int i : {0, 1499, 2999}) EXPECT_NE(all.find("Verse " + std::to_string(i) + " of"), std::string::npos) << i;
  const size_t lastPart = c.size() - 2;  // the document's last part, before chapter "two"
  EXPECT_NE(c[lastPart].find("Amen."), std::string::npos);
  EXPECT_NE(c[0].find("to the end\x10\x10" + std::to_string(lastPart + 1) + "\x10last\x10"), std::string::npos)
      << "the link leads to the part holding its target";
  EXPECT_EQ(r.counts.linksUnresolved, 0u);
}

// A short heading that opens a chapter, or a part of a split document,
// becomes its caption; the heading's target stays in that chapter (before
// what follows or a rule) and links still lead to it. A heading with nothing
// after it (a title page) is the caption and stays on the page as well.
TEST(TitleImportTest, AHeadingMadeACaptionKeepsItsTargetWhereverItsChapterStarts) {
  const std::string filler = "<p>" + std::string(28000, 'x') + "</p>";  // a document's part on its own
  for (const bool split : {false, true}) {
    for (const std::string after : {"<p>After</p>", "<hr/>", ""}) {
      SCOPED_TRACE((split ? "after a part, followed by " : "opening the document, followed by ") + after);
      const ImportResult r = Import(Book(Xhtml((split ? filler : "") + "<h2 id=\"mid\">Middle</h2>" + after),
                                         Xhtml("<p><a href=\"one.xhtml#mid\">go</a></p>")));
      const std::vector<std::string>& c = r.title.chapters;
      const size_t at = split ? 1 : 0;
      ASSERT_EQ(c.size(), at + 2);
      const std::string& h = c[at];
      EXPECT_EQ(h.substr(0, 8), "\x01Middle\x01");
      if (after.empty()) {
        EXPECT_NE(h.find("Middle", 8), std::string::npos) << "a heading alone stays on the page, not blank";
      } else {
        EXPECT_EQ(h.find("Middle", 8), std::string::npos) << "the heading is not kept as text too";
      }
      const size_t target = h.find("\x11" "0\x11" "mid\x11");
      ASSERT_NE(target, std::string::npos) << ::testing::PrintToString(h);
      if (!after.empty()) EXPECT_LT(target, h.find(after == "<hr/>" ? "\x12\xDD" : "After"));
      EXPECT_NE(c[at + 1].find("\x10" "2go\x10\x10" + std::to_string(at + 1) + "\x10" "mid\x10"), std::string::npos);
      EXPECT_EQ(r.counts.linksUnresolved, 0u);
    }
  }
}

TEST(TitleImportTest, FormatsBelowFourKeepWebLinksAsText) {
  ImportOptions options;
  options.format = 2;
  const ImportResult r = Import(Book(Xhtml("<p><a href=\"https://example.org/\">site</a></p>")), options);
  EXPECT_EQ(r.counts.webLinksAsText, 1u);
  EXPECT_EQ(r.title.chapters[0].find("example.org"), std::string::npos);
  EXPECT_NE(r.title.chapters[0].find("site"), std::string::npos);
}

struct BadBook {
  const char* name;
  testing::Entries entries;
  ImportOptions options;
  const char* message;  // part of the error text
};

TEST(TitleImportTest, BadBooksAreRefusedWithAReason) {
  ImportOptions fewEntries;
  fewEntries.archive.maxEntries = 3;
  ImportOptions small;
  small.archive.maxTotalBytes = 1000;
  testing::Entries drm = Book(Xhtml("<p>x</p>"));
  drm.push_back({"META-INF/encryption.xml",
                 "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
                 "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData><enc:EncryptionMethod "
                 "Algorithm=\"http://www.w3.org/2001/04/xmlenc#aes128-cbc\"/><enc:CipherData><enc:CipherReference "
                 "URI=\"OEBPS/one.xhtml\"/></enc:CipherData></enc:EncryptedData></encryption>"});
  testing::Entries climbing = Book(Xhtml("<p>x</p>"));
  climbing[2].second = Package({{"evil", "../../evil.xhtml", "application/xhtml+xml"}}, {"evil"});
  climbing.push_back({"../evil.xhtml", Xhtml("<p>outside</p>")});
  testing::Entries noSpine = Book(Xhtml("<p>x</p>"));
  noSpine[2].second = Package({{"one", "one.xhtml", "application/xhtml+xml"}}, {"gone", "missing"});
  const BadBook cases[] = {
      {"not a zip", {}, {}, "not a readable EPUB"},
      {"no container", {{"mimetype", "application/epub+zip"}}, {}, "container.xml is missing"},
      {"too many entries", Book(Xhtml("<p>x</p>")), fewEntries, "entries"},
      {"unpacks too large", Book(Xhtml("<p>" + std::string(5000, 'x') + "</p>")), small, "ZIP bomb"},
      {"DRM", drm, {}, "encrypted"},
      {"names out of the archive", climbing, {}, "spine names no content document"},
      {"spine of missing items", noSpine, {}, "spine names no content document"},
  };
  for (const BadBook& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = std::string(c.name) == "not a zip" ? std::string("plain words") : ZipBytes(c.entries);
    try {
      ImportEpubBytes(bytes, c.options);
      ADD_FAILURE() << "imported";
    } catch (const ImportError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(TitleImportTest, DamagedButReadableBooksAreKeptWithCounts) {
  // Font obfuscation is no DRM; a repeated and a missing spine item are
  // left out; broken markup is recovered; a huge picture is left out.
  testing::Entries book = Book(Xhtml("<p>x</p>"), "<html><body><p>Broken <b>markup<p>still &amp; here</body>");
  book[2].second = Package({{"one", "one.xhtml", "application/xhtml+xml"},
                            {"two", "two.xhtml", "application/xhtml+xml"},
                            {"big", "img/big.png", "image/png"}},
                           {"one", "two", "one", "nothing"});
  book[4].second = Xhtml("<p>x <img src=\"img/big.png\"/></p>");
  book.push_back({"META-INF/encryption.xml",
                  "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
                  "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData><enc:EncryptionMethod "
                  "Algorithm=\"http://www.idpf.org/2008/embedding\"/></enc:EncryptedData></encryption>"});
  book.push_back({"OEBPS/img/big.png", Png() + std::string(3000, '\0')});
  ImportOptions options;
  options.maxPictureBytes = 2000;
  const ImportResult r = Import(book, options);
  ASSERT_EQ(r.title.chapters.size(), 2u);
  EXPECT_EQ(r.counts.spineRepeated, 1u);
  EXPECT_EQ(r.counts.spineMissing, 1u);
  EXPECT_EQ(r.counts.picturesTooBig, 1u);
  EXPECT_NE(r.title.chapters[1].find("still & here"), std::string::npos);
  EXPECT_NE(r.title.chapters[1].find("markup"), std::string::npos);
}

// A text file without blank lines (a list, or one line of a whole book)
// is still a book: its long paragraph goes in pieces that chapters can be
// split between, and no word or letter is lost.
TEST(TitleImportTest, ATextFileWithoutBlankLinesIsSplitIntoChapters) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string lines, oneLine, noSpaces;
  for (int i = 0; i < 6000; ++i) lines += "entry" + std::to_string(i) + " of the list\n";
  for (int i = 0; i < 6000; ++i) oneLine += "word" + std::to_string(i) + " ";
  for (int i = 0; i < 40000; ++i) noSpaces += "\xC3\xA9";  // é, two bytes in UTF-8, one in the code page
  const Case cases[] = {
      {"single lines", lines},
      {"one long line", oneLine},
      {"one line without spaces", noSpaces},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImportResult r = ImportTextBytes(c.bytes, "list", {});
    ASSERT_GE(r.title.chapters.size(), 2u);
    std::string all;
    for (const std::string& chapter : r.title.chapters) {
      EXPECT_LT(chapter.size(), 32767u);
      for (const char ch : chapter) {
        all += static_cast<unsigned char>(ch) >= 0x20 ? ch : ' ';  // a code (a paragraph's end) as a space
      }
    }
    if (std::string(c.name) == "one line without spaces") {
      EXPECT_EQ(std::count(all.begin(), all.end(), '\xE9'), 40000);
    } else {
      const std::string word = std::string(c.name) == "single lines" ? "entry" : "word";
      size_t at = 0;
      for (int i = 0; i < 6000; ++i) {
        at = all.find(word + std::to_string(i) + " ", at);
        ASSERT_NE(at, std::string::npos) << i;
      }
    }
  }
}

TEST(TitleImportTest, TextFilesInAnyEncodingSplitAtChapters) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"UTF-8", "Chapter 1\n\ncaf\xC3\xA9 one\ntwo\n\nthree\n\nCHAPTER 2\nfour"},
      {"Windows-1252", "Chapter 1\n\ncaf\xE9 one\ntwo\n\nthree\n\nCHAPTER 2\nfour"},
      {"UTF-16 LE", std::string("\xFF\xFE", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.bytes;
    if (std::string(c.name) == "UTF-16 LE") {
      for (unsigned char ch : std::string("Chapter 1\n\ncaf\xE9 one\ntwo\n\nthree\n\nCHAPTER 2\nfour")) {
        bytes += static_cast<char>(ch);
        bytes += '\0';
      }
    }
    const ImportResult r = ImportTextBytes(bytes, "notes", {});
    ASSERT_EQ(r.title.chapters.size(), 2u);
    EXPECT_NE(r.title.chapters[0].find("caf\xE9 one two\x02three"), std::string::npos);
    EXPECT_EQ(r.title.contents[1], maker::ContentsNode::Chapter(1, "CHAPTER 2"));
  }
}

TEST(TitleImportTest, AFailedImportLeavesTheOutputAsItWas) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quorvel_import_test";
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "out.pdb").string();
  std::ofstream(out) << "old";
  const std::string source = (dir / "bad.epub").string();
  std::ofstream(source, std::ios::binary) << ZipBytes({{"mimetype", "application/epub+zip"}});
  platform::HostFileSystem fs;
  EXPECT_THROW(ImportTitleFile(fs, source, out, {}), ImportError);
  std::ifstream in(out);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2) << "no temporary file left";
  std::filesystem::remove_all(dir);
}

// A book with pictures replaces a title and its picture file together:
// whichever file call fails (a full disk, an I/O error), the old title
// keeps its old pictures and no temporary file stays; only the title's own
// final move, after the pictures went in, can part them.
TEST(TitleImportTest, ATitleAndItsPicturesAreReplacedTogether) {
  const platform::testing::TempDir dir;
  dir.Write("book.epub", ZipBytes(Book(Xhtml("<p>A picture: <img src=\"img/a.png\"/></p>"))));
  dir.Write("out.pdb", "old title");
  dir.Write("outI.pdb", "old pictures");
  platform::HostFileSystem host;
  platform::FailingFileSystem fs(host);
  const auto names = [&] {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) found.push_back(e.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  };
  const std::vector<std::string> expected = {"book.epub", "out.pdb", "outI.pdb"};
  std::vector<uint64_t> parted;
  const uint64_t runs = platform::RunWithEachFault(
      fs, [&] { ImportTitleFile(fs, dir / "book.epub", dir / "out.pdb", {}); },
      [&](uint64_t n, bool failed) {
        SCOPED_TRACE("failing call " + std::to_string(n));
        const bool oldTitle = dir.Read("out.pdb") == "old title";
        const bool oldPictures = dir.Read("outI.pdb") == "old pictures";
        if (failed) {
          if (oldTitle != oldPictures) parted.push_back(n);
          if (oldTitle) EXPECT_EQ(names(), expected) << "a temporary file stays";
        } else {
          EXPECT_FALSE(oldTitle);
          EXPECT_FALSE(oldPictures);
          EXPECT_EQ(names(), expected);
        }
        // The next run starts from the old files again.
        dir.Write("out.pdb", "old title");
        dir.Write("outI.pdb", "old pictures");
      });
  // The last two calls are the title's move and its folder's sync.
  EXPECT_EQ(parted, std::vector<uint64_t>{runs - 2}) << "a title stands beside another title's pictures";
}

// A path that holds no readable book says why, naming the path once.
TEST(TitleImportTest, APathWithoutAReadableBookSaysWhy) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quorvel_import_paths";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "shelf.epub");
  const std::string locked = (dir / "locked.epub").string();
  std::ofstream(locked) << "PK";
  std::filesystem::permissions(locked, std::filesystem::perms::none);
  struct Case {
    std::string path;
    std::string reason;
  };
  std::vector<Case> cases = {
      {(dir / "gone.epub").string(), "there is no such file"},
      {(dir / "shelf.epub").string(), "a folder, not a book"},
      {(dir / "shelf.epub").string() + "/", "a folder, not a book"},
  };
  if (std::ifstream(locked).fail()) cases.push_back({locked, "cannot be opened (Permission denied)"});  // not as root
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      ImportBook(c.path, {});
      ADD_FAILURE() << "imported";
    } catch (const ImportError& e) {
      EXPECT_EQ(std::string(e.what()), c.path + ": " + c.reason);
    }
  }
  std::filesystem::remove_all(dir);
}

// The name a book is listed by before its import is the name the import
// gives its title.
TEST(TitleImportTest, TheBookTitleNameIsTheNameOfTheImportedTitle) {
  struct Case {
    const char* file;
    std::string bytes;
    std::string expected;  // UTF-8
  };
  const auto epub = [](const std::string& title) {
    return ZipBytes({{"mimetype", "application/epub+zip"},
                     {"META-INF/container.xml", Container()},
                     {"OEBPS/content.opf", Package({{"one", "one.xhtml", "application/xhtml+xml"}}, {"one"}, title)},
                     {"OEBPS/one.xhtml", Xhtml("<p>Text.</p>")}});
  };
  const std::vector<Case> cases = {
      {"a.epub", epub("  The \xE2\x80\x9CWhale\xE2\x80\x9D, caf\xC3\xA9 "), "The \xE2\x80\x9CWhale\xE2\x80\x9D, caf\xC3\xA9"},
      {"untitled.epub", epub(""), "untitled"},
      {"long.epub", epub("A title that is rather longer than thirty-two bytes"), "A title that is rather longer"},
      {"page.htm", "<html><head><title>Page</title></head><body><p>x</p></body></html>", "Page"},
      {"bare page.html", "<p>No title here.</p>", "bare page"},
      {"notes.txt", "Some text.", "notes"},
  };
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quorvel_import_name_test";
  std::filesystem::create_directories(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = (dir / c.file).string();
    std::ofstream(path, std::ios::binary) << c.bytes;
    EXPECT_EQ(BookTitleName(path), c.expected);
    const ImportedTitleFiles made = ImportBookFiles(path, {});
    EXPECT_EQ(BookTitleName(path), platform::Utf16ToUtf8(platform::AnsiToWide(made.name)));
  }
  // A book that cannot be read is listed by its file's name.
  std::ofstream((dir / "broken.epub").string(), std::ios::binary) << "PK\x03\x04 broken";
  EXPECT_EQ(BookTitleName((dir / "broken.epub").string()), "broken");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quorvel::importer
