#include "library/outside_title_file.h"

namespace quorvel {

std::string OutsideTitleFileProblem(platform::IFileSystem& fs, const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  if (trimmed == "/") return path + kFolderNotTitleText;
  const size_t slash = trimmed.find_last_of('/');
  const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  try {
    if (name.empty() || !fs.Exists(trimmed)) return platform::FileErrorText(platform::FileErrorCause::kFileNotFound, path);
    // The folder's listing tells a folder from a file; names are matched
    // as given, since the host's names keep their case.
    for (const platform::FindData& entry : fs.FindFiles(trimmed)) {
      if (entry.name == name && entry.isDirectory) return path + kFolderNotTitleText;
    }
  } catch (const platform::FileError& e) {
    return e.what();
  }
  return std::string();
}

}  // namespace quorvel
