// Fuzz target: any bytes as a title file. Opening must fail cleanly or
// succeed; every chapter of an opened title decompresses the same through
// the bit-by-bit walk and the table decoder (per byte and per phrase).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/memory_file_system.h"
#include "titles/content_sink.h"
#include "titles/decompress.h"
#include "titles/phrase_decoder.h"
#include "titles/title.h"

namespace {

constexpr char kPath[] = "\\My Documents\\Fuzz.pdb";

// Records the stream; ends at the end code like the content parser's
// simplest form.
class Recorder final : public quorvel::IContentSink {
 public:
  bool Put(uint8_t byte) override {
    bytes.push_back(byte);
    return byte == 0x03;
  }
  std::vector<uint8_t> bytes;
};

class RunRecorder final {
 public:
  bool Put(uint8_t byte) {
    bytes.push_back(byte);
    return byte == 0x03;
  }
  bool PutRun(const uint8_t* run, size_t n) {
    uint8_t block[quorvel::kRunReadable];
    std::memcpy(block, run, sizeof block);  // the whole promised block is readable
    for (size_t i = 0; i < n; ++i) {
      if (Put(block[i])) return true;
    }
    return false;
  }
  std::vector<uint8_t> bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quorvel::platform::MemoryFileSystem fs;
  fs.AddFile(kPath, std::vector<uint8_t>(data, data + size));
  quorvel::CTitle title(fs, kPath);
  const uint32_t idBefore = title.GetTitleId();
  if (!title.Open()) {
    CHECK(!title.IsOpen() && !title.LastError().empty());
    return 0;
  }
  CHECK(title.GetTitleId() == idBefore);
  const int count = title.GetChapterCount();
  CHECK(count >= 0 && title.GetFirstChapterRecord() + count <= title.GetRecordCount());
  const auto tree = title.GetPhraseTree();
  const auto dict = title.GetPhraseDictionary();
  for (int k = 0; k < count; ++k) {
    std::vector<uint8_t> record;
    CHECK(title.ReadChapterRecord(k, record));
    Recorder walk;
    const quorvel::DecompressResult expected = quorvel::DecompressChapter(tree, dict, record, walk);
    Recorder tables;
    CHECK(title.GetPhraseDecoder().Decompress(dict, record, static_cast<quorvel::IContentSink&>(tables)) ==
          expected);
    CHECK(tables.bytes == walk.bytes);
    RunRecorder runs;
    CHECK(title.GetPhraseDecoder().Decompress(dict, record, runs) == expected);
    CHECK(runs.bytes == walk.bytes);
  }
  std::vector<uint8_t> ignored;
  CHECK(!title.ReadChapterRecord(count, ignored));
  std::u16string titleName, chapterName;
  for (int k = -1; k <= count; ++k) title.GetChapterNames(k, titleName, chapterName);
  title.Clear();
  CHECK(title.GetTitleId() == idBefore);
  return 0;
}
