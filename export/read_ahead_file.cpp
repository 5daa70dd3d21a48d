/*
 * Serves small reads from a window covering the current position, refilling the least recently
 * used window when none does; reads of a window's size or more go straight to the file.
 */
#include "export/read_ahead_file.h"

#include <algorithm>
#include <cstring>

#include "platform/file_error.h"

namespace quorvel::exporter {

size_t ReadAheadFile::Read(void* buf, size_t n) {
  if (n == 0) return 0;
  if (n >= kWindowSize) {
    file_.Seek(pos_);
    const size_t got = file_.Read(buf, n);
    pos_ += got;
    return got;
  }
  Window* hit = nullptr;
  for (Window& w : windows_) {
    if (w.used == 0 || pos_ < w.start) continue;
    const uint64_t end = w.start + w.bytes.size();
    // A short window marks the end of the file, so it also answers reads that run past it: holding
    // 100 bytes from 0, it gives 10 bytes to a read of 20 at 90, and none at 100.
    if (pos_ + n <= end || (w.bytes.size() < kWindowSize && pos_ <= end)) {
      hit = &w;
      break;
    }
  }
  if (hit == nullptr) {
    // Windows not yet filled have used 0 and so are taken before filled ones.
    hit = &*std::min_element(windows_.begin(), windows_.end(),
                             [](const Window& a, const Window& b) { return a.used < b.used; });
    hit->used = 0;  // empty until filled: a failed read leaves nothing stale
    hit->bytes.resize(kWindowSize);
    file_.Seek(pos_);
    size_t got = 0;
    while (got < kWindowSize) {
      const size_t more = file_.Read(hit->bytes.data() + got, kWindowSize - got);
      if (more == 0) break;
      got += more;
    }
    hit->bytes.resize(got);
    hit->start = pos_;
  }
  hit->used = ++clock_;
  const uint64_t at = pos_ - hit->start;
  const size_t count = static_cast<size_t>(std::min<uint64_t>(n, hit->bytes.size() - at));
  if (count > 0) std::memcpy(buf, hit->bytes.data() + at, count);
  pos_ += count;
  return count;
}

void ReadAheadFile::Write(const void*, size_t) {
  throw platform::FileError(platform::FileErrorCause::kAccessDenied, "a file opened for reading");
}

}  // namespace quorvel::exporter
