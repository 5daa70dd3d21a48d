/*
 * Converts property values between the API form, the byte string stored for a record and the
 * byte-string keys that order records. A stored property is its identifier, a length and the
 * value, with numbers little-endian; keys are big-endian so that comparing bytes gives the order
 * of the values. For a write, CheckWriteValues vets the values, MergeProps joins them with the
 * decoded old ones, and SortKeyOf derives the key from encoded properties; a read needs
 * DecodeProps alone. SeekKeyOf shares its helper with SortKeyOf, which keeps search keys and
 * stored keys comparable.
 */
#include "platform/object_store_codec.h"

#include <algorithm>

#include "platform/case_fold.h"

namespace quorvel::platform {
namespace {

// Each byte goes through uint8_t because char may be signed, and a byte such as 0xFF would
// otherwise spread ones over the higher bits. The caller makes sure that four bytes are there.
uint32_t Get32(std::string_view s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

uint16_t Get16(std::string_view s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v));
  s.push_back(static_cast<char>(v >> 8));
}

void PutBig32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back(static_cast<char>(v >> (8 * i)));
}

void PutBig16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v >> 8));
  s.push_back(static_cast<char>(v));
}

// A string value up to its first zero character.
std::u16string_view Terminated(std::u16string_view s) {
  const size_t nul = s.find(u'\0');
  return nul == std::u16string_view::npos ? s : s.substr(0, nul);
}

// Zero stands for both a variable-length type and an unknown one; IsKnownPropType tells them
// apart.
size_t FixedSize(uint16_t type) {
  switch (type) {
    case kCevtI2:
    case kCevtUi2:
      return 2;
    case kCevtI4:
    case kCevtUi4:
      return 4;
    default:
      return 0;
  }
}

// Writes identifier, length, value: an I2 of -2 takes 10 bytes, the last six being 02 00 00 00 FE
// FF. The type must be known, since another one would get an identifier with no length after it
// and throw off the decoding of what follows.
void AppendValue(std::string& out, const CePropVal& v) {
  Put32(out, v.propid);
  switch (PropType(v.propid)) {
    case kCevtI2:
      Put32(out, 2);
      Put16(out, static_cast<uint16_t>(v.iVal));
      break;
    case kCevtUi2:
      Put32(out, 2);
      Put16(out, v.uiVal);
      break;
    case kCevtI4:
      Put32(out, 4);
      Put32(out, static_cast<uint32_t>(v.lVal));
      break;
    case kCevtUi4:
      Put32(out, 4);
      Put32(out, v.ulVal);
      break;
    case kCevtLpwstr: {
      const std::u16string_view s = Terminated(v.lpwstr);
      // The limit is halved rather than the size doubled, so the test itself cannot overflow.
      if (s.size() > kMaxRecordBytes / 2) throw StoreError(kErrorInvalidParameter);
      Put32(out, static_cast<uint32_t>(s.size() * 2));
      for (char16_t c : s) Put16(out, c);
      break;
    }
    case kCevtBlob:
      if (v.blob.size() > kMaxRecordBytes) throw StoreError(kErrorInvalidParameter);
      Put32(out, static_cast<uint32_t>(v.blob.size()));
      out.append(reinterpret_cast<const char*>(v.blob.data()), v.blob.size());
      break;
  }
  // Limits the whole record built so far, headers included, not just this value.
  if (out.size() > kMaxRecordBytes) throw StoreError(kErrorInvalidParameter);
}

}  // namespace

bool IsKnownPropType(uint16_t type) {
  return FixedSize(type) != 0 || type == kCevtLpwstr || type == kCevtBlob;
}

void DecodeProps(std::string_view s, DecodedProps& out) {
  out.values.clear();
  out.text.clear();
  // Room for every string first, so the views into text stay valid.
  size_t textUnits = 0;
  // Lengths are added up before the values are checked, so entries skipped below count too and the
  // room is never too small.
  for (size_t at = 0; at + 8 <= s.size();) {
    const uint32_t len = Get32(s, at + 4);
    // The loop condition keeps this subtraction from wrapping. A length past the end stops both
    // passes at the same entry, and the entries before it are kept.
    if (len > s.size() - at - 8) break;
    if (PropType(Get32(s, at)) == kCevtLpwstr) textUnits += len / 2;
    at += 8 + len;
  }
  out.text.reserve(textUnits);

  for (size_t at = 0; at + 8 <= s.size();) {
    const CEPROPID id = Get32(s, at);
    const uint32_t len = Get32(s, at + 4);
    if (len > s.size() - at - 8) break;
    const size_t value = at + 8;
    // Advanced before the checks, so each continue below moves on to the next entry.
    at = value + len;
    const uint16_t type = PropType(id);
    if (!IsKnownPropType(type)) continue;
    if (FixedSize(type) != 0 && len != FixedSize(type)) continue;
    if (type == kCevtLpwstr && len % 2 != 0) continue;
    // Of two entries with the same identifier, the first accepted one wins.
    if (std::any_of(out.values.begin(), out.values.end(), [&](const CePropVal& v) { return v.propid == id; }))
      continue;
    CePropVal v = CePropVal::Of(id);
    switch (type) {
      case kCevtI2:
        v.iVal = static_cast<int16_t>(Get16(s, value));
        break;
      case kCevtUi2:
        v.uiVal = Get16(s, value);
        break;
      case kCevtI4:
        v.lVal = static_cast<int32_t>(Get32(s, value));
        break;
      case kCevtUi4:
        v.ulVal = Get32(s, value);
        break;
      case kCevtLpwstr: {
        const size_t start = out.text.size();
        for (size_t i = 0; i < len; i += 2) out.text.push_back(static_cast<char16_t>(Get16(s, value + i)));
        v.lpwstr = Terminated(std::u16string_view(out.text).substr(start, len / 2));
        break;
      }
      case kCevtBlob:
        // Not copied: the view lasts only as long as the encoded bytes passed in, unlike strings,
        // which live in out.text.
        v.blob = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(s.data()) + value, len);
        break;
    }
    out.values.push_back(v);
  }
}

void CheckWriteValues(std::span<const CePropVal> values) {
  if (values.size() > 0xFFFF) throw StoreError(kErrorInvalidParameter);
  for (size_t i = 0; i < values.size(); ++i) {
    const CePropVal& v = values[i];
    if (!IsKnownPropType(PropType(v.propid)) || v.flags != 0) throw StoreError(kErrorInvalidParameter);
    // MergeProps would append a new property twice if it were listed twice, so duplicates are
    // refused here.
    for (size_t j = 0; j < i; ++j)
      if (values[j].propid == v.propid) throw StoreError(kErrorInvalidParameter);
  }
}

// Stored properties keep their places and new ones follow: A=1, B=2 merged with B=5, C=7 gives
// A=1, B=5, C=7. Entries that DecodeProps skips are not carried over.
std::string MergeProps(std::string_view old, std::span<const CePropVal> values) {
  DecodedProps stored;
  DecodeProps(old, stored);
  std::string out;
  for (const CePropVal& s : stored.values) {
    auto it = std::find_if(values.begin(), values.end(), [&](const CePropVal& v) { return v.propid == s.propid; });
    AppendValue(out, it != values.end() ? *it : s);
  }
  for (const CePropVal& v : values) {
    const bool replaced = std::any_of(stored.values.begin(), stored.values.end(),
                                      [&](const CePropVal& s) { return s.propid == v.propid; });
    if (!replaced) AppendValue(out, v);
  }
  return out;
}

namespace {

void AppendKeyValue(std::string& key, const SortOrderSpec& order, const CePropVal& v) {
  // The marker 01 puts present values between the 00 and 02 that SortKeyOf gives to records
  // without the property.
  key.push_back('\x01');
  switch (PropType(order.propid)) {
    case kCevtI2:
      // Flipping the sign bit makes signed order match unsigned byte order: -1 becomes 7F FF, 0
      // becomes 80 00 and 1 becomes 80 01.
      PutBig16(key, static_cast<uint16_t>(static_cast<uint16_t>(v.iVal) ^ 0x8000u));
      break;
    case kCevtUi2:
      PutBig16(key, v.uiVal);
      break;
    case kCevtI4:
      PutBig32(key, static_cast<uint32_t>(v.lVal) ^ 0x80000000u);
      break;
    case kCevtUi4:
      PutBig32(key, v.ulVal);
      break;
    case kCevtLpwstr: {
      const bool fold = (order.flags & kCedbSortCaseInsensitive) != 0;
      // No terminator is needed, as the key ends with the string: "a" gives 01 00 61, a prefix of
      // the key of "ab", and so sorts before it.
      for (char16_t c : Terminated(v.lpwstr)) PutBig16(key, fold ? FoldCase(c) : c);
      break;
    }
  }
}

}  // namespace

std::string SortKeyOf(const SortOrderSpec& order, std::string_view encodedProps) {
  DecodedProps props;
  DecodeProps(encodedProps, props);
  std::string key;
  for (const CePropVal& v : props.values) {
    if (v.propid == order.propid) {
      AppendKeyValue(key, order, v);
      return key;
    }
  }
  // A lone marker byte: records lacking the property all share one key, below or above every
  // present value.
  key.push_back((order.flags & kCedbSortUnknownFirst) ? '\x00' : '\x02');
  return key;
}

std::string SeekKeyOf(const SortOrderSpec& order, const CePropVal& value) {
  std::string key;
  AppendKeyValue(key, order, value);
  return key;
}

bool IsValidSortOrder(const SortOrderSpec& order) {
  const uint16_t type = PropType(order.propid);
  // Blobs are refused because AppendKeyValue writes no bytes for them beyond the marker, so they
  // would all compare equal.
  if (FixedSize(type) == 0 && type != kCevtLpwstr) return false;
  return (order.flags & ~(kCedbSortCaseInsensitive | kCedbSortUnknownFirst)) == 0;
}

// Creating and opening by name both use this key, so names that fold alike count as one name,
// while the row keeps the spelling given.
std::u16string DatabaseNameKey(std::u16string_view name) { return FoldCase(name); }

}  // namespace quorvel::platform
