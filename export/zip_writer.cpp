/*
 * Writes ZIP records in order to a caller's sink. Add works out an entry's CRC, packed data and
 * sizes first, so that the local header can carry them, then puts header and data and remembers
 * the entry. Close repeats the remembered entries as the central directory and adds the end
 * record. Put counts the bytes in written_, from which the offsets come, and gathers small pieces
 * in buffer_, so the output is complete only once Close has flushed it.
 */
#include "export/zip_writer.h"

#include <zlib.h>

#include <algorithm>

#include "export/export_error.h"

namespace quorvel::exporter {
namespace {

constexpr const char* kCannotMake = "cannot make the EPUB archive: ";
constexpr size_t kFlushSize = 64 * 1024;
constexpr int kDeflateLevel = 6;

// ZIP stores numbers low byte first: 0x0800 goes out as 00 08.
void Le16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}

void Le32(std::string& s, uint32_t v) {
  Le16(s, v & 0xFFFF);
  Le16(s, v >> 16);
}

bool IsAscii(const std::string& name) {
  for (unsigned char c : name) {
    if (c >= 0x80) return false;
  }
  return true;
}

// Raw deflate of bytes at kDeflateLevel.
std::string Deflated(std::string_view bytes) {
  z_stream z{};
  // Negative window bits make zlib leave out its own header and checksum, which ZIP entries do not
  // have.
  if (deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw ExportError(std::string(kCannotMake) + "the compressor cannot start");
  }
  // The output grows as it fills, from a quarter of the input (what text
  // mostly packs to), up to deflate's bound, rather than taking the bound
  // at once.
  const size_t bound = deflateBound(&z, static_cast<uLong>(bytes.size()));
  // For 100,000 bytes this starts at 25,000 and doubles to 50,000 and on as needed; for small
  // inputs the 4096 floor applies, cut to the bound.
  std::string out(std::min(bound, std::max<size_t>(bytes.size() / 4, 4096)), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  int result = Z_OK;
  while (true) {
    // Worked out anew each round, since the resize below may have moved the buffer; total_out
    // bytes of it are already filled.
    z.next_out = reinterpret_cast<Bytef*>(out.data() + z.total_out);
    z.avail_out = static_cast<uInt>(out.size() - z.total_out);
    result = deflate(&z, Z_FINISH);
    // Under Z_FINISH these two results mean that the output room ran out before the end;
    // Z_STREAM_END or a real error leaves the loop.
    if (result != Z_OK && result != Z_BUF_ERROR) break;
    if (z.avail_out != 0 || out.size() >= bound) break;  // no progress possible
    out.resize(std::min(bound, out.size() * 2));
  }
  out.resize(z.total_out);
  deflateEnd(&z);
  if (result != Z_STREAM_END) throw ExportError(std::string(kCannotMake) + "an entry cannot be compressed");
  return out;
}

// The MS-DOS time and date ZIP keeps (local time, two-second steps, from 1980).
void DosTime(std::time_t t, uint16_t& time, uint16_t& date) {
  std::tm tm{};
  localtime_r(&t, &tm);
  if (tm.tm_year < 80) {
    time = 0;
    date = (1 << 5) | 1;  // 1980-01-01
    return;
  }
  time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  // The year since 1980 sits from bit 9 up, the month in bits 5 to 8 and the day below: 15 March
  // 2024 is 44, 3 and 15, giving 22639.
  date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

}  // namespace

ZipWriter::ZipWriter(std::function<void(const char*, size_t)> out) : out_(std::move(out)) { buffer_.reserve(kFlushSize); }

void ZipWriter::Put(std::string_view bytes) {
  // Checked before counting, so written_ always fits the 32-bit offsets it is cast to.
  if (written_ + bytes.size() > 0xFFFFFFFFu) {
    throw ExportError(std::string(kCannotMake) + "it would be larger than 4 GiB");
  }
  written_ += bytes.size();
  // A piece that would fill the buffer goes out directly, after what was waiting, which keeps the
  // order: with 60,000 bytes waiting, 10,000 more cause two calls of out_.
  if (buffer_.size() + bytes.size() < kFlushSize) {
    buffer_ += bytes;
    return;
  }
  Flush();
  out_(bytes.data(), bytes.size());
}

void ZipWriter::Flush() {
  if (!buffer_.empty()) out_(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void ZipWriter::Add(const std::string& name, std::string_view bytes, bool deflate, std::time_t mtime) {
  if (closed_) throw ExportError(std::string(kCannotMake) + "the archive is closed");
  if (entries_.size() >= 0xFFFF || name.size() > 0xFFFF || bytes.size() > 0xFFFFFFFFu) {
    throw ExportError(std::string(kCannotMake) + "too many or too large entries");
  }
  Entry e;
  e.name = name;
  e.size = static_cast<uint32_t>(bytes.size());
  e.crc = static_cast<uint32_t>(crc32_z(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                                        bytes.size()));
  DosTime(mtime, e.time, e.date);
  // Taken before the header is put, because the central directory must point at the entry's local
  // header.
  e.offset = static_cast<uint32_t>(written_);
  std::string packed;
  if (deflate) {
    packed = Deflated(bytes);
    e.method = 8;
  }
  const std::string_view data = deflate ? std::string_view(packed) : bytes;
  e.compressed = static_cast<uint32_t>(data.size());
  std::string header;
  Le32(header, 0x04034b50);
  Le16(header, 20);                            // version needed: 2.0
  Le16(header, IsAscii(name) ? 0 : 0x0800);  // bit 11: the name is UTF-8
  Le16(header, e.method);
  Le16(header, e.time);
  Le16(header, e.date);
  Le32(header, e.crc);
  Le32(header, e.compressed);
  Le32(header, e.size);
  Le16(header, static_cast<uint32_t>(name.size()));
  Le16(header, 0);  // no extra field
  header += name;
  Put(header);
  Put(data);
  // Recorded only after both parts were put, so an entry whose writing threw is not listed in the
  // directory.
  entries_.push_back(std::move(e));
}

void ZipWriter::Close() {
  if (closed_) throw ExportError(std::string(kCannotMake) + "the archive is closed");
  // Set before anything is written, so a Close that fails partway cannot be repeated and append a
  // second directory.
  closed_ = true;
  const uint32_t start = static_cast<uint32_t>(written_);
  for (const Entry& e : entries_) {
    std::string c;
    Le32(c, 0x02014b50);
    Le16(c, 20);  // made by: MS-DOS attributes, version 2.0
    Le16(c, 20);
    Le16(c, IsAscii(e.name) ? 0 : 0x0800);
    Le16(c, e.method);
    Le16(c, e.time);
    Le16(c, e.date);
    Le32(c, e.crc);
    Le32(c, e.compressed);
    Le32(c, e.size);
    Le16(c, static_cast<uint32_t>(e.name.size()));
    Le16(c, 0);  // extra
    Le16(c, 0);  // comment
    Le16(c, 0);  // disk
    Le16(c, 0);  // internal attributes
    Le32(c, 0);  // external attributes
    Le32(c, e.offset);
    c += e.name;
    Put(c);
  }
  const uint32_t size = static_cast<uint32_t>(written_) - start;
  std::string end;
  Le32(end, 0x06054b50);
  Le16(end, 0);
  Le16(end, 0);
  Le16(end, static_cast<uint32_t>(entries_.size()));
  Le16(end, static_cast<uint32_t>(entries_.size()));
  Le32(end, size);
  Le32(end, start);
  Le16(end, 0);
  Put(end);
  Flush();
}

}  // namespace quorvel::exporter
