// Messages that name a file once. The file layer's and the title's errors
// mostly begin with the path they concern ("PATH was not found.", "PATH:
// not a readable EPUB archive"); a message that names the file itself must
// not name it again.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::platform {

// text, led by "PATH: " unless it begins with path already.
inline std::string NamedOnce(std::string_view path, std::string_view text) {
  if (!path.empty() && text.substr(0, path.size()) == path) return std::string(text);
  return std::string(path) + ": " + std::string(text);
}

// text without the "PATH: " before it, for a message that names the file
// on its own.
inline std::string CauseWithoutPath(std::string_view text, std::string_view path) {
  if (!path.empty() && text.size() > path.size() + 2 && text.substr(0, path.size()) == path &&
      text.substr(path.size(), 2) == ": ")
    text.remove_prefix(path.size() + 2);
  return std::string(text);
}

}  // namespace quorvel::platform
