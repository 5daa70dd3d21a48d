// Text on its way into a title: a source file's bytes made UTF-8 (by their
// byte order mark, else as UTF-8 when they are valid, else as Windows-1252),
// and UTF-8 made the device code page, with the characters the code page
// lacks replaced by their nearest equivalent (dashes, spaces, ligatures,
// accented letters) or '?', both counted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::importer {

// The text of a file in an unknown encoding as UTF-8: a UTF-8 or UTF-16
// (either byte order) byte order mark decides, then valid UTF-8 is taken
// as it is, and anything else is read as Windows-1252.
std::string TextFileToUtf8(std::string_view bytes);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

class DeviceText {
 public:
  // UTF-8 text as code page bytes. Control characters (below U+0020) become
  // a space (tab, line ends) or are dropped; malformed UTF-8 counts as
  // unknown.
  std::string Convert(std::string_view utf8);

  size_t NearestCount() const { return nearest_; }  // replaced by an equivalent or dropped (zero width)
  size_t UnknownCount() const { return unknown_; }  // became '?'

 private:
  size_t nearest_ = 0;
  size_t unknown_ = 0;
};

}  // namespace quorvel::importer
