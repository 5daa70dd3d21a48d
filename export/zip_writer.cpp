#include "export/zip_writer.h"

#include <zip.h>

#include "export/export_error.h"

namespace quorvel::exporter {

ZipWriter::ZipWriter(const std::string& path) : path_(path) {
  int error = 0;
  archive_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive_ == nullptr) {
    zip_error_t e;
    zip_error_init_with_code(&e, error);
    const std::string why = zip_error_strerror(&e);
    zip_error_fini(&e);
    throw ExportError("cannot write " + path + ": " + why);
  }
}

ZipWriter::~ZipWriter() {
  if (archive_) zip_discard(archive_);
}

void ZipWriter::Fail(const std::string& what) {
  const std::string why = archive_ ? zip_strerror(archive_) : "";
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
  throw ExportError("cannot write " + path_ + ": " + what + (why.empty() ? "" : " (" + why + ")"));
}

void ZipWriter::Add(const std::string& name, std::string bytes, bool deflate, std::time_t mtime) {
  if (archive_ == nullptr) throw ExportError("cannot write " + path_ + ": the archive is closed");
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

void ZipWriter::Close() {
  if (archive_ == nullptr) throw ExportError("cannot write " + path_ + ": the archive is closed");
  if (zip_close(archive_) != 0) Fail("the archive cannot be written");
  archive_ = nullptr;
}

}  // namespace quorvel::exporter
