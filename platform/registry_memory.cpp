/*
 * Keeps the registry in a map from key number to key, each holding its parent's number and its
 * values in a vector whose order is the enumeration order. The tree exists only through the parent
 * numbers, so finding or removing children scans the whole map. The base class makes its changes
 * through Write, which is the one place where the read-only state is checked.
 */
#include "platform/registry_memory.h"

#include <algorithm>

#include "platform/system_db.h"

namespace quorvel::platform {

// The default parent is kRootKey, which would make the root its own child; -1 matches no key.
MemoryRegistry::MemoryRegistry() { keys_[kRootKey].parent = -1; }

std::optional<RegistryBase::KeyId> MemoryRegistry::FindSubKey(KeyId parent,
                                                             const std::u16string& folded) {
  for (const auto& [id, key] : keys_) {
    if (key.parent == parent && key.folded == folded) return id;
  }
  return std::nullopt;
}

RegistryBase::KeyId MemoryRegistry::AddSubKey(KeyId parent, const std::u16string& name,
                                              const std::u16string& folded,
                                              const std::u16string& keyClass) {
  // The counter only rises, so a handle to a removed key cannot reach a newer one.
  const KeyId id = nextKey_++;
  keys_[id] = Key{parent, name, folded, keyClass, {}};
  return id;
}

bool MemoryRegistry::KeyExists(KeyId key) { return key == kRootKey || keys_.count(key) > 0; }

std::u16string MemoryRegistry::KeyClassOf(KeyId key) {
  auto it = keys_.find(key);
  return it == keys_.end() ? std::u16string() : it->second.keyClass;
}

std::optional<RegistryBase::StoredValue> MemoryRegistry::FindValue(KeyId key,
                                                                   const std::u16string& folded) {
  auto it = keys_.find(key);
  if (it == keys_.end()) return std::nullopt;
  for (const auto& [f, value] : it->second.values) {
    if (f == folded) return value;
  }
  return std::nullopt;
}

std::optional<RegistryBase::StoredValue> MemoryRegistry::ValueAt(KeyId key, uint32_t index) {
  auto it = keys_.find(key);
  if (it == keys_.end() || index >= it->second.values.size()) return std::nullopt;
  return it->second.values[index].second;
}

void MemoryRegistry::PutValue(KeyId key, const std::u16string& folded, const StoredValue& value) {
  // Indexing would create a missing key, but the base class has resolved the handle by now.
  auto& values = keys_[key].values;
  for (auto& [f, stored] : values) {
    if (f == folded) {
      // Position and stored name stay: setting "SIZE" over "Size" still enumerates as "Size".
      stored.type = value.type;
      stored.data = value.data;
      return;
    }
  }
  values.emplace_back(folded, value);
}

bool MemoryRegistry::RemoveValue(KeyId key, const std::u16string& folded) {
  auto it = keys_.find(key);
  if (it == keys_.end()) return false;
  auto& values = it->second.values;
  const size_t before = values.size();
  values.erase(std::remove_if(values.begin(), values.end(),
                              [&](const auto& v) { return v.first == folded; }),
               values.end());
  return values.size() != before;
}

void MemoryRegistry::RemoveKey(KeyId key) {
  // Children are collected first because the recursive calls erase entries from the map being
  // scanned.
  std::vector<KeyId> children;
  for (const auto& [id, k] : keys_) {
    if (k.parent == key) children.push_back(id);
  }
  for (KeyId child : children) RemoveKey(child);
  keys_.erase(key);
}

void MemoryRegistry::Write(const std::function<void()>& write) {
  // Thrown before write runs, so nothing has changed; Guard turns it into kErrorAccessDenied.
  if (readOnly_) throw SystemDbError(SQLITE_READONLY, "the registry is read-only");
  write();
}

}  // namespace quorvel::platform
