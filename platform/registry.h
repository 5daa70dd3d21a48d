// The registry service: the handheld's HKEY_CURRENT_USER keys and values.
//
// Calls follow the platform's registry calls: keys are opened by handle,
// paths and names are 16-bit text matched without regard to case, values
// are typed byte strings read into the caller's buffer, and every call
// returns one of the platform's error codes rather than throwing. Value
// enumeration gives the values of a key in the store's order: the order in
// which they were first set (setting an existing value keeps its place).
// Not thread-safe: one registry object per thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/device_error.h"

namespace quorvel::platform {

using RegKey = uint32_t;
inline constexpr RegKey HKEY_CURRENT_USER = 0x80000001u;

// Calls return the device's error numbers (platform/device_error.h).

// Value types.
inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;      // 16-bit text with its terminator
inline constexpr uint32_t REG_BINARY = 3;  // raw bytes
inline constexpr uint32_t REG_DWORD = 4;   // 32-bit number, 4 bytes little-endian

// CreateKey dispositions.
inline constexpr uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

// One change of IRegistry::ChangeValues: the value called name is set to
// type and data, or, with remove, deleted.
struct RegValueChange {
  std::u16string name;
  bool remove = false;
  uint32_t type = REG_NONE;
  std::vector<uint8_t> data;
};

class IRegistry {
 public:
  virtual ~IRegistry() = default;

  // Opens subKey ("Software\Vorlane Technologies\...", names separated by
  // one backslash, no leading one) below parent, creating every missing key
  // on the way with the class string keyClass. An empty subKey opens parent
  // again. *result receives a handle to close with CloseKey; disposition
  // (optional) tells whether the last key was created.
  virtual long CreateKey(RegKey parent, const std::u16string& subKey,
                         const std::u16string& keyClass, RegKey* result,
                         uint32_t* disposition) = 0;
  // Opens an existing key; kErrorFileNotFound when it is missing.
  virtual long OpenKey(RegKey parent, const std::u16string& subKey, RegKey* result) = 0;
  virtual long CloseKey(RegKey key) = 0;

  // Reads a value. type, data and size are optional as on the platform:
  // with data, *size gives the buffer's size in bytes and receives the
  // value's; a buffer too small gives kErrorMoreData (the buffer is left
  // alone and *size receives the size needed); without data only the size
  // and type are returned. A missing value gives kErrorFileNotFound.
  virtual long QueryValue(RegKey key, const std::u16string& name, uint32_t* type, uint8_t* data,
                          uint32_t* size) = 0;
  // Stores size bytes of data as a value of the given type, replacing an
  // existing value of that name in its place.
  virtual long SetValue(RegKey key, const std::u16string& name, uint32_t type,
                        const uint8_t* data, uint32_t size) = 0;
  virtual long DeleteValue(RegKey key, const std::u16string& name) = 0;
  // Deletes subKey below parent with all its keys and values.
  virtual long DeleteKey(RegKey parent, const std::u16string& subKey) = 0;

  // The value at index in the store's order. The name goes into a buffer
  // of *nameChars 16-bit characters that must hold its terminator too;
  // *nameChars receives the length without it. A name that does not fit
  // gives kErrorMoreData; type, data and size work as in QueryValue. An
  // index past the last value gives kErrorNoMoreItems.
  virtual long EnumValue(RegKey key, uint32_t index, char16_t* name, uint32_t* nameChars,
                         uint32_t* type, uint8_t* data, uint32_t* size) = 0;

  // Makes the changes to the values of one key, in order, as one change of
  // the store: afterwards all of them are stored, or (on failure) none.
  // Removing a value that is not there is no error. An existing value that
  // is set keeps its place in the enumeration; a new one is appended.
  virtual long ChangeValues(RegKey key, const std::vector<RegValueChange>& changes) = 0;

  // The class string the key was created with.
  virtual long QueryKeyClass(RegKey key, std::u16string* keyClass) = 0;
};

}  // namespace quorvel::platform
