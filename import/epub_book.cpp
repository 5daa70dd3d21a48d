/*
 * Reads an EPUB into an ImportedBook: the package document first, then the content documents in
 * reading order, then the table of contents. The package step fills the manifest, the spine and
 * the paths the later steps depend on; the contents step needs the finished chapters and the cover
 * document found among them. Link targets from chapters, the nav document and the NCX all become
 * keys of the form "path" or "path#fragment", resolved against the document they stand in, so that
 * the three sources match. Text for the book goes through one shared converter, so its counts
 * cover the whole import.
 */
#include "import/epub_book.h"

#include <libxml/tree.h>

#include <map>
#include <set>

#include "import/device_text.h"
#include "import/html_converter.h"
#include "import/import_error.h"
#include "import/picture_store.h"
#include "import/xml_document.h"

namespace quorvel::importer {
namespace {

constexpr uint64_t kMaxMetaBytes = 8u << 20;  // container, package, nav, NCX, encryption

struct ManifestItem {
  std::string path;  // archive name
  std::string mediaType;
  std::string properties;
};

std::vector<xmlNode*> Children(xmlNode* node, std::string_view name) {
  std::vector<xmlNode*> out;
  for (xmlNode* c = node ? node->children : nullptr; c; c = c->next) {
    if (IsElement(c, name)) out.push_back(c);
  }
  return out;
}

// Fonts obfuscated by the two known algorithms are no DRM.
void RefuseEncrypted(const EpubArchive& archive) {
  const std::optional<std::string> bytes = archive.Read("META-INF/encryption.xml", kMaxMetaBytes);
  if (!bytes) return;
  XmlDoc doc = ParseXml(*bytes);
  if (!doc) return;
  // The search gives the first entry and the rest are reached as its siblings. A single entry with
  // another algorithm refuses the whole book.
  for (xmlNode* data = FindElement(Root(doc), "encrypteddata"); data; data = data->next) {
    if (!IsElement(data, "encrypteddata")) continue;
    const std::string algorithm = Attribute(FindElement(data, "encryptionmethod"), "algorithm");
    if (algorithm != "http://www.idpf.org/2008/embedding" && algorithm != "http://ns.adobe.com/pdf/enc#RC") {
      throw ImportError("the book is encrypted (DRM): its content cannot be read, so it cannot be imported");
    }
  }
}

uint32_t IdFromIdentifier(const std::string& identifier) {
  const std::string prefix = "urn:quorvel:title:";
  if (identifier.rfind(prefix, 0) == 0) {
    const std::string digits = identifier.substr(prefix.size());
    // Ten digits are the length of the largest 32-bit value and keep stoull from overflowing.
    // "urn:quorvel:title:42" gives 42, while 4294967296 also has ten digits but is one too large
    // and falls through to the hash.
    if (!digits.empty() && digits.size() <= 10 && digits.find_first_not_of("0123456789") == std::string::npos) {
      const unsigned long long n = std::stoull(digits);
      if (n <= 0xFFFFFFFFull) return static_cast<uint32_t>(n);
    }
  }
  if (identifier.empty()) return 0;
  uint32_t h = 2166136261u;  // FNV-1a: the same book gets the same ID
  for (unsigned char c : identifier) h = (h ^ c) * 16777619u;
  // An empty identifier gives 0, so a hash that happens to be 0 is moved to 1 to stay distinct
  // from it.
  return h == 0 ? 1 : h;
}

// The archive name of the package document container.xml names.
std::string PackagePath(const EpubArchive& archive) {
  const std::optional<std::string> container = archive.Read("META-INF/container.xml", kMaxMetaBytes);
  if (!container) throw ImportError("not an EPUB: META-INF/container.xml is missing");
  XmlDoc doc = ParseXml(*container);
  xmlNode* rootfile = doc ? FindElement(Root(doc), "rootfile") : nullptr;
  const std::optional<std::string> path = NormalArchiveName(Attribute(rootfile, "full-path"));
  if (!path || !archive.Has(*path)) throw ImportError("not an EPUB: container.xml names no package document in the archive");
  return *path;
}

// The package document's root element; throws when there is none.
xmlNode* PackageElement(const XmlDoc& doc, const std::string& opfPath) {
  xmlNode* package = Root(doc);
  if (!package || !IsElement(package, "package")) throw ImportError(opfPath + ": not a package document");
  return package;
}

XmlDoc ReadPackage(const EpubArchive& archive, const std::string& opfPath) {
  const std::optional<std::string> bytes = archive.Read(opfPath, kMaxMetaBytes);
  // PackagePath has already checked that the entry exists, so an empty result can only mean that
  // it exceeds the limit.
  if (!bytes) throw ImportError(opfPath + ": the package document is too large");
  return ParseXml(*bytes);
}

// The first title of the package's metadata that is not empty (UTF-8,
// whitespace collapsed).
std::string PackageTitle(xmlNode* package) {
  xmlNode* metadata = FindElement(package, "metadata");
  for (xmlNode* m = metadata ? metadata->children : nullptr; m; m = m->next) {
    if (LocalName(m) != "title") continue;
    if (std::string title = CollapsedText(m); !title.empty()) return title;
  }
  return std::string();
}

class EpubReader {
 public:
  // pictures_ is built from book_, and members are initialised in the order of their declaration,
  // so book_ must stay declared above it.
  EpubReader(const EpubArchive& archive, const ImportOptions& options)
      : archive_(archive), options_(options), pictures_(book_, options.maxPictureBytes, options.maxPicturePixels) {}

  ImportedBook Read() {
    // Comes first so that a protected book fails with that message and not with a parse error over
    // unreadable content.
    RefuseEncrypted(archive_);
    Package(PackagePath(archive_));
    Chapters();
    Contents();
    // Contents converts entry names too, so the counts are final only after it.
    book_.counts.nearestCharacters = text_.NearestCount();
    book_.counts.unknownCharacters = text_.UnknownCount();
    // The book is moved out, so a reader serves one call.
    return std::move(book_);
  }

 private:
  void Package(const std::string& opfPath) {
    XmlDoc doc = ReadPackage(archive_, opfPath);
    xmlNode* package = PackageElement(doc, opfPath);
    xmlNode* metadata = FindElement(package, "metadata");
    std::string coverId;
    std::string identifier;
    const std::string uniqueId = Attribute(package, "unique-identifier");
    book_.name = text_.Convert(PackageTitle(package));
    for (xmlNode* m = metadata ? metadata->children : nullptr; m; m = m->next) {
      const std::string name = LocalName(m);
      // The first identifier stands in until the one that unique-identifier names turns up and
      // replaces it.
      if (name == "identifier" && (identifier.empty() || Attribute(m, "id") == uniqueId)) identifier = CollapsedText(m);
      if (name == "meta" && Attribute(m, "name") == "cover") coverId = Attribute(m, "content");
    }
    book_.titleId = IdFromIdentifier(identifier);
    for (xmlNode* item : Children(FindElement(package, "manifest"), "item")) {
      // An href is relative to the package document: "text/a.xhtml" in "OEBPS/content.opf" gives
      // "OEBPS/text/a.xhtml". An item that leads out of the archive is left out, so a spine
      // reference to it counts as missing.
      const std::optional<std::string> path = ResolveArchivePath(opfPath, Attribute(item, "href"));
      if (!path) continue;
      manifest_[Attribute(item, "id")] = {*path, Attribute(item, "media-type"), Attribute(item, "properties")};
      // The manifest is read after the metadata, so a cover-image property overrides a cover named
      // by a meta element.
      if (HasWord(Attribute(item, "properties"), "cover-image")) coverId = Attribute(item, "id");
      if (HasWord(Attribute(item, "properties"), "nav")) navPath_ = *path;
    }
    xmlNode* spine = FindElement(package, "spine");
    if (const auto ncx = manifest_.find(Attribute(spine, "toc")); ncx != manifest_.end()) ncxPath_ = ncx->second.path;
    std::set<std::string> seen;
    for (xmlNode* ref : Children(spine, "itemref")) {
      const auto at = manifest_.find(Attribute(ref, "idref"));
      if (at == manifest_.end() || !archive_.Has(at->second.path)) {
        ++book_.counts.spineMissing;
        continue;
      }
      const std::string& type = at->second.mediaType;
      if (type != "application/xhtml+xml" && type != "text/html" && type != "application/xml" && !type.empty()) {
        ++book_.counts.spineMissing;
        continue;
      }
      // Repeats are judged by path, not by ID: two manifest items for one file would otherwise
      // import it twice.
      if (!seen.insert(at->second.path).second) {
        ++book_.counts.spineRepeated;
        continue;
      }
      spine_.push_back(at->second.path);
    }
    if (spine_.empty()) throw ImportError("the book's spine names no content document");
    if (const auto cover = manifest_.find(coverId); cover != manifest_.end()) {
      // The path stays set even when the picture is too large or unusable, since CoverPage needs
      // it to recognise the page.
      coverPath_ = cover->second.path;
      if (const std::optional<uint64_t> size = archive_.Size(coverPath_); size && *size <= options_.maxPictureBytes) {
        if (std::optional<std::string> png = archive_.Read(coverPath_, options_.maxPictureBytes);
            png && pictures_.IsUsablePng(*png)) {
          book_.coverImage.assign(png->begin(), png->end());
        }
      }
    }
  }

  HtmlContext Context(const std::string& doc) {
    // The pointers and the picture function refer to this reader's members, so a context must not
    // outlive the reader.
    HtmlContext ctx;
    ctx.text = &text_;
    ctx.counts = &book_.counts;
    ctx.keys = &book_.keys;
    ctx.link = [doc](const std::string& href) -> std::optional<LinkDestination> {
      std::string lower;
      for (char c : href.substr(0, 8)) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 || lower.rfind("ftp://", 0) == 0 ||
          lower.rfind("mailto:", 0) == 0) {
        return LinkDestination{true, href};
      }
      const std::optional<std::string> path = ResolveArchivePath(doc, href);
      if (!path) return std::nullopt;
      const size_t hash = href.find('#');
      // In "OEBPS/a.xhtml" the href "b.xhtml#s3" becomes the key "OEBPS/b.xhtml#s3", and "#s3"
      // becomes "OEBPS/a.xhtml#s3".
      return LinkDestination{false, hash == std::string::npos ? *path : *path + "#" + href.substr(hash + 1)};
    };
    ctx.picture = [this, doc](const std::string& src) -> std::optional<uint16_t> {
      const std::optional<std::string> path = ResolveArchivePath(doc, src);
      if (!path) {
        // A picture on the web or in a data URI has a scheme, does not resolve and so counts as
        // missing.
        ++book_.counts.picturesMissing;
        return std::nullopt;
      }
      return pictures_.Record(
          *path, [&] { return archive_.Size(*path); }, [&] { return archive_.Read(*path, options_.maxPictureBytes); });
    };
    return ctx;
  }

  // A cover page: the export's section of class cover, or a page that
  // shows the cover image and no text.
  bool CoverPage(xmlNode* root, const std::string& doc) {
    xmlNode* body = FindElement(root, "body");
    if (!body) return false;
    // Runs at most once: only the first section found is tested, and the break leads on to the
    // test by picture below.
    for (xmlNode* s = FindElement(body, "section"); s; s = nullptr) {
      if (!HasWord(Attribute(s, "class"), "cover")) break;
      std::string lines;
      for (xmlNode* p : Children(s, "p")) {
        if (HasWord(Attribute(p, "class"), "caption")) book_.coverCaption = text_.Convert(CollapsedText(p));
        if (!HasWord(Attribute(p, "class"), "intro")) continue;
        std::string line;
        for (xmlNode* c = p->children; c; c = c->next) {
          if (IsElement(c, "br")) {
            // Each line is converted by itself and the newline added afterwards, because Convert
            // would turn a newline in its input into a space.
            lines += text_.Convert(line) + "\n";
            line.clear();
          } else if (c->type == XML_TEXT_NODE && c->content) {
            line += reinterpret_cast<const char*>(c->content);
          }
        }
        lines += text_.Convert(line);
      }
      book_.coverText = lines;
      return true;
    }
    if (coverPath_.empty() || !CollapsedText(body).empty()) return false;
    xmlNode* img = FindElement(body, "img");
    xmlNode* image = FindElement(body, "image");
    const std::string src = img ? Attribute(img, "src") : image ? Attribute(image, "href") : "";
    return !src.empty() && ResolveArchivePath(doc, src) == coverPath_;
  }

  void Chapters() {
    for (const std::string& doc : spine_) {
      // Read would give nothing for a document over the limit, without an error, so the size is
      // checked first to fail with a message and not lose a chapter.
      const std::optional<uint64_t> size = archive_.Size(doc);
      if (size && *size > options_.maxDocumentBytes) {
        throw ImportError(doc + ": a content document larger than " + std::to_string(options_.maxDocumentBytes >> 20) +
                          " MB");
      }
      const std::optional<std::string> bytes = archive_.Read(doc, options_.maxDocumentBytes);
      if (!bytes) continue;
      XmlDoc parsed = ParseContent(*bytes);
      if (!parsed) {
        ++book_.counts.spineMissing;
        continue;
      }
      // Only a document before the first chapter can be the cover. It makes no chapter, and its
      // name is kept so that Contents can drop the entry leading to it.
      if (book_.chapters.empty() && CoverPage(Root(parsed), doc)) {
        coverDoc_ = doc;
        continue;
      }
      HtmlContext ctx = Context(doc);
      ConvertDocument(Root(parsed), doc, ctx, book_.chapters);
    }
  }

  void NavList(xmlNode* ol, const std::string& doc, std::vector<ImportedEntry>& out, int depth) {
    // Bounds the recursion, which follows the nesting in the file: lists more than 64 levels below
    // the top are left out, while the entries above them stay.
    if (depth > 64) return;
    for (xmlNode* li : Children(ol, "li")) {
      ImportedEntry e;
      for (xmlNode* c = li->children; c; c = c->next) {
        const std::string name = LocalName(c);
        // The first link or span with text names the entry; a span gives a name but no key. An
        // element without text leaves the name open for the next one.
        if ((name == "a" || name == "span") && e.name.empty()) {
          e.name = text_.Convert(CollapsedText(c));
          if (name == "a") {
            const std::string href = Attribute(c, "href");
            if (const std::optional<std::string> path = ResolveArchivePath(doc, href)) {
              const size_t hash = href.find('#');
              e.key = hash == std::string::npos ? *path : *path + "#" + href.substr(hash + 1);
            }
          }
        } else if (name == "ol" || name == "ul") {
          NavList(c, doc, e.children, depth + 1);
        }
      }
      out.push_back(std::move(e));
    }
  }

  void NcxPoints(xmlNode* parent, std::vector<ImportedEntry>& out, int depth) {
    if (depth > 64) return;
    for (xmlNode* point : Children(parent, "navpoint")) {
      ImportedEntry e;
      e.name = text_.Convert(CollapsedText(FindElement(FindElement(point, "navlabel"), "text")));
      const std::string src = Attribute(FindElement(point, "content"), "src");
      // src is relative to the NCX itself, which may lie in another folder than the package
      // document.
      if (const std::optional<std::string> path = ResolveArchivePath(ncxPath_, src)) {
        const size_t hash = src.find('#');
        e.key = hash == std::string::npos ? *path : *path + "#" + src.substr(hash + 1);
      }
      NcxPoints(point, e.children, depth + 1);
      out.push_back(std::move(e));
    }
  }

  void Contents() {
    if (!navPath_.empty()) {
      if (const std::optional<std::string> bytes = archive_.Read(navPath_, kMaxMetaBytes)) {
        XmlDoc doc = ParseContent(*bytes);
        xmlNode* toc = nullptr;
        for (xmlNode* nav = FindElement(Root(doc), "nav"); nav && !toc; nav = nav->next) {
          if (IsElement(nav, "nav") && HasWord(Attribute(nav, "type"), "toc")) toc = nav;
        }
        // When neither the first nav nor a sibling after it has the type toc, the first nav serves
        // as the contents.
        if (!toc) toc = FindElement(Root(doc), "nav");
        if (toc) NavList(FindElement(toc, "ol"), navPath_, book_.contents, 0);
      }
    }
    // The NCX is the fallback both for a book without a nav document and for a nav that yields no
    // entries.
    if (book_.contents.empty() && !ncxPath_.empty()) {
      if (const std::optional<std::string> bytes = archive_.Read(ncxPath_, kMaxMetaBytes)) {
        XmlDoc doc = ParseXml(*bytes);
        NcxPoints(FindElement(Root(doc), "navmap"), book_.contents, 0);
      }
    }
    // Entries that lead to the cover page are no chapters.
    std::vector<ImportedEntry> kept;
    for (ImportedEntry& e : book_.contents) {
      // An entry with children stays even when it leads to the cover, since dropping it would lose
      // the entries below it. Only the top level is filtered.
      if (!coverDoc_.empty() && e.key.substr(0, e.key.find('#')) == coverDoc_ && e.children.empty()) continue;
      kept.push_back(std::move(e));
    }
    book_.contents = std::move(kept);
    // Comes after the filter, so that a dropped cover entry does not mark its target as linked.
    Mark(book_.contents);
    std::map<std::string, size_t> first;
    // Walks backwards so that the lowest index is written last: a document that became chapters 3,
    // 4 and 5 maps to 3. With no chapters the loop ends at once.
    for (size_t c = book_.chapters.size(); c-- > 0;) first[book_.chapters[c].doc] = c;
    NameChapters(book_.contents, first);
  }

  // A chapter's name is that of the first entry that leads to its document.
  void NameChapters(const std::vector<ImportedEntry>& entries, const std::map<std::string, size_t>& first) {
    for (const ImportedEntry& e : entries) {
      const auto at = first.find(e.key.substr(0, e.key.find('#')));
      // An entry is tried before its children, so the outer name wins over those nested in it. A
      // name already set is kept, and an entry without a name leaves the chapter open for a later
      // one.
      if (at != first.end() && book_.chapters[at->second].name.empty()) book_.chapters[at->second].name = e.name;
      NameChapters(e.children, first);
    }
  }

  // Entries lead somewhere: their targets are written.
  void Mark(const std::vector<ImportedEntry>& entries) {
    for (const ImportedEntry& e : entries) {
      if (!e.key.empty()) book_.keys.MarkLinked(book_.keys.Intern(e.key));
      Mark(e.children);
    }
  }

  const EpubArchive& archive_;
  const ImportOptions& options_;
  ImportedBook book_;
  DeviceText text_;
  PictureStore pictures_;
  std::map<std::string, ManifestItem> manifest_;
  std::vector<std::string> spine_;
  std::string navPath_, ncxPath_, coverPath_, coverDoc_;
};

}  // namespace

ImportedBook ReadEpub(const EpubArchive& archive, const ImportOptions& options) {
  return EpubReader(archive, options).Read();
}

std::string ReadEpubTitle(const EpubArchive& archive) {
  // Needs only the container and the package document. The title stays UTF-8, unlike the name in
  // ImportedBook, which is converted to the code page.
  const std::string opfPath = PackagePath(archive);
  XmlDoc doc = ReadPackage(archive, opfPath);
  return PackageTitle(PackageElement(doc, opfPath));
}

}  // namespace quorvel::importer
