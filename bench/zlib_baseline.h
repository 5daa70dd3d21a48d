// zlib at its best level over the same chapter texts: the general-purpose
// baseline the title decoder's throughput is compared with.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::bench {

// Each stream deflated on its own.
inline std::vector<std::vector<uint8_t>> ZlibPack(const std::vector<std::string>& streams) {
  std::vector<std::vector<uint8_t>> packed;
  for (const std::string& s : streams) {
    uLongf size = compressBound(static_cast<uLong>(s.size()));
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(s.data()), static_cast<uLong>(s.size()), 9);
    out.resize(size);
    packed.push_back(std::move(out));
  }
  return packed;
}

// Inflates every packed stream into buffer; the bytes produced.
inline size_t ZlibInflateAll(const std::vector<std::vector<uint8_t>>& packed, std::vector<uint8_t>& buffer) {
  size_t produced = 0;
  for (const std::vector<uint8_t>& p : packed) {
    uLongf size = static_cast<uLongf>(buffer.size());
    uncompress(buffer.data(), &size, p.data(), static_cast<uLong>(p.size()));
    produced += size;
  }
  return produced;
}

}  // namespace quorvel::bench
