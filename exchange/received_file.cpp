#include "exchange/received_file.h"

namespace quorvel::exchange {

ReceivedFile::ReceivedFile(platform::IFileSystem& fs, std::string path)
    : fs_(fs), path_(std::move(path)), temp_(path_ + ".part") {
  file_ = fs_.Create(temp_);
}

ReceivedFile::~ReceivedFile() {
  if (committed_) return;
  try {
    file_.reset();
    fs_.Delete(temp_);
  } catch (const platform::FileError&) {
  }
}

void ReceivedFile::Commit() {
  file_->Close();
  file_.reset();
  fs_.Replace(temp_, path_);
  committed_ = true;
}

}  // namespace quorvel::exchange
