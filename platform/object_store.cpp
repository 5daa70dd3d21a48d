/*
 * Turns error codes into message text and gives PropBuffer its copying side. Assign measures the
 * values with BytesNeeded against the buffer's byte budget, then builds new storage for strings
 * and blobs and points the copied values at it. The budget is an accounting figure: the vectors
 * are sized from the data, not from size().
 */
#include "platform/object_store.h"

namespace quorvel::platform {

const char* ObjectStoreErrorText(uint32_t code) {
  switch (code) {
    case kErrorFileNotFound:
      return "no such database";
    case kErrorInvalidHandle:
      return "the database handle is not open";
    case kErrorWriteProtect:
      return "the store is read-only";
    case kErrorGenFailure:
      return "input/output error";
    case kErrorSharingViolation:
      return "the store is locked by another program";
    case kErrorInvalidParameter:
      return "invalid parameter";
    case kErrorDiskFull:
      return "the store is full";
    case kErrorInsufficientBuffer:
      return "the record does not fit the buffer";
    case kErrorAlreadyExists:
      return "a database of that name exists";
    case kErrorNoData:
      return "no such record";
    case kErrorNoMoreItems:
      return "no record there";
    case kErrorFileCorrupt:
      return "the store is damaged or not a database";
    default:
      return "object store error";
  }
}

size_t PropBuffer::BytesNeeded(std::span<const CePropVal> values) {
  size_t n = 0;
  for (const CePropVal& v : values) {
    // A value costs 16 bytes whatever sizeof(CePropVal) is: an I4 and the string "abc" need 16 +
    // 16 + 2 * 4 = 40. A property marked not found costs just its 16.
    n += 16;
    if (v.flags & kCedbPropNotFound) continue;
    if (PropType(v.propid) == kCevtLpwstr) n += 2 * (v.lpwstr.size() + 1);
    if (PropType(v.propid) == kCevtBlob) n += v.blob.size();
  }
  return n;
}

bool PropBuffer::Assign(std::span<const CePropVal> values, bool allowGrow) {
  const size_t needed = BytesNeeded(values);
  if (needed > size_) {
    if (!allowGrow) return false;
    size_ = needed;
  }
  size_t textUnits = 0, blobBytes = 0;
  for (const CePropVal& v : values) {
    if (PropType(v.propid) == kCevtLpwstr) textUnits += v.lpwstr.size() + 1;
    if (PropType(v.propid) == kCevtBlob) blobBytes += v.blob.size();
  }
  std::vector<char16_t> text;
  std::vector<uint8_t> bytes;
  // Exact room up front: the views taken below point into these vectors, and a reallocation would
  // leave the earlier ones dangling.
  text.reserve(textUnits);
  bytes.reserve(blobBytes);
  std::vector<CePropVal> props(values.begin(), values.end());
  for (CePropVal& v : props) {
    if (PropType(v.propid) == kCevtLpwstr) {
      const size_t at = text.size();
      text.insert(text.end(), v.lpwstr.begin(), v.lpwstr.end());
      text.push_back(u'\0');
      v.lpwstr = std::u16string_view(text.data() + at, v.lpwstr.size());
    } else if (PropType(v.propid) == kCevtBlob) {
      const size_t at = bytes.size();
      bytes.insert(bytes.end(), v.blob.begin(), v.blob.end());
      v.blob = std::span<const uint8_t>(bytes.data() + at, v.blob.size());
    }
  }
  // Moving a vector hands over its heap block, so the views stay right. The old content is
  // released only here, after the new one is complete.
  props_ = std::move(props);
  text_ = std::move(text);
  bytes_ = std::move(bytes);
  return true;
}

}  // namespace quorvel::platform
