// Whole files for the commands that read a source text and write a title,
// a picture or notes. Both throw platform::FileError when the file cannot be
// read or written.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/files.h"

namespace quorvel::qtitle {

// The file's bytes, one character per byte.
std::string ReadTextFile(platform::IFileSystem& fs, const std::string& path);

// Replaces the file with exactly these bytes (platform::ReplaceFile): on any
// failure what was at path stays whole and nothing is left beside it. The
// temporary files a killed run left for path go first.
void WriteWholeFile(platform::IFileSystem& fs, const std::string& path, const std::vector<uint8_t>& bytes);

// One file of a set that goes in together.
struct WholeFile {
  std::string path;
  const std::vector<uint8_t>* bytes;
};

// Replaces the files together: every one is written and synced beside its
// target before the first is moved into place, in the order given (a
// title's companions before the title). On a failure while writing, every
// target stays as it was and nothing is left beside them.
void WriteWholeFiles(platform::IFileSystem& fs, const std::vector<WholeFile>& files);

// Refuses an output that is one of the inputs (by another path, a link or
// a hard link too), which writing it would destroy: writes "qtitle
// COMMAND: OUT is the input IN; name another output file" to err and
// returns false. True when output is none of them.
bool OutputIsNoInput(const std::string& output, const std::vector<std::string>& inputs, const std::string& command,
                     std::ostream& err);

}  // namespace quorvel::qtitle
