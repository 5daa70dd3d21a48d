/*
 * Turns the handle-based registry calls into operations on a store's keys and values. A call that
 * needs the store runs inside Guard, where Resolve or Walk maps the caller's handle to a key
 * number, names are case-folded, and the storage primitives do the rest. Changes go through Write
 * so that a store can treat them as one unit, while reads call the primitives directly. Open
 * handles live only in this object's map, so a key can vanish from the store while a handle to it
 * is still held.
 */
#include "platform/registry_base.h"

#include <cstring>

#include "platform/case_fold.h"
#include "platform/system_db.h"

namespace quorvel::platform {
namespace {

// The names of a key path. Names are separated by one backslash; a trailing
// one is allowed, a leading or doubled one is not.
bool SplitKeyPath(const std::u16string& path, std::vector<std::u16string>* names) {
  // "A\B\" gives A and B: the last backslash pushes B and leaves current empty, so nothing more is
  // appended after the loop.
  names->clear();
  if (path.empty()) return true;
  if (path[0] == u'\\') return false;
  std::u16string current;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != u'\\') {
      current.push_back(path[i]);
      continue;
    }
    // A leading backslash was refused above, so an empty name here means two in a row.
    if (current.empty()) return false;
    names->push_back(std::move(current));
    current.clear();
  }
  if (!current.empty()) names->push_back(std::move(current));
  return true;
}

// Codes without a closer match, such as SQLITE_BUSY, come out as the general I/O failure.
long StoreErrorCode(int sqliteCode) {
  switch (sqliteCode) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return kErrorAccessDenied;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return kErrorBadDb;
    case SQLITE_FULL:
      return kErrorDiskFull;
    default:
      return kErrorRegistryIoFailed;
  }
}

// Copies a value's data under the platform's buffer rules.
long CopyData(const std::vector<uint8_t>& stored, uint8_t* data, uint32_t* size) {
  const uint32_t needed = static_cast<uint32_t>(stored.size());
  if (!data) {
    if (size) *size = needed;
    return kErrorSuccess;
  }
  // The callers refuse data without size, so size can be dereferenced here. With 6 bytes stored
  // and a buffer of 4, *size becomes 6 and the buffer stays untouched.
  if (*size < needed) {
    *size = needed;
    return kErrorMoreData;
  }
  // An empty vector may return a null data(), which memcpy must not be given even for zero bytes.
  if (needed) std::memcpy(data, stored.data(), needed);
  *size = needed;
  return kErrorSuccess;
}

}  // namespace

// Only SystemDbError is translated; error codes that call returns itself pass through and leave
// lastStoreError_ as it was.
long RegistryBase::Guard(const std::function<long()>& call) {
  try {
    return call();
  } catch (const SystemDbError& e) {
    lastStoreError_ = e.what();
    return StoreErrorCode(e.code());
  }
}

// The store is asked on each use because the key may have been deleted through another handle.
// Such a handle stays in the map, answering kErrorKeyDeleted, until CloseKey drops it.
long RegistryBase::Resolve(RegKey handle, KeyId* key) {
  if (handle == HKEY_CURRENT_USER) {
    *key = kRootKey;
    return kErrorSuccess;
  }
  auto it = handles_.find(handle);
  if (it == handles_.end()) return kErrorInvalidHandle;
  if (!KeyExists(it->second)) return kErrorKeyDeleted;
  *key = it->second;
  return kErrorSuccess;
}

// Gives out numbers from 1 to 0x80000000, skipping those still open. After 0x80000000 the counter
// stands at HKEY_CURRENT_USER, so the next call restarts at 1, or at 2 if 1 is still open.
RegKey RegistryBase::NewHandle(KeyId key) {
  while (handles_.count(nextHandle_) || nextHandle_ == 0 || nextHandle_ >= HKEY_CURRENT_USER) {
    nextHandle_ = nextHandle_ >= HKEY_CURRENT_USER ? 1 : nextHandle_ + 1;
  }
  handles_[nextHandle_] = key;
  return nextHandle_++;
}

// Missing names are not an error here: callers must compare found with names->size(). For "A\B\C"
// where only A exists, key ends at A, found is 1 and names holds 3.
long RegistryBase::Walk(RegKey parent, const std::u16string& subKey, KeyId* key,
                        std::vector<std::u16string>* names, size_t* found) {
  if (long rc = Resolve(parent, key); rc != kErrorSuccess) return rc;
  if (!SplitKeyPath(subKey, names)) return kErrorBadPathname;
  for (*found = 0; *found < names->size(); ++*found) {
    std::optional<KeyId> child = FindSubKey(*key, FoldCase((*names)[*found]));
    if (!child) break;
    *key = *child;
  }
  return kErrorSuccess;
}

long RegistryBase::CreateKey(RegKey parent, const std::u16string& subKey,
                             const std::u16string& keyClass, RegKey* result,
                             uint32_t* disposition) {
  if (!result) return kErrorInvalidParameter;
  return Guard([&]() -> long {
    KeyId key;
    std::vector<std::u16string> names;
    size_t found = 0;
    // What exists is walked first, so that opening needs no write.
    if (long rc = Walk(parent, subKey, &key, &names, &found); rc != kErrorSuccess) return rc;
    const bool created = found < names.size();
    if (created) {
      // All missing keys are added in one Write, and the handle is made only after it returns, so
      // a failed change hands out none.
      Write([&] {
        for (size_t i = found; i < names.size(); ++i) {
          const std::u16string folded = FoldCase(names[i]);
          // Looked up again inside the write, since another user of the store may have added the
          // key after Walk; existing keys keep their own class string.
          std::optional<KeyId> child = FindSubKey(key, folded);
          key = child ? *child : AddSubKey(key, names[i], folded, keyClass);
        }
      });
    }
    *result = NewHandle(key);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return kErrorSuccess;
  });
}

long RegistryBase::OpenKey(RegKey parent, const std::u16string& subKey, RegKey* result) {
  if (!result) return kErrorInvalidParameter;
  return Guard([&]() -> long {
    KeyId key;
    std::vector<std::u16string> names;
    size_t found = 0;
    if (long rc = Walk(parent, subKey, &key, &names, &found); rc != kErrorSuccess) return rc;
    // An empty subKey gives no names and passes this test, so the caller gets a second handle to
    // parent.
    if (found < names.size()) return kErrorFileNotFound;
    *result = NewHandle(key);
    return kErrorSuccess;
  });
}

long RegistryBase::CloseKey(RegKey key) {
  // The root handle is predefined and has no entry in handles_, so closing it does nothing.
  if (key == HKEY_CURRENT_USER) return kErrorSuccess;
  return handles_.erase(key) ? kErrorSuccess : kErrorInvalidHandle;
}

long RegistryBase::QueryValue(RegKey handle, const std::u16string& name, uint32_t* type,
                              uint8_t* data, uint32_t* size) {
  if (data && !size) return kErrorInvalidParameter;
  return Guard([&]() -> long {
    KeyId key;
    if (long rc = Resolve(handle, &key); rc != kErrorSuccess) return rc;
    std::optional<StoredValue> value = FindValue(key, FoldCase(name));
    if (!value) return kErrorFileNotFound;
    // Set before the copy, so the caller learns the type even when the buffer is too small.
    if (type) *type = value->type;
    return CopyData(value->data, data, size);
  });
}

long RegistryBase::SetValue(RegKey handle, const std::u16string& name, uint32_t type,
                            const uint8_t* data, uint32_t size) {
  if (!data && size) return kErrorInvalidParameter;
  return Guard([&]() -> long {
    KeyId key;
    if (long rc = Resolve(handle, &key); rc != kErrorSuccess) return rc;
    StoredValue value{name, type, std::vector<uint8_t>(data, data + size)};
    Write([&] { PutValue(key, FoldCase(name), value); });
    return kErrorSuccess;
  });
}

long RegistryBase::DeleteValue(RegKey handle, const std::u16string& name) {
  return Guard([&]() -> long {
    KeyId key;
    if (long rc = Resolve(handle, &key); rc != kErrorSuccess) return rc;
    const std::u16string folded = FoldCase(name);
    // Checked before Write, so a missing value is reported as such without starting a change.
    if (!FindValue(key, folded)) return kErrorFileNotFound;
    Write([&] { RemoveValue(key, folded); });
    return kErrorSuccess;
  });
}

long RegistryBase::ChangeValues(RegKey handle, const std::vector<RegValueChange>& changes) {
  for (const RegValueChange& c : changes) {
    // Sizes are 32-bit throughout the interface, so a larger value is refused before anything is
    // changed.
    if (!c.remove && c.data.size() > UINT32_MAX) return kErrorInvalidParameter;
  }
  return Guard([&]() -> long {
    KeyId key;
    if (long rc = Resolve(handle, &key); rc != kErrorSuccess) return rc;
    Write([&] {
      // Order matters: with values A and B, removing A and then setting it again leaves B, A,
      // because the new A is appended.
      for (const RegValueChange& c : changes) {
        if (c.remove) {
          RemoveValue(key, FoldCase(c.name));
        } else {
          PutValue(key, FoldCase(c.name), StoredValue{c.name, c.type, c.data});
        }
      }
    });
    return kErrorSuccess;
  });
}

long RegistryBase::DeleteKey(RegKey parent, const std::u16string& subKey) {
  return Guard([&]() -> long {
    KeyId key;
    std::vector<std::u16string> names;
    size_t found = 0;
    if (long rc = Walk(parent, subKey, &key, &names, &found); rc != kErrorSuccess) return rc;
    // With no names, key would be parent itself, and RemoveKey would delete it.
    if (names.empty()) return kErrorInvalidParameter;
    if (found < names.size()) return kErrorFileNotFound;
    Write([&] { RemoveKey(key); });
    return kErrorSuccess;
  });
}

long RegistryBase::EnumValue(RegKey handle, uint32_t index, char16_t* name, uint32_t* nameChars,
                             uint32_t* type, uint8_t* data, uint32_t* size) {
  if (!name || !nameChars || (data && !size)) return kErrorInvalidParameter;
  return Guard([&]() -> long {
    KeyId key;
    if (long rc = Resolve(handle, &key); rc != kErrorSuccess) return rc;
    std::optional<StoredValue> value = ValueAt(key, index);
    if (!value) return kErrorNoMoreItems;
    // The equal case is refused to leave room for the terminator: a name of 4 characters needs
    // *nameChars of at least 5.
    if (value->name.size() >= *nameChars) return kErrorMoreData;
    std::memcpy(name, value->name.data(), value->name.size() * sizeof(char16_t));
    name[value->name.size()] = u'\0';
    *nameChars = static_cast<uint32_t>(value->name.size());
    if (type) *type = value->type;
    // The name is already written when this gives kErrorMoreData, and *nameChars now holds its
    // length, so a caller that retries must set it back to the buffer's capacity.
    return CopyData(value->data, data, size);
  });
}

long RegistryBase::QueryKeyClass(RegKey handle, std::u16string* keyClass) {
  if (!keyClass) return kErrorInvalidParameter;
  return Guard([&]() -> long {
    KeyId key;
    if (long rc = Resolve(handle, &key); rc != kErrorSuccess) return rc;
    *keyClass = KeyClassOf(key);
    return kErrorSuccess;
  });
}

}  // namespace quorvel::platform
