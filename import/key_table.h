// The link and target keys of an imported book ("DOC#ID", "DOC" or a web
// address), each held once in one buffer and named by a 32-bit id given in
// the order the keys are first met; an id stays valid as keys are added.
// Each key also carries whether some link or contents entry leads to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::importer {

class KeyTable {
 public:
  // The key's id, adding it when new.
  uint32_t Intern(std::string_view key);
  // The key's id; nullopt when it was never added.
  std::optional<uint32_t> Find(std::string_view key) const;
  std::string_view operator[](uint32_t id) const;
  size_t size() const { return ends_.size(); }

  void MarkLinked(uint32_t id) { linked_[id] = true; }
  bool Linked(uint32_t id) const { return linked_[id]; }

 private:
  size_t Slot(std::string_view key) const;  // the key's slot, or the empty one where it would go
  void Grow();

  std::string bytes_;             // the keys, one after another
  std::vector<uint32_t> ends_;    // where each key ends in bytes_
  std::vector<bool> linked_;
  std::vector<uint32_t> slots_;   // open addressing: id + 1, 0 empty; at most half full
};

}  // namespace quorvel::importer
