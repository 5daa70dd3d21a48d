// The entries a folder listing finds, in the device's name order: by name
// without regard to case (platform/device_path_match.h), then by bytes.
// Each name is folded once, when it is matched against the listing's
// pattern, and that folding is its sort key, so sorting folds nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace quorvel::platform {

class FolderListing {
 public:
  // pattern: the bare name pattern of the listing ("*.pdb").
  explicit FolderListing(std::string_view pattern);

  // name folded (FoldName) when it matches the pattern, else nothing.
  std::optional<std::u16string> Match(std::string_view name) const;
  // Adds an entry, with its name as Match folded it.
  void Add(std::u16string folded, FindData entry);
  // The entries added, in order; the listing is left empty.
  std::vector<FindData> TakeSorted();

 private:
  std::u16string pattern_;
  std::vector<std::u16string> keys_;
  std::vector<FindData> entries_;
};

}  // namespace quorvel::platform
