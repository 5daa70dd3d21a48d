/*
 * Writes a Book as an EPUB 3 archive. EpubBook puts each page and picture into the zip as soon as
 * it is made and notes it in manifest_. The order of those notes is also the reading order, since
 * the spine is the manifest's pages in the order they were added. The navigation page needs the
 * letter pages that AddList records, and the package document needs the full manifest, so these
 * two are made last, in that order.
 */
#include "export/epub_writer.h"

#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "export/book_writers.h"
#include "export/html_body.h"
#include "export/index_pages.h"
#include "export/xml_writer.h"
#include "export/zip_writer.h"

namespace quorvel::exporter {
namespace {

constexpr char kXhtmlNs[] = "http://www.w3.org/1999/xhtml";
constexpr char kEpubNs[] = "http://www.idpf.org/2007/ops";
constexpr char kXhtmlType[] = "application/xhtml+xml";

// One file of the publication as the package document lists it. Empty properties leave the
// attribute out; inSpine makes the file a page of the reading order.
struct ManifestItem {
  std::string id;
  std::string href;  // relative to EPUB/
  std::string mediaType;
  std::string properties;
  bool inSpine = false;
};

// What text takes in the document at most once escaped: a character XML
// escapes becomes an entity of up to 6 bytes.
size_t EscapedBytes(std::string_view text) {
  size_t n = text.size();
  for (char c : text) {
    // The longest entity, such as &quot;, puts 6 bytes in place of 1, hence 5 more. "a<b" counts
    // as 8, though it may take fewer; the page size needs an upper bound, not the exact figure.
    if (c == '&' || c == '<' || c == '>' || c == '"' || c == '\r' || c == '\n' || c == '\t') n += 5;
  }
  return n;
}

std::string Iso8601(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char s[32];
  // The time is in UTC, as the Z says; 0 gives 1970-01-01T00:00:00Z. EPUB requires
  // dcterms:modified in this form, without fractions of a second.
  std::strftime(s, sizeof s, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return s;
}

std::string PercentEncoded(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Works on the bytes of the UTF-8 text, so "é" becomes %C3%A9. The unsigned type matters: a
  // negative char would give a wrong index into kHex. '+' is encoded as well, which keeps it free
  // to join names in EpubIdentifier.
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

class EpubBook {
 public:
  EpubBook(const Book& book, const EpubOptions& options) : book_(book), options_(options) {
    // These callbacks hold this, so an EpubBook must not be copied or moved: the copy's names_
    // would still call into the old object. The pages lie side by side in EPUB/, so a bare file
    // name is enough: target "x" in chapter "c5" gives "c5.xhtml#x".
    names_.placeHref = [this](const LinkDestination& d) {
      const BookChapter& c = book_.titles[d.title].chapters[d.chapter];
      return c.id + ".xhtml" + (d.targetId.empty() ? "" : "#" + d.targetId);
    };
    names_.pictureSrc = [this](size_t t, uint32_t record) -> std::optional<std::string> {
      // A record the title has no picture for gives no source, so a page does not refer to a file
      // that is not in the archive.
      if (!book_.titles[t].pictures.count(record)) return std::nullopt;
      return PictureName(book_.titles[t], record);
    };
    names_.pictureAlt = [this](size_t t, uint32_t record) { return PictureAlt(book_.titles[t], record); };
  }

  // Writes the archive: each document goes into it as it is made, and only
  // the manifest is kept for the package document, which comes last.
  void Archive(ZipWriter& zip) {
    zip_ = &zip;
    // The EPUB container format wants this entry first and uncompressed, so that a reader can
    // recognise the file by its leading bytes.
    zip.Add("mimetype", "application/epub+zip", false, options_.modified);
    // Added directly rather than through Put, because it must lie in META-INF at the root and not
    // under EPUB/.
    zip.Add("META-INF/container.xml", Container(), true, options_.modified);
    Put("book.css", kBookCss);
    manifest_.push_back({"css", "book.css", "text/css", "", false});
    // Must run before Nav, which reads the letters_ these calls fill.
    for (size_t t = 0; t < book_.titles.size(); ++t) AddTitle(t);
    Put("nav.xhtml", Nav());
    manifest_.push_back({"nav", "nav.xhtml", kXhtmlType, "nav", false});
    // Comes after the last push to manifest_, as a file noted later would be missing from the
    // package. The package document does not list itself.
    Put("package.opf", Package());
    zip.Close();
  }

 private:
  static std::string Container() {
    XmlWriter xml(true, "");
    xml.Start("container")
        .Attribute("version", "1.0")
        .Attribute("xmlns", "urn:oasis:names:tc:opendocument:xmlns:container");
    xml.Start("rootfiles").Start("rootfile");
    // This path must match the name under which Archive puts the package document.
    xml.Attribute("full-path", "EPUB/package.opf").Attribute("media-type", "application/oebps-package+xml");
    return xml.Finish();
  }

  // An XHTML content document around what body writes, in the book's
  // language; the epub namespace is declared only where epub:type is used.
  template <typename Body>
  std::string Document(const std::string& title, Body body, bool epubTypes = false) const {
    XmlWriter xml(true, "html");
    xml.Start("html").Attribute("xmlns", kXhtmlNs);
    if (epubTypes) xml.Attribute("xmlns:epub", kEpubNs);
    xml.Attribute("lang", book_.language).Attribute("xml:lang", book_.language);
    xml.Start("head").Element("title", title);
    xml.Start("link").Attribute("rel", "stylesheet").Attribute("type", "text/css").Attribute("href", "book.css").End();
    xml.End().Start("body");
    // body writes inside the open body element and must end each element it starts; Finish closes
    // those still open around it.
    body(xml);
    return xml.Finish();
  }

  static std::string PictureName(const BookTitle& title, uint32_t record) {
    // The title's id is part of the name because record numbers can repeat between titles. The
    // archive entry, the manifest and the pages' image sources all take the name from here, so
    // they agree.
    return "images/" + title.id + "p" + std::to_string(record) + ".png";
  }

  // One file under EPUB/, deflated unless it is a picture (already packed).
  void Put(const std::string& name, std::string_view bytes) {
    const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    zip_->Add("EPUB/" + name, bytes, !png, options_.modified);
  }

  static std::string_view Bytes(const std::vector<uint8_t>& v) {
    return {reinterpret_cast<const char*>(v.data()), v.size()};
  }

  void AddTitle(size_t t) {
    const BookTitle& title = book_.titles[t];
    if (!title.coverPng.empty()) {
      const std::string image = "images/" + title.id + "cover.png";
      Put(image, Bytes(title.coverPng));
      // EPUB allows one cover-image in a publication, so only the first title's picture gets the
      // property. Later covers are plain images, shown on their own title's cover page.
      manifest_.push_back({title.id + "coverimage", image, "image/png", t == 0 ? "cover-image" : "", false});
      coverImage_ = t == 0 ? title.id + "coverimage" : coverImage_;
    }
    if (HasCover(title)) {
      const std::string name = title.id + "cover.xhtml";
      // The cover page can exist for its caption or introduction alone; it then has no picture.
      const std::optional<std::string> src =
          title.coverPng.empty() ? std::nullopt : std::optional("images/" + title.id + "cover.png");
      Put(name, Document(title.name, [&](XmlWriter& xml) { WriteCover(xml, title, src); }));
      manifest_.push_back({title.id + "cover", name, kXhtmlType, "", true});
    }
    // Pictures are listed but stay out of the spine, since pages show them.
    for (const auto& [record, png] : title.pictures) {
      Put(PictureName(title, record), Bytes(png));
      manifest_.push_back({title.id + "p" + std::to_string(record), PictureName(title, record), "image/png", "", false});
    }
    for (size_t c = 0; c < title.chapters.size(); ++c) {
      // Must live until Document has returned, because the callback reads the content through it.
      // Declared inside the loop, it is let go before the next chapter is loaded.
      const LoadedChapter chapter(book_, t, c);
      Put(chapter->id + ".xhtml",
          Document(chapter->heading, [&](XmlWriter& xml) { WriteChapter(xml, t, *chapter, 1, names_); }));
      manifest_.push_back({chapter->id, chapter->id + ".xhtml", kXhtmlType, "", true});
    }
    for (size_t l = 0; l < title.lists.size(); ++l) AddList(t, l);
  }

  // What one entry takes in a list's page: <li><a href="...">name</a></li>.
  size_t EntryBytes(const IndexListEntry& e) const {
    const bool place = e.destination.kind == LinkDestination::Kind::kPlace;
    // 9 is <li></li> and 15 is <a href=""></a>. The name "Ant" leading to "c5.xhtml" takes 9 + 3 +
    // 15 + 8 = 35 bytes.
    return 9 + EscapedBytes(e.name) + (place ? 15 + EscapedBytes(names_.placeHref(e.destination)) : 0);
  }

  // List l of title t as a page; a list larger than a page links to one
  // page per first letter (export/index_pages.h), which follow it in the
  // spine. The entries are walked once to cut the list (SplitIndexList),
  // then page by page as the pages are written, and never held.
  void AddList(size_t t, size_t l) {
    const IndexListPage& list = book_.titles[t].lists[l];
    const IndexEntries entries(book_, t, l);
    // Room for the page around its entries: the name appears in the title and the heading, at up
    // to 6 bytes a character once escaped, and the language in two attributes. A 10-byte name with
    // "en" reserves 1024 + 120 + 4 = 1148 bytes.
    const size_t frame = 1024 + 12 * list.name.size() + 2 * book_.language.size();
    // The comparison comes first because the sizes are unsigned: a limit below frame would wrap to
    // a huge budget. It becomes 1 instead.
    const size_t budget = options_.indexPageBytes > frame ? options_.indexPageBytes - frame : 1;
    const std::vector<IndexLetterPage> pages =
        SplitIndexList(entries, budget, [this](const IndexListEntry& e) { return EntryBytes(e); });
    // No pages means the list was not split, and it is written whole on its own page.
    if (pages.empty()) {
      Put(list.id + ".xhtml",
          Document(list.name, [&](XmlWriter& xml) { WriteIndexList(xml, list, entries, 1, names_); }));
      manifest_.push_back({list.id, list.id + ".xhtml", kXhtmlType, "", true});
      return;
    }
    // Filled before any page is written, as the list's page links ahead to all its letter pages.
    // Nav uses the same entry later, which is why it is kept by list id.
    std::vector<Letter>& letters = letters_[list.id];
    for (size_t p = 0; p < pages.size(); ++p) {
      const std::string id = list.id + "-" + std::to_string(p + 1);
      letters.push_back({pages[p].label, id + ".xhtml"});
    }
    Put(list.id + ".xhtml", Document(list.name, [&](XmlWriter& xml) {
          xml.Start("section").Attribute("id", list.id).Attribute("class", "index");
          xml.Element("h1", list.name).Start("ul");
          for (const Letter& l : letters) {
            xml.Start("li").Start("a").Attribute("href", l.href).Text(l.label).End().End();
          }
          xml.End().End();
        }));
    manifest_.push_back({list.id, list.id + ".xhtml", kXhtmlType, "", true});
    for (size_t p = 0; p < pages.size(); ++p) {
      // The same id formula as in the loop above; the two must stay alike or the links would miss
      // their pages.
      const std::string id = list.id + "-" + std::to_string(p + 1);
      const std::string heading = list.name + ": " + pages[p].label;
      Put(id + ".xhtml", Document(heading, [&](XmlWriter& xml) {
            xml.Start("section").Attribute("id", id).Attribute("class", "index");
            xml.Element("h1", heading);
            WriteIndexEntries(xml, entries, pages[p].entries, names_);
            xml.End();
          }));
      manifest_.push_back({id, id + ".xhtml", kXhtmlType, "", true});
    }
  }

  // The contents as the nav lists them: each chapter where it is first
  // named only, as the spine holds it there, so the nav keeps the reading
  // order; a section left with nothing is left out.
  static std::vector<ContentsNode> FirstNamings(const std::vector<ContentsNode>& nodes, std::set<size_t>& named) {
    std::vector<ContentsNode> out;
    for (const ContentsNode& node : nodes) {
      if (!node.isSection) {
        // insert tells whether the chapter is new. named is shared by the whole recursion, so a
        // chapter named in one section is left out of later ones.
        if (named.insert(node.chapter).second) out.push_back(node);
        continue;
      }
      ContentsNode section = node;
      section.children = FirstNamings(node.children, named);
      // Dropping an empty section also avoids an empty ol, which the navigation document does not
      // allow.
      if (!section.children.empty()) out.push_back(std::move(section));
    }
    return out;
  }

  void NavItem(XmlWriter& xml, const BookTitle& title, const ContentsNode& node) {
    xml.Start("li");
    if (node.isSection) {
      // A section has no page of its own, so its name is a span and not a link.
      xml.Element("span", node.name).Start("ol");
      for (const ContentsNode& child : node.children) NavItem(xml, title, child);
      xml.End();
    } else {
      xml.Start("a").Attribute("href", title.chapters[node.chapter].id + ".xhtml").Text(node.name).End();
    }
    xml.End();
  }

  // Decides both whether AddTitle writes the cover page and whether the navigation links to it;
  // separate tests could leave a link with no page.
  static bool HasCover(const BookTitle& title) {
    return !title.coverPng.empty() || !title.introLines.empty() || !title.coverCaption.empty();
  }

  void NavTitle(XmlWriter& xml, const BookTitle& title) {
    if (HasCover(title)) xml.Start("li").Start("a").Attribute("href", title.id + "cover.xhtml").Text("Cover").End().End();
    std::set<size_t> named;
    for (const ContentsNode& node : FirstNamings(title.contents, named)) NavItem(xml, title, node);
    for (const BookChapter& c : title.chapters) {
      // Hidden chapters follow the contents entries, under the chapter's own name because no
      // contents node supplies one here.
      if (c.hidden) xml.Start("li").Start("a").Attribute("href", c.id + ".xhtml").Text(c.name).End().End();
    }
    for (const IndexListPage& list : title.lists) {
      xml.Start("li").Start("a").Attribute("href", list.id + ".xhtml").Text(list.name).End();
      // Only a split list has an entry. find is used because operator[] would add an empty one,
      // and with it an empty ol.
      auto letters = letters_.find(list.id);
      if (letters != letters_.end()) {
        xml.Start("ol");
        for (const Letter& l : letters->second) {
          xml.Start("li").Start("a").Attribute("href", l.href).Text(l.label).End().End();
        }
        xml.End();
      }
      xml.End();
    }
  }

  // The landmarks: the first cover, the start of the text and each index
  // page, in reading order.
  void Landmarks(XmlWriter& xml) {
    std::vector<std::tuple<const char*, std::string, std::string>> marks;  // type, href, text
    for (const BookTitle& title : book_.titles) {
      if (HasCover(title)) {
        marks.emplace_back("cover", title.id + "cover.xhtml", "Cover");
        break;
      }
    }
    // A separate search from the cover's, so the two marks can come from different titles when the
    // first has no cover or no chapters.
    for (const BookTitle& title : book_.titles) {
      if (!title.chapters.empty()) {
        marks.emplace_back("bodymatter", title.chapters.front().id + ".xhtml", "Start of text");
        break;
      }
    }
    for (const BookTitle& title : book_.titles) {
      for (const IndexListPage& list : title.lists) marks.emplace_back("index", list.id + ".xhtml", list.name);
    }
    // With nothing to mark, the whole nav is left out, as its list would be empty.
    if (marks.empty()) return;
    xml.Start("nav").Attribute("epub:type", "landmarks").Attribute("id", "landmarks").Attribute("hidden", "hidden");
    xml.Element("h2", "Landmarks").Start("ol");
    for (const auto& [type, href, text] : marks) {
      xml.Start("li").Start("a").Attribute("epub:type", type).Attribute("href", href).Text(text).End().End();
    }
    xml.End().End();
  }

  std::string Nav() {
    return Document(
        "Contents",
        [&](XmlWriter& xml) {
          xml.Start("nav").Attribute("epub:type", "toc").Attribute("id", "toc");
          xml.Element("h1", "Contents").Start("ol");
          for (const BookTitle& title : book_.titles) {
            // A single title's entries stand at the top level; with several, each title's entries
            // are nested under its name.
            if (book_.titles.size() == 1) {
              NavTitle(xml, title);
              continue;
            }
            xml.Start("li").Element("span", title.name).Start("ol");
            NavTitle(xml, title);
            xml.End().End();
          }
          xml.End().End();
          Landmarks(xml);
        },
        true);
  }

  std::string Package() {
    XmlWriter xml(true, "");
    xml.Start("package")
        .Attribute("xmlns", "http://www.idpf.org/2007/opf")
        .Attribute("version", "3.0")
        .Attribute("unique-identifier", "bookid")
        .Attribute("xml:lang", book_.language);
    xml.Start("metadata").Attribute("xmlns:dc", "http://purl.org/dc/elements/1.1/");
    // The id here must be the one that unique-identifier on the package element names.
    xml.Start("dc:identifier").Attribute("id", "bookid").Text(EpubIdentifier(book_)).End();
    xml.Element("dc:title", BookName(book_));
    if (!book_.author.empty()) xml.Element("dc:creator", book_.author);
    xml.Element("dc:language", book_.language);
    xml.Start("meta").Attribute("property", "dcterms:modified").Text(Iso8601(options_.modified)).End();
    // The EPUB 2 way to name the cover, which older readers look for; content is the picture's
    // manifest id, not its path.
    if (!coverImage_.empty()) xml.Start("meta").Attribute("name", "cover").Attribute("content", coverImage_).End();
    xml.End();
    xml.Start("manifest");
    for (const ManifestItem& item : manifest_) {
      xml.Start("item").Attribute("id", item.id).Attribute("href", item.href).Attribute("media-type", item.mediaType);
      if (!item.properties.empty()) xml.Attribute("properties", item.properties);
      xml.End();
    }
    xml.End().Start("spine");
    // A second pass over the same manifest keeps the order in which AddTitle added its pages. The
    // navigation page is not among them.
    for (const ManifestItem& item : manifest_) {
      if (item.inSpine) xml.Start("itemref").Attribute("idref", item.id).End();
    }
    xml.End();
    return xml.Finish();
  }

  // A page of a list split by first letter: its label and file.
  struct Letter {
    std::string label;
    std::string href;
  };

  const Book& book_;
  const EpubOptions& options_;
  std::map<std::string, std::vector<Letter>> letters_;  // by list id
  HtmlNames names_;
  std::vector<ManifestItem> manifest_;
  // The manifest id of the first title's cover picture; empty when that title has none.
  std::string coverImage_;
  // Null until Archive sets it, so Put must not be called before.
  ZipWriter* zip_ = nullptr;
};

}  // namespace

std::string EpubIdentifier(const Book& book) {
  std::string ids;
  bool allIds = !book.titles.empty();
  for (const BookTitle& t : book.titles) {
    // One title without an id turns the whole identifier to names. Ids 12 and 34 give "12+34";
    // with 12 and 0, both titles go by their encoded names. No time enters, so exporting the same
    // titles again gives the same identifier.
    allIds = allIds && t.titleId != 0;
    ids += (ids.empty() ? "" : "+") + std::to_string(t.titleId);
  }
  if (allIds) return "urn:quorvel:title:" + ids;
  std::string names;
  for (const BookTitle& t : book.titles) names += (names.empty() ? "" : "+") + PercentEncoded(t.name);
  return "urn:quorvel:name:" + names;
}

void WriteEpub(platform::IFileSystem& fs, const Book& book, const std::string& path, const EpubOptions& options) {
  // The archive is built inside the callback, so an exception from loading a chapter or from the
  // sink reaches StreamOutputFile, which leaves the file at path as it was.
  StreamOutputFile(fs, path, [&](const OutputSink& sink) {
    ZipWriter zip(sink);
    EpubBook(book, options).Archive(zip);
  });
}

}  // namespace quorvel::exporter
