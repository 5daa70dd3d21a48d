// The names of a title's companion files, from the title's path.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::platform {

// The title's picture file: the path with every "." replaced by "I."
// ("\My Documents\Atlas.pdb" gives "\My Documents\AtlasI.pdb").
std::string PictureFilePath(std::string_view titlePath);

}  // namespace quorvel::platform
