/*
 * Builds the picture file's path in one pass; without a dot it comes back unchanged.
 */
#include "platform/companion_files.h"

namespace quorvel::platform {

std::string PictureFilePath(std::string_view titlePath) {
  std::string path;
  path.reserve(titlePath.size() + 2);
  for (char c : titlePath) {
    if (c == '.') path += 'I';
    path += c;
  }
  return path;
}

}  // namespace quorvel::platform
