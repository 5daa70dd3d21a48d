/*
 * Builds the full sentence for a malformed title and throws it, even without a path.
 */
#include "titles/title_error.h"

namespace quorvel {

void ThrowBadTitle(const std::string& path, const std::string& why) {
  const std::string name = path.empty() ? std::string("an unnamed file") : path;
  throw TitleFormatError(name + " is not a valid title: " + why + ".");
}

}  // namespace quorvel
