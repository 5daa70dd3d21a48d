// The device's title folder list (settings section TitlePaths: NumPaths
// and Path1 ... PathN) as the desktop manager reads and changes it.
//
// NumPaths comes from the device and is bounded here: a count larger than
// the number of values the section holds names values that are not there,
// so N is the smaller of the two (a damaged NumPaths of 2^32 - 1 costs no
// more than the values that exist), less the missing values at its end. Every change is one registry change
// (IRegistry::ChangeValues), so a crash never leaves the reader a list
// with a gap or a folder listed twice. Folders are UTF-8 here, 16-bit
// text in the registry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace quorvel {

// The longest folder the settings store reads back (127 characters).
inline constexpr size_t kMaxTitlePathChars = 127;

// One entry of the device folder drop-down: a folder and the number k of
// the value Path<k> it was read from.
struct TitlePathEntry {
  uint32_t value = 0;
  std::string folder;
};

// N: NumPaths (0 when missing), bounded as above, and lowered past the
// values missing at the end of the list.
uint32_t TitlePathCount(platform::IRegistry& registry);

// The values Path1 ... PathN that read as non-empty text, in order. A value
// that does not read (missing, longer than 127 characters) is left out; the
// entries after it keep their own value numbers.
std::vector<TitlePathEntry> ReadTitlePaths(platform::IRegistry& registry);

enum class AddPathResult { kAdded, kAlreadyListed, kTooLong, kNotStored };

// Appends folder as Path<N+1> with NumPaths N+1, unless one of Path1 ...
// PathN equals it without regard to case (kAlreadyListed) or it has more
// than 127 characters (kTooLong). kNotStored when the registry refused.
AddPathResult AddTitlePath(platform::IRegistry& registry, const std::string& folder);

// Removes value Path<k> (1 <= k <= N): the values after it move down one
// place, PathN goes and NumPaths becomes N - 1, all in one change. False,
// changing nothing, when k is out of range or the registry refused.
bool RemoveTitlePathValue(platform::IRegistry& registry, uint32_t k);

}  // namespace quorvel
