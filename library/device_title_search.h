// The search of the whole device for folders that hold titles, behind the
// Open Title dialog's "update library" button.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"

namespace quorvel {

// Paths longer than this are not searched further (the device's own
// limit on a path).
inline constexpr size_t kMaxSearchPath = 260;

// Walks folder and every folder below it ("\" is the root). Each folder
// that holds an entry whose name ends exactly (with case) in ".pdb" and is
// not yet in folders (compared exactly) is appended to folders, count is
// raised by one and Path<count> and NumPaths = count are written to the
// settings store at once. Folders are named without a trailing backslash,
// the root as "\". A folder reached a second time (through a link, under
// another name) is not searched again. A folder that cannot be listed is
// skipped; nothing is reported.
void SearchDeviceForTitles(platform::IFileSystem& fs, platform::IRegistry& registry,
                           std::vector<std::u16string>& folders, uint32_t& count, const std::u16string& folder);

}  // namespace quorvel
