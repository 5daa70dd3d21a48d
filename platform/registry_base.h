// The registry's calls over a simple key/value store: handles, key paths,
// case-insensitive names, the buffer rules and the error codes live here;
// a store (SqliteRegistry, MemoryRegistry) supplies the storage primitives.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace quorvel::platform {

class RegistryBase : public IRegistry {
 public:
  // A value as a store holds it.
  struct StoredValue {
    std::u16string name;
    uint32_t type = REG_NONE;
    std::vector<uint8_t> data;
  };

  long CreateKey(RegKey parent, const std::u16string& subKey, const std::u16string& keyClass,
                 RegKey* result, uint32_t* disposition) final;
  long OpenKey(RegKey parent, const std::u16string& subKey, RegKey* result) final;
  long CloseKey(RegKey key) final;
  long QueryValue(RegKey key, const std::u16string& name, uint32_t* type, uint8_t* data,
                  uint32_t* size) final;
  long SetValue(RegKey key, const std::u16string& name, uint32_t type, const uint8_t* data,
                uint32_t size) final;
  long DeleteValue(RegKey key, const std::u16string& name) final;
  long DeleteKey(RegKey parent, const std::u16string& subKey) final;
  long EnumValue(RegKey key, uint32_t index, char16_t* name, uint32_t* nameChars, uint32_t* type,
                 uint8_t* data, uint32_t* size) final;
  long ChangeValues(RegKey key, const std::vector<RegValueChange>& changes) final;
  long QueryKeyClass(RegKey key, std::u16string* keyClass) final;

  // The store's message for the last call that failed in the store
  // (empty when none did).
  const std::string& LastStoreError() const { return lastStoreError_; }

 protected:
  // Keys are numbered by the store; kRootKey is HKEY_CURRENT_USER and always
  // exists. Numbers of deleted keys are never given out again.
  using KeyId = int64_t;
  static constexpr KeyId kRootKey = 0;

  // Storage primitives. Names passed as folded are already case-folded.
  // They may throw SystemDbError, which the calls turn into error codes.
  virtual std::optional<KeyId> FindSubKey(KeyId parent, const std::u16string& folded) = 0;
  virtual KeyId AddSubKey(KeyId parent, const std::u16string& name, const std::u16string& folded,
                          const std::u16string& keyClass) = 0;
  virtual bool KeyExists(KeyId key) = 0;
  virtual std::u16string KeyClassOf(KeyId key) = 0;
  virtual std::optional<StoredValue> FindValue(KeyId key, const std::u16string& folded) = 0;
  virtual std::optional<StoredValue> ValueAt(KeyId key, uint32_t index) = 0;
  // Replaces the value called folded in its place (keeping its stored name),
  // or appends it.
  virtual void PutValue(KeyId key, const std::u16string& folded, const StoredValue& value) = 0;
  virtual bool RemoveValue(KeyId key, const std::u16string& folded) = 0;
  // Removes the key with every key and value below it.
  virtual void RemoveKey(KeyId key) = 0;
  // Runs write as one transaction: all of it is stored or none.
  virtual void Write(const std::function<void()>& write) = 0;

 private:
  // The key a handle refers to, or an error code.
  long Resolve(RegKey handle, KeyId* key);
  RegKey NewHandle(KeyId key);
  // Resolves parent, splits subKey into names and follows the names that
  // exist: key is the last key reached, found how many names were.
  long Walk(RegKey parent, const std::u16string& subKey, KeyId* key,
            std::vector<std::u16string>* names, size_t* found);
  // Runs call, turning a store failure into its error code.
  long Guard(const std::function<long()>& call);

  std::map<RegKey, KeyId> handles_;
  RegKey nextHandle_ = 1;
  std::string lastStoreError_;
};

}  // namespace quorvel::platform
