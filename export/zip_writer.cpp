#include "export/zip_writer.h"

#include <zip.h>

#include <cstdio>

#include "export/export_error.h"

namespace quorvel::exporter {
namespace {

constexpr const char* kCannotMake = "cannot make the EPUB archive: ";

[[noreturn]] void FailWith(zip_error_t& error, const std::string& what) {
  const std::string why = zip_error_strerror(&error);
  zip_error_fini(&error);
  throw ExportError(kCannotMake + what + " (" + why + ")");
}

}  // namespace

ZipWriter::ZipWriter() {
  zip_error_t error;
  zip_error_init(&error);
  buffer_ = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (buffer_ == nullptr) FailWith(error, "no buffer");
  archive_ = zip_open_from_source(buffer_, ZIP_TRUNCATE, &error);
  if (archive_ == nullptr) {
    zip_source_free(buffer_);
    buffer_ = nullptr;
    FailWith(error, "cannot start it");
  }
  zip_error_fini(&error);
  // The archive holds the buffer and lets it go when closed; this keeps it
  // to read the result from.
  zip_source_keep(buffer_);
}

ZipWriter::~ZipWriter() { Discard(); }

void ZipWriter::Discard() {
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
  if (buffer_) zip_source_free(buffer_);
  buffer_ = nullptr;
}

void ZipWriter::Fail(const std::string& what) {
  const std::string why = archive_ ? zip_strerror(archive_) : "";
  Discard();
  throw ExportError(kCannotMake + what + (why.empty() ? "" : " (" + why + ")"));
}

void ZipWriter::Add(const std::string& name, std::string bytes, bool deflate, std::time_t mtime) {
  if (archive_ == nullptr) throw ExportError(std::string(kCannotMake) + "the archive is closed");
  // A deque keeps its strings where they are as it grows.
  data_.push_back(std::move(bytes));
  const std::string& held = data_.back();
  zip_source_t* source = zip_source_buffer(archive_, held.data(), held.size(), 0);
  if (source == nullptr) Fail("cannot add " + name);
  const zip_int64_t index = zip_file_add(archive_, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(source);
    Fail("cannot add " + name);
  }
  const zip_uint64_t i = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive_, i, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) != 0 ||
      zip_file_set_mtime(archive_, i, mtime, 0) != 0) {
    Fail("cannot add " + name);
  }
}

std::string ZipWriter::Close() {
  if (archive_ == nullptr) throw ExportError(std::string(kCannotMake) + "the archive is closed");
  if (zip_close(archive_) != 0) Fail("the archive cannot be written");
  archive_ = nullptr;
  data_.clear();
  std::string bytes;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(buffer_, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(buffer_) != 0) {
    Discard();
    throw ExportError(std::string(kCannotMake) + "the archive cannot be read back");
  }
  bytes.resize(static_cast<size_t>(st.size));
  const zip_int64_t got = bytes.empty() ? 0 : zip_source_read(buffer_, bytes.data(), bytes.size());
  zip_source_close(buffer_);
  Discard();
  if (got != static_cast<zip_int64_t>(bytes.size())) {
    throw ExportError(std::string(kCannotMake) + "the archive cannot be read back");
  }
  return bytes;
}

}  // namespace quorvel::exporter
