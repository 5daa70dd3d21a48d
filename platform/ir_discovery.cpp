/*
 * Lets devices find each other through a folder of small JSON files, one per device, giving its
 * address and service ports. AnnounceDevice formats an entry and writes it under the device's id;
 * ReadDiscoveryFolder reads and parses the files back, oldest first, leaving out those that do not
 * parse. An entry also names the process and host that own it, which lets IsEntryOwnerGone spot
 * leftovers and WithdrawEntry delete a file only while it still holds that entry. AnnounceDevice
 * does not check the folder; PrepareDiscoveryFolder does that.
 */
#include "platform/ir_discovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <tuple>

#include "platform/code_page.h"
#include "platform/file_replacement.h"
#include "platform/host_file_system.h"
#include "platform/socket_error.h"

namespace quorvel::platform {
namespace {

// In bytes, not characters. DiscoveryHostName cuts to the same limit, so the parser accepts the
// host names it yields.
constexpr size_t kMaxNameBytes = 64;
// Bounds the recursion of Object and Skip, so nested input cannot use up the stack.
constexpr int kMaxDepth = 8;

// Just enough JSON for a discovery file: one object whose fields are read
// into the entry, anything else skipped. Every step checks what is left.
class DiscoveryParser {
 public:
  // The text is only viewed and must outlive the parser. at_ only moves forward, so a parser
  // serves for one Parse.
  explicit DiscoveryParser(std::string_view text) : s_(text) {}

  std::optional<DiscoveryEntry> Parse() {
    DiscoveryEntry e;
    bool haveId = false, haveAddress = false;
    // Each field handler must consume its value and return false to refuse the whole file. A
    // repeated key is read again and its last value stands.
    bool ok = Object(0, [&](const std::string& key) {
      if (key == "deviceId") return Number(0, 0xFFFFFFFFull, e.deviceId) && (haveId = true);
      if (key == "deviceName") return String(e.deviceName) && e.deviceName.size() <= kMaxNameBytes;
      if (key == "address") return String(e.address) && (haveAddress = IsIpv4Address(e.address));
      // The minimum of 1 matters: IsEntryOwnerGone passes this to kill, where 0 and negative
      // values mean groups of processes.
      if (key == "ownerPid") return Number(1, 0x7FFFFFFFull, e.ownerPid);
      if (key == "ownerHost") return String(e.ownerHost) && e.ownerHost.size() <= kMaxNameBytes;
      if (key == "services") {
        return Object(1, [&](const std::string& service) {
          uint16_t port = 0;
          if (!Number(1, 65535, port)) return false;
          e.services[service] = port;
          return true;
        });
      }
      return Skip(1);
    });
    Space();
    // Text after the closing brace is refused, as is an entry without an id or a valid address.
    // The other fields are optional.
    if (!ok || at_ != s_.size() || !haveId || !haveAddress) return std::nullopt;
    return e;
  }

 private:
  void Space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) ++at_;
  }
  bool Take(char c) {
    Space();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Peek(char c) {
    Space();
    return at_ < s_.size() && s_[at_] == c;
  }

  template <typename Field>
  bool Object(int depth, const Field& field) {
    // Take skips leading spaces and moves on only when the character matches, so a failed Take can
    // be followed by another try.
    if (depth > kMaxDepth || !Take('{')) return false;
    if (Take('}')) return true;
    do {
      std::string key;
      // After a comma another key must follow, so a trailing comma as in {"a":1,} is refused.
      if (!String(key) || !Take(':') || !field(key)) return false;
    } while (Take(','));
    return Take('}');
  }

  template <typename T>
  bool Number(uint64_t min, uint64_t max, T& out) {
    Space();
    uint64_t v = 0;
    const size_t start = at_;
    while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') {
      // Ten digits cannot overflow 64 bits, and an eleventh is refused. 4294967296 has ten digits
      // but fails the range check for a deviceId. The caller's max must fit T, as the cast below
      // would cut a larger value.
      if (at_ - start >= 10) return false;
      v = v * 10 + static_cast<uint64_t>(s_[at_++] - '0');
    }
    if (at_ == start || v < min || v > max) return false;
    out = static_cast<T>(v);
    return true;
  }

  bool Hex4(uint32_t& v) {
    // at_ never passes the end, so the subtraction cannot wrap.
    if (s_.size() - at_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = s_[at_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<uint32_t>(c - 'A' + 10);
      else return false;
    }
    return true;
  }

  // A string; control characters and escapes of them are refused.
  bool String(std::string& out) {
    if (!Take('"')) return false;
    std::u16string text;
    std::string raw;
    while (at_ < s_.size() && s_[at_] != '"') {
      const unsigned char c = static_cast<unsigned char>(s_[at_++]);
      if (c < 0x20) return false;
      if (c != '\\') {
        // Bytes from 0x80 up are copied as they are, so UTF-8 text passes through without being
        // checked.
        raw += static_cast<char>(c);
        continue;
      }
      if (at_ == s_.size()) return false;
      const char e = s_[at_++];
      const char* plain = "\"\\/";
      if (std::string_view(plain).find(e) != std::string_view::npos) {
        raw += e;
      } else if (e == 'u') {
        uint32_t v = 0;
        if (!Hex4(v) || v < 0x20) return false;
        raw += Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(v)));
      } else {
        return false;  // \b \f \n \r \t: control characters
      }
    }
    // The text ended before the closing quote. out is assigned only after this check, so a failed
    // read leaves it unchanged.
    if (at_ == s_.size()) return false;
    ++at_;
    out = raw;
    return true;
  }

  // Any value, for fields of no interest.
  bool Skip(int depth) {
    // Unknown fields start at depth 1: a number inside seven nested arrays is read at depth 8 and
    // accepted, inside eight it is refused.
    if (depth > kMaxDepth) return false;
    if (Peek('{')) return Object(depth, [&](const std::string&) { return Skip(depth + 1); });
    if (Take('[')) {
      if (Take(']')) return true;
      do {
        if (!Skip(depth + 1)) return false;
      } while (Take(','));
      return Take(']');
    }
    if (Peek('"')) {
      std::string ignored;
      return String(ignored);
    }
    // Peek has already passed any spaces, so at_ stands on the word's first letter.
    for (std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(at_, word.size()) == word) {
        at_ += word.size();
        return true;
      }
    }
    uint64_t ignored = 0;
    Take('-');
    return Number(0, ~0ull, ignored);
  }

  std::string_view s_;
  size_t at_ = 0;
};

void Escape(std::string& out, const std::string& text) {
  out += '"';
  // Read as unsigned, since a signed char would make UTF-8 bytes negative and send them to the
  // control character branch.
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

[[noreturn]] void Down() { throw SocketError(kErrorNetworkDown); }

// The file's bytes, or nothing when it is not a small regular file.
std::optional<std::string> ReadSmallFile(const std::string& path, struct stat& st) {
  // O_NOFOLLOW refuses a link as the last name, and O_NONBLOCK keeps a pipe from hanging the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= static_cast<off_t>(kMaxDiscoveryFileBytes)) {
    // One byte more than the limit, so a file that grew after fstat is noticed and refused instead
    // of being cut off.
    char buf[kMaxDiscoveryFileBytes + 1];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n >= 0 && static_cast<size_t>(n) <= kMaxDiscoveryFileBytes) text.assign(buf, static_cast<size_t>(n));
    else text.clear(), st.st_size = -1;
  } else {
    // A size of -1 marks failure for the test after the close. An empty file passes that test and
    // gives an empty string. On success st also gives the caller the file's time.
    st.st_size = -1;
  }
  ::close(fd);
  if (st.st_size < 0) return std::nullopt;
  return text;
}

}  // namespace

// The first usable choice wins. QUORVEL_IR_DIR is taken as it stands, while a relative
// XDG_RUNTIME_DIR is passed over. The last resort carries the user id, as in
// "/tmp/quorvel-ir-1000", since /tmp is shared.
std::string ChooseDiscoveryFolder(const EnvironmentLookup& environment) {
  if (auto dir = environment("QUORVEL_IR_DIR"); dir && !dir->empty()) return *dir;
  if (auto runtime = environment("XDG_RUNTIME_DIR"); runtime && !runtime->empty() && (*runtime)[0] == '/') {
    return *runtime + "/quorvel-ir";
  }
  return "/tmp/quorvel-ir-" + std::to_string(::getuid());
}

void PrepareDiscoveryFolder(const std::string& folder, std::optional<uint32_t> owner) {
  const std::string named = "The discovery folder " + folder;
  const std::string own = "set QUORVEL_IR_DIR to a folder of your own.";
  // Makes only the last folder of the path; its parent must exist. One that already exists goes
  // through the same checks as a new one.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    const std::string cause = std::strerror(errno);
    throw SocketError(kErrorNetworkDown, named + " cannot be made (" + cause + "): " + own);
  }
  struct stat st {};
  // lstat, so a link to a folder is refused too.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    throw SocketError(kErrorNetworkDown, named + " is not a folder: remove it, or " + own);
  }
  if (st.st_uid != owner.value_or(::getuid())) {
    throw SocketError(kErrorNetworkDown, named + " belongs to another user: have it removed, or " + own);
  }
  // Reading by others is allowed: 0755 passes, while 0775 has the group write bit and is refused.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    throw SocketError(kErrorNetworkDown,
                      named + " can be changed by other users: make it private (chmod 700 " + folder + "), or " + own);
  }
}

std::optional<DiscoveryEntry> ParseDiscoveryFile(std::string_view text) {
  if (text.size() > kMaxDiscoveryFileBytes) return std::nullopt;
  return DiscoveryParser(text).Parse();
}

// ParseDiscoveryFile reads the result back only if the names hold no control characters,
// deviceName and a written ownerHost have at most 64 bytes, the address is IPv4 and each port is 1
// to 65535.
std::string FormatDiscoveryFile(const DiscoveryEntry& e) {
  std::string out = "{\"deviceId\": " + std::to_string(e.deviceId) + ", \"deviceName\": ";
  Escape(out, e.deviceName);
  out += ", \"address\": ";
  Escape(out, e.address);
  out += ", \"services\": {";
  bool first = true;
  for (const auto& [name, port] : e.services) {
    if (!first) out += ", ";
    first = false;
    Escape(out, name);
    out += ": " + std::to_string(port);
  }
  out += "}";
  // Left out when unset, because the parser refuses a file whose ownerPid is 0.
  if (e.ownerPid > 0) {
    out += ", \"ownerPid\": " + std::to_string(e.ownerPid) + ", \"ownerHost\": ";
    Escape(out, e.ownerHost);
  }
  out += "}\n";
  return out;
}

bool IsIpv4Address(std::string_view text) {
  int parts = 0;
  size_t at = 0;
  while (parts < 4) {
    size_t digits = 0;
    unsigned v = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 3) {
      v = v * 10 + static_cast<unsigned>(text[at++] - '0');
      ++digits;
    }
    if (digits == 0 || v > 255) return false;
    ++parts;
    // "1.2.3" fails here, at the end of the text after its third part. "1.2.3.4.5" passes the loop
    // and fails the last check, with ".5" left over.
    if (parts < 4 && (at == text.size() || text[at++] != '.')) return false;
  }
  return at == text.size();
}

std::vector<DiscoveryEntry> ReadDiscoveryFolder(const std::string& folder) {
  struct Found {
    std::tuple<int64_t, int64_t, std::string> age;  // seconds, nanoseconds, name
    DiscoveryEntry entry;
  };
  std::vector<Found> found;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return {};
  // A folder flooded with files is read only so far.
  for (int seen = 0; seen < 1000; ++seen) {
    const dirent* d = ::readdir(dir);
    if (d == nullptr) break;
    const std::string name = d->d_name;
    // Six characters are the least that leave a name before ".json". Names starting with a dot are
    // passed over.
    if (name.size() < 6 || name.compare(name.size() - 5, 5, ".json") != 0 || name[0] == '.') continue;
    struct stat st {};
    const std::optional<std::string> text = ReadSmallFile(folder + "/" + name, st);
    if (!text) continue;
    std::optional<DiscoveryEntry> entry = ParseDiscoveryFile(*text);
    if (!entry) continue;
    entry->file = folder + "/" + name;
    // Files with the same time are ordered by name, so the result does not depend on the order
    // readdir gives.
    found.push_back({{st.st_mtim.tv_sec, st.st_mtim.tv_nsec, name}, std::move(*entry)});
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.age < b.age; });
  std::vector<DiscoveryEntry> entries;
  for (Found& f : found) entries.push_back(std::move(f.entry));
  return entries;
}

std::string DiscoveryHostName() {
  // The last byte stays zero, so the name is terminated even if gethostname fills the rest.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return std::string();
  return std::string(name).substr(0, kMaxNameBytes);
}

bool IsEntryOwnerGone(const DiscoveryEntry& entry) {
  // A process id means something only on its own host, so entries from elsewhere are never
  // reported as gone.
  if (entry.ownerPid <= 0 || entry.ownerHost != DiscoveryHostName()) return false;
  // Signal 0 only asks whether the process exists. EPERM means that it does, under another user,
  // so only ESRCH counts.
  return ::kill(static_cast<pid_t>(entry.ownerPid), 0) != 0 && errno == ESRCH;
}

void WithdrawEntry(const DiscoveryEntry& entry) {
  if (entry.file.empty()) return;
  struct stat st {};
  const std::optional<std::string> text = ReadSmallFile(entry.file, st);
  if (!text) return;
  // Read again because a later announcement of the same id uses the same path, and its file must
  // stay. The entry needs the owner fields as written: AnnounceDevice fills missing ones in its
  // own copy, not in the caller's.
  const std::optional<DiscoveryEntry> now = ParseDiscoveryFile(*text);
  if (!now || now->deviceId != entry.deviceId || now->address != entry.address || now->services != entry.services ||
      now->ownerPid != entry.ownerPid || now->ownerHost != entry.ownerHost) {
    return;
  }
  ::unlink(entry.file.c_str());
}

std::string AnnounceDevice(const std::string& folder, const DiscoveryEntry& announced) {
  DiscoveryEntry entry = announced;
  if (entry.ownerPid <= 0) {
    entry.ownerPid = ::getpid();
    entry.ownerHost = DiscoveryHostName();
  }
  // Named by the id, so announcing device 42 again replaces 42.json rather than adding a second
  // file.
  const std::string path = folder + "/" + std::to_string(entry.deviceId) + ".json";
  const std::string text = FormatDiscoveryFile(entry);
  HostFileSystem fs;
  RemoveStaleTemporaries(fs, path);
  try {
    ReplaceFile(fs, path, text.data(), text.size());
  } catch (const FileError&) {
    Down();
  }
  return path;
}

// A 32-bit FNV-1a hash, so a folder keeps its id from run to run. The exact spelling counts: "/a"
// and "/a/" give different ids. Two folders can share an id, and then also share a discovery file.
uint32_t DeviceIdForFolder(const std::string& deviceFolder) {
  uint32_t h = 2166136261u;
  for (const unsigned char c : deviceFolder) {
    h ^= c;
    h *= 16777619u;
  }
  // Keeps 0 from being given out as an id.
  return h == 0 ? 1 : h;
}

}  // namespace quorvel::platform
