// qtitle import on books no one here wrote: pandoc makes EPUB 3 and EPUB 2
// from documents installed on the machine (a Markdown README, a manual
// page), with a part added that holds a picture, a footnote, a table and a
// link inside the book. The title keeps every word of pandoc's own plain
// text of the same document, a chapter for every top heading, and every
// link leads where the book's link does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "import/epub_archive.h"
#include "maker/content_builder.h"
#include "maker/png_writer.h"
#include "platform/companion_files.h"
#include "tests/qtitle/chapter_json.h"
#include "tests/qtitle/run_qtitle.h"

namespace quorvel::qtitle::testing {
namespace {

namespace fs = std::filesystem;

bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Written after the installed document: what a README or manual page
// seldom has all of.
constexpr const char* kAddedPart = R"(

# Extras for the import

See [the table of fruit](#fruit-counts) and the note.[^added]
Also [the start of the book](#extras-for-the-import).

![A small square picture](square.png)

## Fruit counts

| Fruit   | Count | Colour |
|---------|-------|--------|
| apples  | 3     | red    |
| pears   | 5     | green  |

[^added]: A footnote whose words must come through.
)";

// The words of a chapter's text, without the parameters of its codes: a
// colour's digits (\x1F \x02 RRGGBB) and an indent's width byte (\x0E W),
// which would join the words beside them.
std::vector<std::string> TextWords(const std::string& json) {
  static const std::regex codes(R"(\\u001f\\u0002[0-9A-Fa-f]{6}|\\u000e[^\\])");
  return Words(std::regex_replace(json, codes, " "));
}

struct Chapter {
  std::string caption;
  std::string json;
  std::vector<std::string> targets;
};

std::vector<Chapter> Chapters(const std::string& pdb) {
  const Result info = RunQtitle({"info", pdb, "--json"});
  std::smatch m;
  EXPECT_TRUE(std::regex_search(info.out, m, std::regex("\"chapterCount\": (\\d+)"))) << info.err;
  std::vector<Chapter> chapters;
  const int count = m.empty() ? 0 : std::stoi(m[1].str());
  const std::regex target("\"name\": \"((?:[^\"\\\\]|\\\\.)*)\"");
  for (int k = 0; k < count; ++k) {
    Chapter c;
    c.json = RunQtitle({"chapter", pdb, std::to_string(k), "--json"}).out;
    c.caption = Field(c.json, "caption");
    const std::string targets = c.json.substr(c.json.find("\"targets\":"));
    for (std::sregex_iterator i(targets.begin(), targets.end(), target), e; i != e; ++i) c.targets.push_back((*i)[1]);
    chapters.push_back(std::move(c));
  }
  return chapters;
}

// Every href of the book's chapter documents that leads somewhere, as "web
// ADDRESS" or "in FRAGMENT"; those to files the book does not hold (a
// README's link to a file beside it) are counted in elsewhere.
std::vector<std::string> BookLinks(const std::string& epub, size_t& elsewhere) {
  const importer::EpubArchive archive = importer::EpubArchive::OpenFile(epub, {});
  std::vector<std::string> links;
  elsewhere = 0;
  const std::regex href("<a [^>]*href=\"([^\"]*)\"");
  for (int n = 1;; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "EPUB/text/ch%03d.xhtml", n);
    if (!archive.Has(name)) break;
    const std::string doc = *archive.Read(name, 1u << 24);
    for (std::sregex_iterator i(doc.begin(), doc.end(), href), e; i != e; ++i) {
      const std::string h = (*i)[1];
      const size_t hash = h.find('#');
      if (h.find("://") != std::string::npos || h.rfind("mailto:", 0) == 0) {
        if (h.size() <= maker::kMaxLinkTitle) links.push_back("web " + std::regex_replace(h, std::regex("&amp;"), "&"));
      } else if (const auto to = importer::ResolveArchivePath(name, h.substr(0, hash));
                 hash != 0 && (!to || !archive.Has(*to))) {
        ++elsewhere;
      } else {
        links.push_back("in " + (hash == std::string::npos ? std::string() : h.substr(hash + 1)));
      }
    }
  }
  return links;
}

struct Source {
  const char* name;
  const char* file;    // installed by scripts/deps
  const char* reader;  // pandoc's reader for it
};

TEST(ImportOutsideBooksTest, PandocBooksKeepWordsChaptersAndLinks) {
  if (!Shell("command -v pandoc >/dev/null 2>&1")) GTEST_SKIP() << "pandoc is not installed";
  const Source sources[] = {
      {"README", "/usr/share/doc/googletest/README.md.gz", "markdown"},
      {"manual page", "/usr/share/man/man1/ninja.1.gz", "man"},
  };
  const fs::path dir = fs::temp_directory_path() / "quorvel_import_outside";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const maker::Bytes png = maker::WriteRgbPng(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
  WriteFile((dir / "square.png").string(), png);
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    if (!fs::exists(source.file)) GTEST_SKIP() << source.file << " is not installed";
    const std::string md = (dir / "book.md").string();
    ASSERT_TRUE(Shell("zcat -f " + std::string(source.file) + " | pandoc -f " + source.reader +
                      " -t markdown --markdown-headings=atx -o " + md));
    std::ofstream(md, std::ios::app) << kAddedPart;
    const std::string plain = (dir / "book.txt").string();
    ASSERT_TRUE(Shell("cd " + dir.string() + " && pandoc book.md -t plain -o " + plain));
    std::map<std::string, int> wanted;
    // A list's and a note's numbers are the reader's to draw (a number
    // code), not words of the text.
    const std::string text = std::regex_replace(ReadText(plain), std::regex(R"((^|\n) *\[?[0-9]+[.\]])"), "$1");
    for (const std::string& w : Words(text)) ++wanted[w];
    // The top headings, each a chapter of pandoc's EPUB.
    std::vector<std::vector<std::string>> headings;
    std::istringstream lines(ReadText(md));
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("# ", 0) == 0) headings.push_back(Words(line.substr(0, line.find(" {"))));
    }
    ASSERT_GE(headings.size(), 2u);

    for (const char* kind : {"epub3", "epub2"}) {
      SCOPED_TRACE(kind);
      const std::string epub = (dir / (std::string(kind) + ".epub")).string();
      const std::string pdb = (dir / (std::string(kind) + ".pdb")).string();
      ASSERT_TRUE(Shell("cd " + dir.string() + " && pandoc book.md -t " + kind +
                        " --metadata title=\"Imported Book\" -o " + epub));
      const Result imported = RunQtitle({"import", epub, "-o", pdb});
      ASSERT_EQ(imported.code, 0) << imported.err;
      size_t elsewhere = 0;
      std::vector<std::string> expected = BookLinks(epub, elsewhere);
      if (elsewhere == 0) {
        EXPECT_EQ(imported.out.find("links to nothing"), std::string::npos) << imported.out;
      } else {  // kept as text, and said so
        EXPECT_NE(imported.out.find(std::to_string(elsewhere) + " links to nothing"), std::string::npos) << imported.out;
      }
      EXPECT_NE(imported.out.find("1 pictures"), std::string::npos) << imported.out;
      EXPECT_TRUE(fs::exists(dir / platform::PictureFilePath(fs::path(pdb).filename().string())));
      const std::vector<Chapter> chapters = Chapters(pdb);

      // Every word, as often as pandoc's plain text has it.
      std::map<std::string, int> got;
      for (const Chapter& c : chapters) {
        for (const std::string& w : TextWords(Field(c.json, "text"))) ++got[w];
        for (const std::string& w : Words(c.caption)) ++got[w];
      }
      for (const auto& [word, count] : wanted) EXPECT_GE(got[word], count) << "lost the word " << word;

      // A chapter, in order, for every top heading (captions are cut at 32).
      size_t next = 0;
      for (const std::vector<std::string>& heading : headings) {
        while (next < chapters.size()) {
          const std::vector<std::string> caption = Words(chapters[next++].caption);
          if (!caption.empty() && std::equal(caption.begin(), caption.end(), heading.begin(),
                                             heading.begin() + std::min(heading.size(), caption.size()))) {
            break;
          }
          if (next == chapters.size()) ADD_FAILURE() << "no chapter for the heading " << heading[0];
        }
      }

      // Every link, to the same place: web addresses as they are, links
      // inside the book to the chapter holding the element they name.
      const std::regex link(
          "\"kind\": (\\d+), \"title\": \"((?:[^\"\\\\]|\\\\.)*)\", \"chapter\": (-?\\d+), "
          "\"target\": \"((?:[^\"\\\\]|\\\\.)*)\"");
      std::vector<std::string> links;
      for (size_t k = 0; k < chapters.size(); ++k) {
        const std::string& json = chapters[k].json;
        const std::string part = json.substr(0, json.find("\"targets\":"));
        for (std::sregex_iterator i(part.begin(), part.end(), link), e; i != e; ++i) {
          if ((*i)[1] == "3") {
            links.push_back("web " + std::regex_replace((*i)[2].str(), std::regex("\\\\/"), "/"));
            continue;
          }
          // Kind 1 leads inside its own chapter; kind 2 names the chapter.
          const int to = (*i)[1] == "1" ? static_cast<int>(k) : std::stoi((*i)[3]);
          ASSERT_LT(to, static_cast<int>(chapters.size()));
          const std::string target = (*i)[4];
          if (!target.empty()) {
            const std::vector<std::string>& there = chapters[static_cast<size_t>(to)].targets;
            EXPECT_NE(std::find(there.begin(), there.end(), target), there.end()) << "no target " << target;
          }
          links.push_back("in " + target);
        }
      }
      std::sort(links.begin(), links.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(links, expected);
    }
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quorvel::qtitle::testing
