// Writing XML and XHTML documents into memory, on libxml2's text writer,
// which escapes text and attribute values.
//
// The documents are meant to be read both as XML (EPUB) and as HTML (the
// one-file export): elements other than HTML's void elements are always
// written with an end tag, never as <x/>. Text must be clean UTF-8
// (export/chapter_blocks.h CleanText); names are the caller's own.
//
// Throws ExportError when libxml2 fails (out of memory).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlBuffer;
struct _xmlTextWriter;

namespace quorvel::exporter {

class XmlWriter {
 public:
  // xmlDeclaration: start with <?xml version="1.0" encoding="UTF-8"?>.
  // doctype (for example "html"): a <!DOCTYPE ...> line after it; empty: none.
  XmlWriter(bool xmlDeclaration, std::string_view doctype);
  ~XmlWriter();
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;

  XmlWriter& Start(std::string_view name);
  XmlWriter& Attribute(std::string_view name, std::string_view value);
  XmlWriter& Text(std::string_view text);
  // Ends the innermost open element.
  XmlWriter& End();
  // An element holding only text (or nothing).
  XmlWriter& Element(std::string_view name, std::string_view text);

  // Gives sink what is written so far and forgets it, once that is at
  // least `least` bytes: a long document goes out in pieces, the rest of
  // it (what Finish returns) following the pieces.
  void Pass(const std::function<void(const char* data, size_t n)>& sink, size_t least = 0);

  // Ends what is open and returns the document (what Pass has not given).
  std::string Finish();

 private:
  void Check(int result, const char* what);

  _xmlBuffer* buffer_ = nullptr;
  _xmlTextWriter* writer_ = nullptr;
  std::vector<std::string> open_;
  bool declared_ = false;
};

}  // namespace quorvel::exporter
