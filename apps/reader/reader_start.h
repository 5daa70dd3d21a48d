// The reader's start: its command line, and the run from the single-copy
// check to the end of the message loop.
#pragma once

#include <string>

namespace quorvel {

inline constexpr const char* kReaderUsage =
    "usage: QuorvelReader [--device DIR] [TITLE-FILE]\n"
    "  --device DIR  the device folder (default: $QUORVEL_DEVICE, else ~/.local/share/quorvel/device)\n"
    "  TITLE-FILE    a title file to open: a path (with a '/', or an existing file) is read where it is;\n"
    "                a bare name is looked for in the title folders; with a reader already running\n"
    "                on the device, that one opens the path and this start ends\n";

struct ReaderArguments {
  std::string device;     // empty: the default device folder
  std::string titleFile;  // a bare file name to look for in the title folders; may be empty
  std::string titlePath;  // a title file named by its host path, made absolute; may be empty
};

// Reads "--device DIR", "--device=DIR" and at most one title file. An
// argument that holds a '/' or names an existing entry of the current
// folder is a host path: titlePath is it made absolute. Any other
// argument ("Atlas.pdb", "\My Documents\Atlas.pdb") gives only titleFile,
// what follows its last backslash. False, with error set, for anything
// else.
bool ParseReaderArguments(int argc, char** argv, ReaderArguments& args, std::string& error);

// Runs the reader on its device folder: the single-copy check, the frame
// window, the open flow, then the message loop. Returns the exit code; 0
// also when another copy was brought forward or the Open Title dialog was
// cancelled. Throws FileError or SystemDbError when the device folder
// cannot be opened. A QApplication must exist.
int RunReader(const ReaderArguments& args);

}  // namespace quorvel
