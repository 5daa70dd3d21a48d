// The name a received title is stored under: the sender's path reduced to
// a plain file name inside the chosen title folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::exchange {

// A stored name is at most this many UTF-8 bytes (room is left for the
// suffixes of the temporary files beside it).
inline constexpr size_t kMaxReceivedNameBytes = 240;

// The characters after the last backslash, or the whole path when it has
// none.
std::u16string FileNameOf(std::u16string_view path);

// FileNameOf(path) as UTF-8, or nullopt when it cannot be a file name in
// the folder: empty, "." or "..", longer than kMaxReceivedNameBytes, or
// holding '/', ':', a control character, one of < > " | ? *, or a broken
// UTF-16 surrogate pair.
std::optional<std::string> ReceivedFileName(std::u16string_view path);

// folder + "\" + name, with the folder's trailing backslashes dropped.
std::string PathInFolder(std::string folder, const std::string& name);

}  // namespace quorvel::exchange
