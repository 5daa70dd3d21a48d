// The behaviour every device file system shares, run against each one.
// A test file instantiates FileSystemContract with a factory of its own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/files.h"

namespace quorvel::platform::testing {

struct FileSystemMaker {
  std::string label;
  // Gives a fresh, empty device file system.
  std::function<std::unique_ptr<IFileSystem>()> make;
};

class FileSystemContract : public ::testing::TestWithParam<FileSystemMaker> {
 protected:
  void SetUp() override { fs_ = GetParam().make(); }

  void Put(const std::string& path, const std::string& bytes) {
    auto f = fs_->Create(path);
    f->Write(bytes.data(), bytes.size());
    f->Close();
  }

  std::string Get(const std::string& path) {
    auto bytes = ReadWholeFile(*fs_, path);
    return std::string(bytes.begin(), bytes.end());
  }

  std::unique_ptr<IFileSystem> fs_;
};

inline std::string MakerName(const ::testing::TestParamInfo<FileSystemMaker>& info) {
  return info.param.label;
}

}  // namespace quorvel::platform::testing
