// The streamed ZIP archive read back by libzip: every entry comes out as
// it went in, whatever it packs to (nothing, well, not at all), stored or
// deflated, with the sizes and CRC its headers claim.
#include "export/zip_writer.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <random>
#include <string>
#include <vector>

#include "export/export_error.h"

namespace quorvel::exporter {
namespace {

// Bytes that deflate cannot pack: the packed entry is larger than a
// quarter of them, up to deflate's bound.
std::string Noise(size_t n) {
  std::mt19937 random(7);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random() & 0xFF);
  return s;
}

std::string Repeated(size_t n) {
  std::string s;
  while (s.size() < n) s += "In the beginning God created the heaven and the earth. ";
  return s.substr(0, n);
}

TEST(ZipWriter, EveryEntryReadsBackAsWritten) {
  const struct {
    const char* name;
    std::string bytes;
    bool deflate;
  } entries[] = {
      {"mimetype", "application/epub+zip", false},
      {"empty", "", true},
      {"tiny", "x", true},
      {"text", Repeated(300'000), true},          // packs to far less than a quarter
      {"noise", Noise(200'000), true},            // packs to more than it is
      {"small noise", Noise(3'000), true},
      {"stored noise", Noise(100'000), false},    // larger than a flush, stored
      {"\xC3\xA9t\xC3\xA9.txt", "UTF-8 name", true},
  };
  std::string archive;
  ZipWriter zip([&](const char* data, size_t n) { archive.append(data, n); });
  for (const auto& e : entries) zip.Add(e.name, e.bytes, e.deflate, 1700000000);
  zip.Close();
  EXPECT_THROW(zip.Add("late", "x", true, 0), ExportError);

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  ASSERT_NE(source, nullptr);
  zip_t* z = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  ASSERT_NE(z, nullptr) << zip_error_strerror(&error);
  ASSERT_EQ(zip_get_num_entries(z, 0), static_cast<zip_int64_t>(std::size(entries)));
  for (zip_uint64_t i = 0; i < std::size(entries); ++i) {
    const auto& e = entries[i];
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(z, i, 0, &st), 0);
    EXPECT_STREQ(st.name, e.name);
    EXPECT_EQ(st.comp_method, e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE) << e.name;
    std::string bytes(st.size + 1, '\0');  // one more: a longer entry shows
    zip_file_t* f = zip_fopen_index(z, i, 0);
    ASSERT_NE(f, nullptr) << e.name;
    const zip_int64_t n = zip_fread(f, bytes.data(), bytes.size());
    zip_fclose(f);
    ASSERT_GE(n, 0) << e.name;  // a bad CRC or stream fails the read
    bytes.resize(static_cast<size_t>(n));
    EXPECT_TRUE(bytes == e.bytes) << e.name << ": " << bytes.size() << " bytes, not " << e.bytes.size();
  }
  zip_close(z);
}

}  // namespace
}  // namespace quorvel::exporter
