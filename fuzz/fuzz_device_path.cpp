// Fuzz target: any bytes as a device path and as a folder listing pattern,
// on a small device folder made once in a temporary folder: names in two
// cases, links inside and links leading out (absolute, "..", a loop,
// dangling).
//
// Input: the bytes up to the first '\n' are the device path, the rest the
// pattern (without a '\n' both are the whole input). With an odd last
// byte the device's files/ is named through a link to it.
//
// Invariants: a path is refused only as a bad path; a mapped host path
// lies inside files/, and so does every part of it that exists, links
// resolved; splitting and joining agree; listings name only entries that
// match the pattern and never a link out; the wildcard match agrees with
// a plain table-driven match.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/device_file_system.h"
#include "platform/device_path.h"
#include "platform/device_path_match.h"
#include "platform/file_error.h"

namespace {

using namespace quorvel::platform;
namespace fs = std::filesystem;

struct Device {
  std::string dir;       // DEVICE
  std::string files;     // DEVICE/files
  std::string viaLink;   // DEVICE/files-link, a link to files
  std::string realRoot;  // files with links resolved
};

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// Made on first use and kept (not destroyed) so that the clean-up at exit
// can still read it.
const Device& TheDevice() {
  static const Device& device = *[] {
    Device& d = *new Device;
    std::string tmpl = (fs::temp_directory_path() / "quorvel-fuzz-XXXXXX").string();
    CHECK(::mkdtemp(tmpl.data()) != nullptr);
    d.dir = tmpl;
    d.files = d.dir + "/files";
    fs::create_directories(d.files + "/My Documents");
    fs::create_directories(d.files + "/Sub/Inner");
    fs::create_directories(d.dir + "/outside");
    Touch(d.dir + "/outside/secret.pdb");
    Touch(d.files + "/My Documents/Atlas.pdb");
    Touch(d.files + "/My Documents/atlas.PDB");
    Touch(d.files + "/My Documents/\xC3\x84rger.pdb");
    Touch(d.files + "/Sub/Inner/x.txt");
    Touch(d.files + "/README");
    fs::create_symlink("My Documents", d.files + "/in");
    fs::create_symlink("../My Documents", d.files + "/Sub/ok");
    fs::create_symlink(d.dir + "/outside", d.files + "/out");
    fs::create_symlink("..", d.files + "/up");
    fs::create_symlink("../..", d.files + "/Sub/back");
    fs::create_symlink("/", d.files + "/Sub/Inner/root");
    fs::create_symlink("loop", d.files + "/loop");
    fs::create_symlink("nowhere", d.files + "/dangling");
    fs::create_symlink(d.dir + "/outside/secret.pdb", d.files + "/My Documents/Secret.pdb");
    fs::create_symlink("files", d.dir + "/files-link");
    d.viaLink = d.dir + "/files-link";
    d.realRoot = fs::canonical(d.files).string();
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(TheDevice().dir, ec);
    });
    return &d;
  }();
  return device;
}

// Names of links that lead out of files/, wherever they stand.
const std::set<std::string>& OutLinks() {
  static const std::set<std::string> names = {"out", "up", "back", "root", "loop", "dangling", "Secret.pdb"};
  return names;
}

bool Inside(const std::string& root, const std::string& path) {
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

std::string Real(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return {};
  std::string out = real;
  std::free(real);
  return out;
}

bool IsBadPath(const FileError& e) { return e.cause() == FileErrorCause::kBadPath; }

// A mapped host path and every existing part of it stay inside the root.
void CheckHostPath(const std::string& root, const std::string& host) {
  CHECK(Inside(root, host));
  std::string prefix = root;
  size_t at = root.size();
  while (at < host.size()) {
    CHECK(host[at] == '/');
    const size_t next = std::min(host.find('/', at + 1), host.size());
    const std::string name = host.substr(at + 1, next - at - 1);
    CHECK(!name.empty() && name != "." && name != "..");
    prefix = host.substr(0, next);
    struct stat st {};
    if (::lstat(prefix.c_str(), &st) != 0) break;  // the rest does not exist
    const std::string real = Real(prefix);
    CHECK(!real.empty() && Inside(root, real));
    at = next;
  }
}

std::vector<std::string> SplitOrNone(const std::string& path, bool& bad) {
  bad = false;
  try {
    return SplitDevicePath(path);
  } catch (const FileError& e) {
    CHECK(IsBadPath(e));
    bad = true;
    return {};
  }
}

void CheckSplit(const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    CHECK(!n.empty() && n != "." && n != "..");
    for (unsigned char ch : n) CHECK(ch >= 0x20 && ch != '\\' && ch != '/' && ch != ':' && ch != '*' && ch != '?');
  }
  bool bad = false;
  CHECK(SplitOrNone(JoinDevicePath(names), bad) == names && !bad);
}

// '*' any run, '?' one character, on folded text; a trailing ".*" also
// matches a name without a dot.
bool ReferenceMatch(const std::string& name, const std::string& pattern) {
  const std::u16string s = FoldName(name), p = FoldName(pattern);
  auto glob = [](const std::u16string& s, const std::u16string& p) {
    // row[i]: p[0..j) matches s[0..i).
    std::vector<char> row(s.size() + 1, 0);
    row[0] = 1;
    for (char16_t c : p) {
      std::vector<char> next(s.size() + 1, 0);
      if (c == u'*') {
        for (size_t i = 0; i <= s.size(); ++i) next[i] = row[i] || (i > 0 && next[i - 1]);
      } else {
        for (size_t i = 1; i <= s.size(); ++i) next[i] = row[i - 1] && (c == u'?' || c == s[i - 1]);
      }
      row.swap(next);
    }
    return row[s.size()] != 0;
  };
  if (glob(s, p)) return true;
  return p.size() >= 2 && p.compare(p.size() - 2, 2, u".*") == 0 && s.find(u'.') == std::u16string::npos &&
         glob(s, p.substr(0, p.size() - 2));
}

void CheckMatch(const std::string& name, const std::string& pattern) {
  const bool got = MatchesPattern(name, pattern);
  if (name.size() <= 256 && pattern.size() <= 256) CHECK(got == ReferenceMatch(name, pattern));
  CHECK(MatchesPattern(name, name));
  CHECK(MatchesPattern(name, "*") && MatchesPattern(name, "*.*"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Device& device = TheDevice();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string path = input.substr(0, newline);
  const std::string pattern = newline == std::string::npos ? input : input.substr(newline + 1);
  const std::string& filesRoot = size > 0 && (data[size - 1] & 1) ? device.viaLink : device.files;

  // Splitting and mapping the path.
  bool bad = false;
  const std::vector<std::string> names = SplitOrNone(path, bad);
  if (!bad) CheckSplit(names);
  try {
    const std::string host = MapDevicePath(filesRoot, path);
    CHECK(!bad);
    CheckHostPath(device.realRoot, host);
  } catch (const FileError& e) {
    CHECK(IsBadPath(e));
  }

  // Listing with the pattern: only matching names, never a link out.
  DeviceFileSystem files(filesRoot);
  bool badPattern = false;
  DevicePattern split;
  try {
    split = SplitDevicePattern(pattern);
  } catch (const FileError& e) {
    CHECK(IsBadPath(e));
    badPattern = true;
  }
  try {
    const std::vector<FindData> found = files.FindFiles(pattern);
    CHECK(!badPattern);
    for (const FindData& f : found) {
      CHECK(MatchesPattern(f.name, split.name));
      CHECK(OutLinks().count(f.name) == 0);
    }
  } catch (const FileError& e) {
    CHECK(IsBadPath(e));
  }
  if (!badPattern) {
    CheckSplit(split.folder);
    CHECK(!split.name.empty());
  }

  // The wildcard match itself, on the raw bytes and on known names.
  CheckMatch(path, pattern);
  for (const char* name : {"Atlas.pdb", "README", "x.txt", "\xC3\x84rger.pdb", ".", "a.b.c"}) {
    CheckMatch(name, pattern);
  }
  return 0;
}
