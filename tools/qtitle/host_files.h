// Whole files for the commands that read a source text and write a title,
// a picture or notes. Both throw platform::FileError when the file cannot be
// read or written.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/files.h"

namespace quorvel::qtitle {

// The file's bytes, one character per byte.
std::string ReadTextFile(platform::IFileSystem& fs, const std::string& path);

// Replaces the file with exactly these bytes (platform::ReplaceFile): on any
// failure what was at path stays whole and nothing is left beside it. The
// temporary files a killed run left for path go first.
void WriteWholeFile(platform::IFileSystem& fs, const std::string& path, const std::vector<uint8_t>& bytes);

// Replaces the files together (platform::ReplaceFiles), the temporary
// files a killed run left for them going first.
void WriteWholeFiles(platform::IFileSystem& fs, const std::vector<platform::FileBytes>& files);

// Refuses an output that is one of the inputs (by another path, a link or
// a hard link too), which writing it would destroy: writes "qtitle
// COMMAND: OUT is the input IN; name another output file" to err and
// returns false. True when output is none of them.
bool OutputIsNoInput(const std::string& output, const std::vector<std::string>& inputs, const std::string& command,
                     std::ostream& err);

}  // namespace quorvel::qtitle
