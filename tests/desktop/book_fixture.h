// Small books of other kinds for the desktop tests: an EPUB made with the
// importer's test helpers (one chapter, optionally a picture) and one that
// says it is encrypted.
#pragma once

#include <string>

#include "maker/png_writer.h"
#include "tests/import/epub_fixture.h"

namespace quorvel::testing {

inline std::string SmallEpub(const std::string& title, const std::string& text, bool picture = false) {
  using importer::testing::Container;
  using importer::testing::Package;
  using importer::testing::Xhtml;
  const maker::Bytes png = maker::WriteRgbPng(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
  importer::testing::Entries entries = {
      {"mimetype", "application/epub+zip"},
      {"META-INF/container.xml", Container()},
      {"OEBPS/content.opf", Package({{"one", "one.xhtml", "application/xhtml+xml"}, {"png", "a.png", "image/png"}},
                                    {"one"}, title)},
      {"OEBPS/one.xhtml", Xhtml("<h1>Start</h1><p>" + text + "</p>" + (picture ? "<p><img src=\"a.png\"/></p>" : ""))},
  };
  if (picture) entries.emplace_back("OEBPS/a.png", std::string(png.begin(), png.end()));
  return importer::testing::ZipBytes(entries);
}

// An EPUB whose content is encrypted (not only obfuscated fonts).
inline std::string EncryptedEpub(const std::string& title) {
  importer::testing::Entries entries = {
      {"mimetype", "application/epub+zip"},
      {"META-INF/container.xml", importer::testing::Container()},
      {"META-INF/encryption.xml",
       "<?xml version=\"1.0\"?><encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
       "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData><enc:EncryptionMethod "
       "Algorithm=\"http://www.w3.org/2001/04/xmlenc#aes128-cbc\"/><enc:CipherData><enc:CipherReference "
       "URI=\"OEBPS/one.xhtml\"/></enc:CipherData></enc:EncryptedData></encryption>"},
      {"OEBPS/content.opf",
       importer::testing::Package({{"one", "one.xhtml", "application/xhtml+xml"}}, {"one"}, title)},
      {"OEBPS/one.xhtml", "\x01\x02 encrypted bytes"},
  };
  return importer::testing::ZipBytes(entries);
}

}  // namespace quorvel::testing
