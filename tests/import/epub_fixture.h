// Small EPUBs written in a test: named entries in order, through libzip.
#pragma once

#include <zip.h>

#include <string>
#include <utility>
#include <vector>

namespace quorvel::importer::testing {

using Entries = std::vector<std::pair<std::string, std::string>>;

inline std::string ZipBytes(const Entries& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* z = zip_open_from_source(buffer, ZIP_CREATE | ZIP_TRUNCATE, &error);
  zip_source_keep(buffer);
  for (const auto& [name, bytes] : entries) {
    zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  }
  zip_close(z);
  zip_source_open(buffer);
  zip_source_seek(buffer, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(buffer);
  zip_source_seek(buffer, 0, SEEK_SET);
  std::string out(static_cast<size_t>(size), '\0');
  zip_source_read(buffer, out.data(), out.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  return out;
}

inline std::string Container(const std::string& opf = "OEBPS/content.opf") {
  return "<?xml version=\"1.0\"?><container version=\"1.0\" "
         "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles><rootfile full-path=\"" +
         opf + "\" media-type=\"application/oebps-package+xml\"/></rootfiles></container>";
}

// A package listing items (id, href, media type, properties) and a spine of ids.
inline std::string Package(const std::vector<std::vector<std::string>>& items, const std::vector<std::string>& spine,
                           const std::string& title = "Test Book") {
  std::string s = "<?xml version=\"1.0\"?><package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
                  "unique-identifier=\"id\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                  "<dc:identifier id=\"id\">urn:quorvel:title:77</dc:identifier><dc:title>" +
                  title + "</dc:title></metadata><manifest>";
  for (const auto& i : items) {
    s += "<item id=\"" + i[0] + "\" href=\"" + i[1] + "\" media-type=\"" + i[2] + "\"" +
         (i.size() > 3 ? " properties=\"" + i[3] + "\"" : "") + "/>";
  }
  s += "</manifest><spine>";
  for (const auto& id : spine) s += "<itemref idref=\"" + id + "\"/>";
  return s + "</spine></package>";
}

inline std::string Xhtml(const std::string& body, const std::string& title = "T") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" +
         title + "</title></head><body>" + body + "</body></html>";
}

}  // namespace quorvel::importer::testing
