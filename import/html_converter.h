// One XHTML/HTML content document made chapters of paragraphs: block
// elements start paragraphs; b/strong, i/em, u and the export's classes
// style runs; headings become bold centred paragraphs; blockquote, dd and
// list items indent (list items hanging, with a bullet or a number); hr a
// rule; br a line break; text-align and margin-left from the style
// attribute or a simple class; <a href> a link, any id a target; <img> a
// picture anchor. Scripts, styles and the head are left out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/device_text.h"
#include "import/imported_book.h"

struct _xmlNode;

namespace quorvel::importer {

struct LinkDestination {
  bool web = false;
  std::string key;  // web: the address; else "DOC" or "DOC#ID"
};

struct HtmlContext {
  DeviceText* text = nullptr;
  ImportCounts* counts = nullptr;
  KeyTable* keys = nullptr;  // the book's; links mark the keys they lead to
  // Where an href of the document leads; nullopt: nowhere the title can go.
  std::function<std::optional<LinkDestination>(const std::string& href)> link;
  // The picture record of an image src, adding it when new; nullopt when
  // it cannot be kept (the callback counts why).
  std::function<std::optional<uint16_t>(const std::string& src)> picture;
  // Headings of this level or above (1-6) start a new chapter; 0: never.
  int splitLevel = 0;
};

// Appends the chapters of the document under root (its <html>) to out; the
// first of them takes the document key doc, later ones (splitLevel) too.
void ConvertDocument(_xmlNode* root, const std::string& doc, HtmlContext& context,
                     std::vector<ImportedChapter>& out);

}  // namespace quorvel::importer
