/*
 * Keeps the chapter text in one zero-terminated buffer and moves the recorded offsets along
 * whenever a marker is inserted into it.
 */
#include "titles/chapter_content.h"

#include <cstring>

namespace quorvel {

CChapterContent::CChapterContent() : text_(kTextStep, 0) {}

void CChapterContent::Reserve(size_t length) {
  // Room for the text of `length` bytes and its zero byte.
  if (length < text_.size()) return;
  // Rounds up past length, so the zero byte fits too: a length of 16384 gives 32768, not 16384.
  size_t capacity = (length / kTextStep + 1) * kTextStep;
  text_.resize(capacity, 0);
}

bool CChapterContent::AppendText(const uint8_t* bytes, size_t n) {
  if (n > TextRoom()) return false;
  Reserve(length_ + n);
  std::memcpy(text_.data() + length_, bytes, n);
  length_ += n;
  text_[length_] = 0;
  return true;
}

void CChapterContent::SetTextByte(size_t pos, uint8_t b) {
  if (pos < length_) text_[pos] = b;
}

bool CChapterContent::InsertMarker(size_t pos, uint32_t id) {
  if (length_ >= kMaxTextLength || pos > length_) return false;
  Reserve(length_ + 1);
  // Move the text from pos up by one, its zero byte included.
  std::memmove(text_.data() + pos + 1, text_.data() + pos, length_ - pos + 1);
  text_[pos] = kMarkerByte;
  ++length_;
  for (CLinkRec& link : links) {
    // A link that starts exactly at pos moves as well, so its offset still names its first text
    // byte and not the marker.
    if (link.textOffset >= pos) ++link.textOffset;
  }
  for (CTargetRec& target : targets) {
    if (target.textOffset >= pos) ++target.textOffset;
  }
  for (uint16_t& marker : markerOffsets) {
    if (marker >= pos) ++marker;
  }
  annotationIds.push_back(id);
  // The length check at the top keeps pos at 65534 or less, so it fits 16 bits.
  markerOffsets.push_back(static_cast<uint16_t>(pos));
  return true;
}

}  // namespace quorvel
