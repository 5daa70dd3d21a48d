#include "export/epub_writer.h"

#include <cstdio>

#include "export/book_writers.h"
#include "export/html_body.h"
#include "export/xml_writer.h"
#include "export/zip_writer.h"

namespace quorvel::exporter {
namespace {

constexpr char kXhtmlNs[] = "http://www.w3.org/1999/xhtml";
constexpr char kEpubNs[] = "http://www.idpf.org/2007/ops";
constexpr char kXhtmlType[] = "application/xhtml+xml";

struct ManifestItem {
  std::string id;
  std::string href;  // relative to EPUB/
  std::string mediaType;
  std::string properties;
  bool inSpine = false;
};

std::string Iso8601(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char s[32];
  std::strftime(s, sizeof s, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return s;
}

std::string PercentEncoded(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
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
    names_.placeHref = [this](const LinkDestination& d) {
      const BookChapter& c = book_.titles[d.title].chapters[d.chapter];
      return c.id + ".xhtml" + (d.targetId.empty() ? "" : "#" + d.targetId);
    };
    names_.pictureSrc = [this](size_t t, uint32_t record) -> std::optional<std::string> {
      if (!book_.titles[t].pictures.count(record)) return std::nullopt;
      return PictureName(book_.titles[t], record);
    };
  }

  std::string Archive() {
    ZipWriter zip;
    zip.Add("mimetype", "application/epub+zip", false, options_.modified);
    zip.Add("META-INF/container.xml", Container(), true, options_.modified);
    std::vector<std::pair<std::string, std::string>> files;  // name under EPUB/, bytes
    files.emplace_back("book.css", kBookCss);
    manifest_.push_back({"css", "book.css", "text/css", "", false});
    for (size_t t = 0; t < book_.titles.size(); ++t) AddTitle(t, files);
    files.emplace_back("nav.xhtml", Nav());
    manifest_.push_back({"nav", "nav.xhtml", kXhtmlType, "nav", false});
    files.emplace_back("package.opf", Package());
    for (auto& [name, bytes] : files) {
      const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
      zip.Add("EPUB/" + name, std::move(bytes), !png, options_.modified);
    }
    return zip.Close();
  }

 private:
  static std::string Container() {
    XmlWriter xml(true, "");
    xml.Start("container")
        .Attribute("version", "1.0")
        .Attribute("xmlns", "urn:oasis:names:tc:opendocument:xmlns:container");
    xml.Start("rootfiles").Start("rootfile");
    xml.Attribute("full-path", "EPUB/package.opf").Attribute("media-type", "application/oebps-package+xml");
    return xml.Finish();
  }

  // An XHTML content document around what body writes.
  template <typename Body>
  static std::string Document(const std::string& title, Body body) {
    XmlWriter xml(true, "html");
    xml.Start("html").Attribute("xmlns", kXhtmlNs).Attribute("xmlns:epub", kEpubNs);
    xml.Attribute("lang", "en").Attribute("xml:lang", "en");
    xml.Start("head").Element("title", title);
    xml.Start("link").Attribute("rel", "stylesheet").Attribute("type", "text/css").Attribute("href", "book.css").End();
    xml.End().Start("body");
    body(xml);
    return xml.Finish();
  }

  static std::string PictureName(const BookTitle& title, uint32_t record) {
    return "images/" + title.id + "p" + std::to_string(record) + ".png";
  }

  void AddTitle(size_t t, std::vector<std::pair<std::string, std::string>>& files) {
    const BookTitle& title = book_.titles[t];
    if (!title.coverPng.empty()) {
      const std::string image = "images/" + title.id + "cover.png";
      files.emplace_back(image, std::string(title.coverPng.begin(), title.coverPng.end()));
      manifest_.push_back({title.id + "coverimage", image, "image/png", t == 0 ? "cover-image" : "", false});
      coverImage_ = t == 0 ? title.id + "coverimage" : coverImage_;
    }
    if (!title.coverPng.empty() || !title.introLines.empty() || !title.coverCaption.empty()) {
      const std::string name = title.id + "cover.xhtml";
      const std::optional<std::string> src =
          title.coverPng.empty() ? std::nullopt : std::optional("images/" + title.id + "cover.png");
      files.emplace_back(name, Document(title.name, [&](XmlWriter& xml) { WriteCover(xml, title, src); }));
      manifest_.push_back({title.id + "cover", name, kXhtmlType, "", true});
    }
    for (const auto& [record, png] : title.pictures) {
      files.emplace_back(PictureName(title, record), std::string(png.begin(), png.end()));
      manifest_.push_back({title.id + "p" + std::to_string(record), PictureName(title, record), "image/png", "", false});
    }
    for (const BookChapter& chapter : title.chapters) {
      files.emplace_back(chapter.id + ".xhtml", Document(chapter.heading, [&](XmlWriter& xml) {
                           WriteChapter(xml, t, chapter, 1, names_);
                         }));
      manifest_.push_back({chapter.id, chapter.id + ".xhtml", kXhtmlType, "", true});
    }
    for (const IndexListPage& list : title.lists) {
      files.emplace_back(list.id + ".xhtml", Document(list.name, [&](XmlWriter& xml) {
                           WriteIndexList(xml, list, 1, names_);
                         }));
      manifest_.push_back({list.id, list.id + ".xhtml", kXhtmlType, "", true});
    }
  }

  void NavItem(XmlWriter& xml, const BookTitle& title, const ContentsNode& node) {
    xml.Start("li");
    if (node.isSection) {
      xml.Element("span", node.name).Start("ol");
      for (const ContentsNode& child : node.children) NavItem(xml, title, child);
      xml.End();
    } else {
      xml.Start("a").Attribute("href", title.chapters[node.chapter].id + ".xhtml").Text(node.name).End();
    }
    xml.End();
  }

  void NavTitle(XmlWriter& xml, const BookTitle& title) {
    for (const ContentsNode& node : title.contents) NavItem(xml, title, node);
    for (const BookChapter& c : title.chapters) {
      if (c.hidden) xml.Start("li").Start("a").Attribute("href", c.id + ".xhtml").Text(c.name).End().End();
    }
    for (const IndexListPage& list : title.lists) {
      xml.Start("li").Start("a").Attribute("href", list.id + ".xhtml").Text(list.name).End().End();
    }
  }

  std::string Nav() {
    return Document("Contents", [&](XmlWriter& xml) {
      xml.Start("nav").Attribute("epub:type", "toc").Attribute("id", "toc");
      xml.Element("h1", "Contents").Start("ol");
      for (const BookTitle& title : book_.titles) {
        if (book_.titles.size() == 1) {
          NavTitle(xml, title);
          continue;
        }
        xml.Start("li").Element("span", title.name).Start("ol");
        NavTitle(xml, title);
        xml.End().End();
      }
      xml.End().End();
    });
  }

  std::string Package() {
    XmlWriter xml(true, "");
    xml.Start("package")
        .Attribute("xmlns", "http://www.idpf.org/2007/opf")
        .Attribute("version", "3.0")
        .Attribute("unique-identifier", "bookid")
        .Attribute("xml:lang", "en");
    xml.Start("metadata").Attribute("xmlns:dc", "http://purl.org/dc/elements/1.1/");
    xml.Start("dc:identifier").Attribute("id", "bookid").Text(EpubIdentifier(book_)).End();
    std::string name;
    for (const BookTitle& t : book_.titles) name += (name.empty() ? "" : " / ") + t.name;
    xml.Element("dc:title", name.empty() ? "Untitled" : name);
    xml.Element("dc:language", "en");
    xml.Start("meta").Attribute("property", "dcterms:modified").Text(Iso8601(options_.modified)).End();
    if (!coverImage_.empty()) xml.Start("meta").Attribute("name", "cover").Attribute("content", coverImage_).End();
    xml.End();
    xml.Start("manifest");
    for (const ManifestItem& item : manifest_) {
      xml.Start("item").Attribute("id", item.id).Attribute("href", item.href).Attribute("media-type", item.mediaType);
      if (!item.properties.empty()) xml.Attribute("properties", item.properties);
      xml.End();
    }
    xml.End().Start("spine");
    for (const ManifestItem& item : manifest_) {
      if (item.inSpine) xml.Start("itemref").Attribute("idref", item.id).End();
    }
    xml.End();
    return xml.Finish();
  }

  const Book& book_;
  const EpubOptions& options_;
  HtmlNames names_;
  std::vector<ManifestItem> manifest_;
  std::string coverImage_;
};

}  // namespace

std::string EpubIdentifier(const Book& book) {
  std::string ids;
  bool allIds = !book.titles.empty();
  for (const BookTitle& t : book.titles) {
    allIds = allIds && t.titleId != 0;
    ids += (ids.empty() ? "" : "+") + std::to_string(t.titleId);
  }
  if (allIds) return "urn:quorvel:title:" + ids;
  std::string names;
  for (const BookTitle& t : book.titles) names += (names.empty() ? "" : "+") + PercentEncoded(t.name);
  return "urn:quorvel:name:" + names;
}

void WriteEpub(platform::IFileSystem& fs, const Book& book, const std::string& path, const EpubOptions& options) {
  WriteOutputFile(fs, path, EpubBook(book, options).Archive());
}

}  // namespace quorvel::exporter
