// Running the qtitle program with its output on a full disk: in a private
// mount namespace (inside a user namespace, so no privilege is needed) a
// small memory file system is mounted on a folder, the file the command
// replaces is put there with its old content, and the rest of the space is
// filled before the command runs. The rest of the machine does not see it.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/temp_dir.h"

namespace quorvel::qtitle::testing {

struct FullDiskRun {
  int code = -1;
  std::string err;
  std::string after;               // the replaced file's content afterwards
  std::vector<std::string> names;  // what the full folder holds afterwards
};

// Where `$DISK` stands in the arguments: the full folder.
inline constexpr const char* kFullDisk = "$DISK";

// Runs qtitle with args, where kFullDisk in an argument is the full folder
// and output (a name in it) holds old beforehand. scratch holds the
// script and what it reports. nullopt when this machine cannot make such
// a mount.
inline std::optional<FullDiskRun> RunQtitleOnFullDisk(const platform::testing::TempDir& scratch,
                                                      const std::string& output, const std::string& old,
                                                      const std::vector<std::string>& args) {
  constexpr int kCannotMount = 125;
  const auto quoted = [](const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  };
  scratch.Write("old", old);
  std::ostringstream script;
  script << "D=" << quoted(scratch / "disk") << "\n"
         << "mkdir -p \"$D\"\n"
         << "mount -t tmpfs -o size=256k quorvel-full \"$D\" || exit " << kCannotMount << "\n"
         << "cp " << quoted(scratch / "old") << " \"$D\"/" << quoted(output) << " || exit " << kCannotMount << "\n"
         << "dd if=/dev/zero of=\"$D/fill\" bs=4096 2>/dev/null\n"
         << quoted(std::string(QUORVEL_BIN_DIR) + "/qtitle");
  for (const std::string& a : args) {
    // "$DISK" stands outside the quotes, so the shell puts the folder there.
    std::string word = quoted(a);
    for (size_t at; (at = word.find(kFullDisk)) != std::string::npos;) word.replace(at, 5, "'\"$D\"'");
    script << " " << word;
  }
  script << " 2>" << quoted(scratch / "err") << " >/dev/null\n"
         << "rc=$?\n"
         << "cat \"$D\"/" << quoted(output) << " >" << quoted(scratch / "after") << "\n"
         << "ls -A \"$D\" >" << quoted(scratch / "names") << "\n"
         << "exit $rc\n";
  scratch.Write("run.sh", script.str());
  std::filesystem::remove(scratch / "names");
  const int status = std::system(("unshare -rm sh " + quoted(scratch / "run.sh") + " 2>/dev/null").c_str());
  if (status == -1 || !WIFEXITED(status)) return std::nullopt;
  const int code = WEXITSTATUS(status);
  if (code == kCannotMount || code == 127 || !std::filesystem::exists(scratch / "names")) return std::nullopt;
  FullDiskRun run;
  run.code = code;
  run.err = scratch.Read("err");
  run.after = scratch.Read("after");
  std::istringstream names(scratch.Read("names"));
  for (std::string name; std::getline(names, name);) {
    if (name != "fill") run.names.push_back(name);
  }
  return run;
}

}  // namespace quorvel::qtitle::testing
