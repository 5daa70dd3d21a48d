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
  if (!fs_.Exists(path_)) {
    fs_.Rename(temp_, path_);
    committed_ = true;
    return;
  }
  const std::string aside = path_ + ".old~";
  if (fs_.Exists(aside)) fs_.Delete(aside);
  fs_.Rename(path_, aside);
  try {
    fs_.Rename(temp_, path_);
  } catch (const platform::FileError&) {
    try {
      fs_.Rename(aside, path_);
    } catch (const platform::FileError&) {
    }
    throw;
  }
  committed_ = true;
  try {
    fs_.Delete(aside);
  } catch (const platform::FileError&) {
  }
}

}  // namespace quorvel::exchange
