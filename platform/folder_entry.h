// What one entry of a folder held open as a descriptor is, for a listing:
// taken from the type the folder's listing gave with the name (readdir's
// d_type) when that says enough, else from examining the entry (fstatat,
// a link not followed). File systems that give no types (DT_UNKNOWN) are
// examined entry by entry; the answer is the same.
#pragma once

#include <cstdint>

namespace quorvel::platform {

struct FolderEntry {
  enum class Kind {
    kGone,    // vanished since the listing, or cannot be examined
    kFile,    // a plain file
    kFolder,
    kLink,    // the link itself: whoever lists decides where it leads
    kOther,   // a pipe, socket or device
  };
  Kind kind = Kind::kGone;
  uint64_t size = 0;  // of a file or other entry, when asked for; else 0
};

// The entry name of the folder open as dirFd; listedType is the d_type
// that came with it. With wantSize the size of a file (or other entry) is
// looked up, which needs the entry examined whatever its type.
FolderEntry LookAtEntry(int dirFd, const char* name, unsigned char listedType, bool wantSize);

// What the link name of the folder open as dirFd reaches, with its size:
// kFolder or kFile (anything else but a folder lists as a file), kGone
// when it dangles.
FolderEntry FollowEntry(int dirFd, const char* name);

}  // namespace quorvel::platform
