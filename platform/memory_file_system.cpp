/*
 * Keeps a whole device file system as a tree of nodes in memory, guarded by one mutex. Each path
 * operation splits its path into names, takes the lock, walks down from the root and then reads or
 * changes the tree. File contents live in separate shared blocks, so an open file works on its
 * block directly and no longer depends on the node or path it was opened through. One counter
 * supplies both the file numbers and the change counts from which stamps are built.
 */
#include "platform/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/device_path.h"
#include "platform/device_path_match.h"

namespace quorvel::platform {

namespace {

// A file's bytes and what its stamp tells: the change count when they last
// changed and the file's own number (a file put in place of another has
// another).
struct FileData {
  std::vector<uint8_t> bytes;
  uint64_t changeTime = 0;
  uint64_t node = 0;
};

struct Node {
  std::string name;
  bool isDirectory = false;
  // Shared with open files, so deleting or replacing the node leaves a file already open on it
  // with its old bytes.
  std::shared_ptr<FileData> data;  // files only
  // Each node has its own allocation, so Node pointers and references stay valid when this vector
  // grows or loses another entry. Rename and Replace rely on that.
  std::vector<std::unique_ptr<Node>> children;  // folders only
};

// The child called name: an exact match first, else one that differs only
// in case.
Node* Child(Node& folder, const std::string& name) {
  for (auto& c : folder.children) {
    if (c->name == name) return c.get();
  }
  for (auto& c : folder.children) {
    if (NamesEqualNoCase(c->name, name)) return c.get();
  }
  return nullptr;
}

}  // namespace

// The methods here take no lock: callers hold mu for the call and for as long as they use a
// returned Node, since another thread could otherwise detach it.
struct MemoryFileSystem::State {
  mutable std::mutex mu;
  Node root{"", true, nullptr, {}};
  uint64_t clock = 0;  // counts changes and files made, for the stamps

  // Notes a change of data's bytes (mu held).
  void Touch(FileData& data) { data.changeTime = ++clock; }
  std::shared_ptr<FileData> NewData() {
    auto data = std::make_shared<FileData>();
    // Both values start from one tick. A first file made by Create gets number 1 and change count
    // 1, then Create's Touch raises the count to 2; the next new file gets number 3.
    data->node = ++clock;
    data->changeTime = clock;
    return data;
  }

  // No names at all gives the root. A file in the middle of the path gives null, just like a
  // missing name.
  Node* Find(const std::vector<std::string>& names) {
    Node* node = &root;
    for (const std::string& n : names) {
      if (!node->isDirectory) return nullptr;
      node = Child(*node, n);
      if (!node) return nullptr;
    }
    return node;
  }

  // The folder that holds the last name; throws kFileNotFound when it is
  // missing or not a folder.
  Node& Parent(const std::vector<std::string>& names, const std::string& path) {
    // Names must not be empty, as the range ends one before its end; callers rule out the root
    // first.
    Node* parent = Find({names.begin(), names.end() - 1});
    if (!parent || !parent->isDirectory) throw FileError(FileErrorCause::kFileNotFound, path);
    return *parent;
  }

  // Does not look for an existing entry. Callers try Child first under the same lock, which keeps
  // a folder free of names that differ only in case.
  Node& NewChild(Node& folder, const std::string& name, bool isDirectory) {
    auto node = std::make_unique<Node>();
    node->name = name;
    node->isDirectory = isDirectory;
    if (!isDirectory) node->data = NewData();
    folder.children.push_back(std::move(node));
    return *folder.children.back();
  }

  // Child must be one of folder's children. The caller receives ownership: dropping the result
  // destroys the node, keeping it allows a move to another folder.
  std::unique_ptr<Node> Detach(Node& folder, Node* child) {
    auto it = std::find_if(folder.children.begin(), folder.children.end(),
                           [&](const auto& c) { return c.get() == child; });
    std::unique_ptr<Node> owned = std::move(*it);
    folder.children.erase(it);
    return owned;
  }
};

namespace {

using State = MemoryFileSystem::State;

// An open file. It holds the state for the mutex and counter and the data block for the bytes, so
// both outlive the file system object if need be. Position and closed flag belong to this handle
// and are not covered by the mutex, so one handle is not for concurrent use; separate handles on
// one file are.
class MemoryFile : public IFile {
 public:
  MemoryFile(std::shared_ptr<State> state, std::shared_ptr<FileData> data,
             std::string path, bool writable)
      : state_(std::move(state)), data_(std::move(data)), path_(std::move(path)),
        writable_(writable) {}

  // Any position is accepted, even past the end: Read then returns 0 and Write fills the gap.
  void Seek(uint64_t pos) override {
    CheckOpen();
    pos_ = pos;
  }

  size_t Read(void* buf, size_t n) override {
    CheckOpen();
    std::lock_guard<std::mutex> lock(state_->mu);
    if (pos_ >= data_->bytes.size()) return 0;
    // With 10 bytes stored and the position at 7, a request for 8 returns 3.
    const size_t got = static_cast<size_t>(std::min<uint64_t>(n, data_->bytes.size() - pos_));
    if (got) std::memcpy(buf, data_->bytes.data() + pos_, got);
    pos_ += got;
    return got;
  }

  void Write(const void* buf, size_t n) override {
    CheckOpen();
    if (!writable_) throw FileError(FileErrorCause::kAccessDenied, path_);
    // Leaves before Touch, so an empty write changes neither length nor stamp, even after a seek
    // past the end.
    if (n == 0) return;
    std::lock_guard<std::mutex> lock(state_->mu);
    // Keeps the sum below from wrapping to a small end, which would skip the resize and copy
    // outside the buffer.
    if (pos_ > SIZE_MAX - n) throw FileError(FileErrorCause::kDiskFull, path_);
    const size_t end = static_cast<size_t>(pos_) + n;
    // Growing fills new bytes with zeros: 2 bytes written at position 10 of a 4-byte file give
    // length 12, with zeros at 4 to 9.
    if (end > data_->bytes.size()) data_->bytes.resize(end);
    std::memcpy(data_->bytes.data() + pos_, buf, n);
    state_->Touch(*data_);
    pos_ = end;
  }

  uint64_t GetLength() override {
    CheckOpen();
    std::lock_guard<std::mutex> lock(state_->mu);
    return data_->bytes.size();
  }

  // Nothing is flushed here, because each Write lands in the shared block at once. A second Close
  // throws like any other use after closing.
  void Close() override {
    CheckOpen();
    closed_ = true;
  }

 private:
  void CheckOpen() const {
    if (closed_) throw FileError(FileErrorCause::kGeneric, path_);
  }

  std::shared_ptr<State> state_;
  std::shared_ptr<FileData> data_;
  std::string path_;
  bool writable_;
  bool closed_ = false;
  uint64_t pos_ = 0;
};

// Walks depth first, with each folder's entries sorted by folded name. Only files are added, so an
// empty folder leaves no trace in the result.
void CollectFiles(const Node& folder, const std::string& prefix, std::vector<std::string>& out) {
  std::vector<const Node*> sorted;
  for (const auto& c : folder.children) sorted.push_back(c.get());
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Node* a, const Node* b) { return FoldName(a->name) < FoldName(b->name); });
  for (const Node* c : sorted) {
    const std::string path = prefix + "\\" + c->name;
    if (c->isDirectory) {
      CollectFiles(*c, path, out);
    } else {
      out.push_back(path);
    }
  }
}

}  // namespace

MemoryFileSystem::MemoryFileSystem() : state_(std::make_shared<State>()) {}
MemoryFileSystem::~MemoryFileSystem() = default;

std::unique_ptr<IFile> MemoryFileSystem::OpenRead(const std::string& path) {
  const auto names = SplitDevicePath(path);
  std::lock_guard<std::mutex> lock(state_->mu);
  Node* node = state_->Find(names);
  if (!node) throw FileError(FileErrorCause::kFileNotFound, path);
  if (node->isDirectory) throw FileError(FileErrorCause::kAccessDenied, path);
  return std::make_unique<MemoryFile>(state_, node->data, path, false);
}

std::unique_ptr<IFile> MemoryFileSystem::Create(const std::string& path) {
  const auto names = SplitDevicePath(path);
  if (names.empty()) throw FileError(FileErrorCause::kAccessDenied, path);
  std::lock_guard<std::mutex> lock(state_->mu);
  Node& parent = state_->Parent(names, path);
  Node* node = Child(parent, names.back());
  if (node && node->isDirectory) throw FileError(FileErrorCause::kAccessDenied, path);
  if (!node) node = &state_->NewChild(parent, names.back(), false);
  // An existing file keeps its block and number and is emptied in place, so handles already open
  // on it see the new contents.
  node->data->bytes.clear();
  state_->Touch(*node->data);
  return std::make_unique<MemoryFile>(state_, node->data, path, true);
}

std::vector<FindData> MemoryFileSystem::FindFiles(const std::string& pattern) {
  const DevicePattern p = SplitDevicePattern(pattern);
  std::lock_guard<std::mutex> lock(state_->mu);
  std::vector<FindData> found;
  Node* folder = state_->Find(p.folder);
  // A missing folder means no matches, not an error.
  if (!folder || !folder->isDirectory) return found;
  for (const auto& c : folder->children) {
    if (!MatchesPattern(c->name, p.name)) continue;
    found.push_back({c->name, c->isDirectory, c->isDirectory ? 0 : c->data->bytes.size()});
  }
  std::stable_sort(found.begin(), found.end(), [](const FindData& a, const FindData& b) {
    return FoldName(a.name) < FoldName(b.name);
  });
  return found;
}

void MemoryFileSystem::Delete(const std::string& path) {
  const auto names = SplitDevicePath(path);
  std::lock_guard<std::mutex> lock(state_->mu);
  Node* node = state_->Find(names);
  if (!node) throw FileError(FileErrorCause::kFileNotFound, path);
  // Also stops the root, which has no last name for Parent to work with.
  if (node->isDirectory) throw FileError(FileErrorCause::kAccessDenied, path);
  state_->Detach(state_->Parent(names, path), node);
}

void MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  const auto fromNames = SplitDevicePath(from);
  const auto toNames = SplitDevicePath(to);
  std::lock_guard<std::mutex> lock(state_->mu);
  Node* node = state_->Find(fromNames);
  if (!node || fromNames.empty()) throw FileError(FileErrorCause::kFileNotFound, from);
  if (toNames.empty()) throw FileError(FileErrorCause::kAlreadyExists, to);
  Node& newParent = state_->Parent(toNames, to);
  Node* existing = Child(newParent, toNames.back());
  // Finding the node itself is allowed, so a rename may change only the case of a name.
  if (existing && existing != node) throw FileError(FileErrorCause::kAlreadyExists, to);
  // A folder cannot move into itself.
  Node* walk = &state_->root;
  // Checks every folder above the new name. Moving \A to \A\B\C meets \A on the first step and is
  // refused; otherwise the detached subtree would end up owned by itself.
  for (size_t i = 0; i + 1 < toNames.size(); ++i) {
    walk = Child(*walk, toNames[i]);
    if (walk == node) throw FileError(FileErrorCause::kAccessDenied, to);
  }
  std::unique_ptr<Node> owned = state_->Detach(state_->Parent(fromNames, from), node);
  owned->name = toNames.back();
  // The node keeps its data block, so file number and change count survive the move and open files
  // carry on.
  newParent.children.push_back(std::move(owned));
}

void MemoryFileSystem::Replace(const std::string& from, const std::string& to) {
  const auto fromNames = SplitDevicePath(from);
  const auto toNames = SplitDevicePath(to);
  std::lock_guard<std::mutex> lock(state_->mu);
  Node* node = state_->Find(fromNames);
  if (!node || fromNames.empty()) throw FileError(FileErrorCause::kFileNotFound, from);
  if (node->isDirectory) throw FileError(FileErrorCause::kAccessDenied, from);
  if (toNames.empty()) throw FileError(FileErrorCause::kAccessDenied, to);
  Node& newParent = state_->Parent(toNames, to);
  Node* existing = Child(newParent, toNames.back());
  // Source and target are one entry, perhaps spelled in another case. Going on would detach the
  // node and then use it as the target to be removed.
  if (existing == node) return;
  if (existing && existing->isDirectory) throw FileError(FileErrorCause::kAccessDenied, to);
  std::unique_ptr<Node> owned = state_->Detach(state_->Parent(fromNames, from), node);
  if (existing) {
    owned->name = existing->name;  // the existing entry's spelling stays
    // The dropped result destroys the old entry, so its name has to be copied before this. The
    // stamp seen at the target path is now that of the moved file, with its own number.
    state_->Detach(newParent, existing);
  } else {
    owned->name = toNames.back();
  }
  newParent.children.push_back(std::move(owned));
}

// Makes only the last folder of the path; the parent must exist. A folder already there, or the
// root, is accepted silently.
void MemoryFileSystem::CreateDirectory(const std::string& path) {
  const auto names = SplitDevicePath(path);
  if (names.empty()) return;
  std::lock_guard<std::mutex> lock(state_->mu);
  Node& parent = state_->Parent(names, path);
  Node* node = Child(parent, names.back());
  if (node && !node->isDirectory) throw FileError(FileErrorCause::kAlreadyExists, path);
  if (!node) state_->NewChild(parent, names.back(), true);
}

bool MemoryFileSystem::Exists(const std::string& path) {
  const auto names = SplitDevicePath(path);
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->Find(names) != nullptr;
}

bool MemoryFileSystem::IsPlainFile(const std::string& path) {
  const auto names = SplitDevicePath(path);
  std::lock_guard<std::mutex> lock(state_->mu);
  const Node* node = state_->Find(names);
  return node != nullptr && !node->isDirectory;
}

// Without links, an entry is known by its names as stored.
std::string MemoryFileSystem::Identify(const std::string& path) {
  const auto names = SplitDevicePath(path);
  std::lock_guard<std::mutex> lock(state_->mu);
  std::string key = "\\";
  Node* node = &state_->root;
  for (const std::string& n : names) {
    node = node->isDirectory ? Child(*node, n) : nullptr;
    if (!node) return {};
    key += node->name + "\\";
  }
  return key;
}

std::optional<FileStamp> MemoryFileSystem::Stamp(const std::string& path) {
  const auto names = SplitDevicePath(path);
  std::lock_guard<std::mutex> lock(state_->mu);
  const Node* node = state_->Find(names);
  if (!node || node->isDirectory) return std::nullopt;
  return FileStamp{node->data->bytes.size(), node->data->changeTime, node->data->node};
}

void MemoryFileSystem::AddFolder(const std::string& path) {
  const auto names = SplitDevicePath(path);
  std::lock_guard<std::mutex> lock(state_->mu);
  Node* folder = &state_->root;
  for (const std::string& n : names) {
    Node* next = Child(*folder, n);
    if (next && !next->isDirectory) throw FileError(FileErrorCause::kAlreadyExists, path);
    folder = next ? next : &state_->NewChild(*folder, n, true);
  }
}

void MemoryFileSystem::AddFile(const std::string& path, std::vector<uint8_t> bytes) {
  auto names = SplitDevicePath(path);
  if (names.empty()) throw FileError(FileErrorCause::kAccessDenied, path);
  const std::string leaf = names.back();
  names.pop_back();
  // Runs before the lock is taken, because AddFolder locks the same non-recursive mutex.
  AddFolder(JoinDevicePath(names));
  std::lock_guard<std::mutex> lock(state_->mu);
  Node* folder = state_->Find(names);
  Node* node = Child(*folder, leaf);
  if (node && node->isDirectory) throw FileError(FileErrorCause::kAccessDenied, path);
  if (!node) node = &state_->NewChild(*folder, leaf, false);
  // Changes the block in place, as Create does, so the file keeps its number and only the change
  // count moves on.
  node->data->bytes = std::move(bytes);
  state_->Touch(*node->data);
}

void MemoryFileSystem::AddFile(const std::string& path, const std::string& bytes) {
  AddFile(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> MemoryFileSystem::FileBytes(const std::string& path) const {
  const auto names = SplitDevicePath(path);
  std::lock_guard<std::mutex> lock(state_->mu);
  Node* node = state_->Find(names);
  if (!node || node->isDirectory) throw FileError(FileErrorCause::kFileNotFound, path);
  return node->data->bytes;
}

std::vector<std::string> MemoryFileSystem::AllFiles() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  std::vector<std::string> out;
  CollectFiles(state_->root, "", out);
  return out;
}

}  // namespace quorvel::platform
