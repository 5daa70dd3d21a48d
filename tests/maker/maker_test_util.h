// Helpers for the maker's tests: opening a made title with the reader and
// turning the reader's contents tree back into the maker's form.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "maker/title_description.h"
#include "maker/title_writer.h"
#include "platform/code_page.h"
#include "platform/memory_file_system.h"
#include "titles/content_sink.h"
#include "titles/title.h"

namespace quorvel::testing {

inline std::vector<maker::ContentsNode> ToNodes(const ContentsList& list) {
  std::vector<maker::ContentsNode> out;
  for (const auto& item : list) {
    const std::string name = platform::WideToAnsi(item->GetName());
    if (const CSectionInfo* s = item->AsSection()) {
      out.push_back(maker::ContentsNode::Section(name, ToNodes(s->GetChildren())));
    } else {
      out.push_back(maker::ContentsNode::Chapter(item->AsChapter()->GetChapterIndex(), name));
    }
  }
  return out;
}

// A made title in a memory file system, opened with the reader.
class MadeTitle {
 public:
  static constexpr const char* kPath = "\\My Documents\\Made.pdb";
  explicit MadeTitle(const maker::TitleDescription& d, const maker::CompressorOptions& options = {})
      : written(maker::WriteTitle(d, options)) {
    fs.AddFile(kPath, written.file);
    title = std::make_unique<CTitle>(fs, kPath);
    opened = title->Open();
  }

  // Chapter k's content stream as the reader decompresses it.
  std::string Chapter(int k) {
    CollectingSink sink;
    EXPECT_TRUE(title->DecompressChapter(k, sink)) << title->LastError();
    return sink.Bytes();
  }

  maker::WrittenTitle written;
  platform::MemoryFileSystem fs;
  std::unique_ptr<CTitle> title;
  bool opened = false;
};

}  // namespace quorvel::testing
