// The registry kept in system.db: tables registry_keys and registry_values,
// every change one transaction, so the reader and the desktop manager can
// share one device.
#pragma once

#include "platform/registry_base.h"
#include "platform/system_db.h"

namespace quorvel::platform {

class SqliteRegistry : public RegistryBase {
 public:
  // db must outlive the registry. Creates the tables when they are missing;
  // throws SystemDbError when that fails (a damaged or read-only database).
  explicit SqliteRegistry(SystemDb& db);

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
  SystemDb& db_;
};

}  // namespace quorvel::platform
