/*
 * Writes JSON straight to the stream as the calls arrive, without building a document first.
 * BeforeValue runs ahead of every value and decides on the comma from a stack holding one flag per
 * open container; Key takes that comma for itself and suppresses it for the value that follows.
 * Nothing written is taken back, so calls must come in document order.
 */
#include "platform/json_writer.h"

#include <charconv>
#include <cmath>

namespace quorvel::platform {

// For [1, 2] the flag is true at 1, so no comma goes out, and false at 2, so one does.
void JsonWriter::BeforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_ << ", ";
    first_.back() = false;
  }
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  out_ << '{';
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  out_ << '}';
  first_.pop_back();
  if (first_.empty()) out_ << '\n';
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  out_ << '[';
  first_.push_back(true);
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  out_ << ']';
  first_.pop_back();
  if (first_.empty()) out_ << '\n';
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  BeforeValue();
  afterKey_ = true;  // the key's own String() adds no second comma
  String(key);
  out_ << ": ";
  // String() has cleared the flag, so it is set again for the value itself.
  afterKey_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view s) {
  BeforeValue();
  out_ << '"';
  static const char kHex[] = "0123456789abcdef";
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out_ << "\\\""; break;
      case '\\': out_ << "\\\\"; break;
      case '\n': out_ << "\\n"; break;
      case '\r': out_ << "\\r"; break;
      case '\t': out_ << "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out_ << "\\u00" << kHex[c >> 4] << kHex[c & 15];
        } else {
          out_ << ch;
        }
    }
  }
  out_ << '"';
  return *this;
}

JsonWriter& JsonWriter::Int(int64_t v) {
  BeforeValue();
  out_ << v;
  return *this;
}

JsonWriter& JsonWriter::Real(double v) {
  // Comes before BeforeValue because Null() calls that itself; a second call could add a stray
  // comma.
  if (!std::isfinite(v)) return Null();
  BeforeValue();
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  out_.write(text, ec == std::errc() ? end - text : 0);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool v) {
  BeforeValue();
  out_ << (v ? "true" : "false");
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  out_ << "null";
  return *this;
}

}  // namespace quorvel::platform
