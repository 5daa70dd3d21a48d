// A small streaming JSON writer for the command lines' output.
//
// Strings are UTF-8 and escaped as JSON requires. The writer inserts commas
// itself; callers nest Begin/End calls correctly (not checked).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quorvel::platform {

class JsonWriter {
 public:
  explicit JsonWriter(std::ostream& out) : out_(out) {}

  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The key of the next value inside an object.
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view utf8);
  JsonWriter& Int(int64_t v);
  JsonWriter& Bool(bool v);
  // The shortest text that reads back as v; null for a NaN or an infinity.
  JsonWriter& Real(double v);
  JsonWriter& Null();

  // Key and value in one call.
  template <typename T>
  JsonWriter& Field(std::string_view key, const T& v) {
    Key(key);
    return Value(v);
  }

 private:
  JsonWriter& Value(std::string_view v) { return String(v); }
  JsonWriter& Value(const std::string& v) { return String(v); }
  JsonWriter& Value(const char* v) { return String(v); }
  JsonWriter& Value(bool v) { return Bool(v); }
  JsonWriter& Value(double v) { return Real(v); }
  template <typename T>
  JsonWriter& Value(T v) requires std::is_integral_v<T> { return Int(static_cast<int64_t>(v)); }

  void BeforeValue();

  std::ostream& out_;
  std::vector<bool> first_;  // per open container: no element written yet
  bool afterKey_ = false;
};

}  // namespace quorvel::platform
