// An in-memory registry for tests, with the behaviour of the real one.
#pragma once

#include <map>

#include "platform/registry_base.h"

namespace quorvel::platform {

class MemoryRegistry : public RegistryBase {
 public:
  MemoryRegistry();
  // While read-only, every change fails with kErrorAccessDenied and
  // changes nothing, as a write-protected store does.
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

 protected:
  std::optional<KeyId> FindSubKey(KeyId parent, const std::u16string& folded) override;
  KeyId AddSubKey(KeyId parent, const std::u16string& name, const std::u16string& folded,
                  const std::u16string& keyClass) override;
  bool KeyExists(KeyId key) override;
  std::u16string KeyClassOf(KeyId key) override;
  std::optional<StoredValue> FindValue(KeyId key, const std::u16string& folded) override;
  std::optional<StoredValue> ValueAt(KeyId key, uint32_t index) override;
  void PutValue(KeyId key, const std::u16string& folded, const StoredValue& value) override;
  bool RemoveValue(KeyId key, const std::u16string& folded) override;
  void RemoveKey(KeyId key) override;
  void Write(const std::function<void()>& write) override;

 private:
  struct Key {
    KeyId parent = kRootKey;
    std::u16string name, folded, keyClass;
    std::vector<std::pair<std::u16string, StoredValue>> values;  // (folded, value), in order
  };

  std::map<KeyId, Key> keys_;
  KeyId nextKey_ = 1;
  bool readOnly_ = false;
};

}  // namespace quorvel::platform
