// Decompressing chapters: the title's phrase decoder against zlib on the
// same text. The text is about 4 MB of pseudo-English in chapters of 48 KB,
// made into a format 4 title by the maker; zlib compresses each chapter on
// its own at level 9. Both report the content bytes they produce per second,
// and the stored size of each as a ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/zlib_baseline.h"
#include "maker/content_stream.h"
#include "maker/pseudo_english.h"
#include "maker/title_writer.h"
#include "platform/memory_file_system.h"
#include "titles/title.h"

namespace {

using quorvel::maker::Bytes;

constexpr size_t kTextBytes = 4u << 20;
// 4 MB over 48 KB gives about 85 chapters. The size is a threshold for closing a chapter, not a
// limit on its length.
constexpr size_t kChapterBytes = 48u << 10;

std::vector<std::string> ChapterStreams() {
  std::vector<std::string> chapters;
  std::vector<std::string> paragraphs;
  size_t size = 0;
  for (std::string& p : quorvel::maker::PseudoEnglishParagraphs(kTextBytes, 2024)) {
    // The size must be added before the paragraph is moved away. Each paragraph counts one byte
    // more than its text: with paragraphs of 600 bytes, 81 make 48681, still under 49152, and the
    // 82nd closes the chapter at 49282.
    size += p.size() + 1;
    paragraphs.push_back(std::move(p));
    if (size >= kChapterBytes) {
      chapters.push_back(quorvel::maker::MakeChapterStream("Chapter " + std::to_string(chapters.size() + 1),
                                                           paragraphs));
      paragraphs.clear();
      size = 0;
    }
  }
  // The paragraphs left after the last full chapter make a shorter one; when the text ends exactly
  // with a full chapter there is none.
  if (!paragraphs.empty()) chapters.push_back(quorvel::maker::MakeChapterStream("Last", paragraphs));
  return chapters;
}

// The title made once, opened, with its chapter records read.
struct Fixture {
  Fixture() : streams(ChapterStreams()) {
    quorvel::maker::TitleDescription d;
    d.name = "Bench";
    d.format = 4;
    std::vector<quorvel::maker::ContentsNode> items;
    for (size_t k = 0; k < streams.size(); ++k) {
      items.push_back(quorvel::maker::ContentsNode::Chapter(static_cast<uint16_t>(k), "Chapter"));
      contentBytes += streams[k].size();
    }
    d.contents = {quorvel::maker::ContentsNode::Section("Bench", std::move(items))};
    d.chapters = streams;
    // Only WriteTitle is timed here, not the making of the text or the contents tree.
    const auto start = std::chrono::steady_clock::now();
    const quorvel::maker::WrittenTitle written = quorvel::maker::WriteTitle(d);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stats = written.stats;
    fs.AddFile("\\Bench.pdb", written.file);
    title = std::make_unique<quorvel::CTitle>(fs, "\\Bench.pdb");
    if (!title->Open()) std::fprintf(stderr, "bench title does not open: %s\n", title->LastError().c_str());
    // Reading the records now keeps file access out of the timed loops. records[k] belongs to
    // streams[k].
    for (size_t k = 0; k < streams.size(); ++k) {
      records.emplace_back();
      title->ReadChapterRecord(static_cast<int>(k), records.back());
    }
    std::fprintf(stderr, "maker: %zu content bytes in %zu chapters -> %zu chapter bytes + %zu dictionary + %zu tree, "
                "%zu phrases, ratio %.3f, made in %.2f s\n",
                stats.contentBytes, streams.size(), stats.chapterBytes, stats.dictionaryBytes, stats.treeBytes,
                stats.phraseCount, stats.Ratio(), seconds);
  }
  std::vector<std::string> streams;
  size_t contentBytes = 0;
  quorvel::maker::CompressionStats stats;
  // Declared before title, which is built on it, so that title is destroyed first.
  quorvel::platform::MemoryFileSystem fs;
  std::unique_ptr<quorvel::CTitle> title;
  std::vector<std::vector<uint8_t>> records;
};

Fixture& Shared() {
  // Made at the first call and kept, so repeated runs of a benchmark and the other benchmarks use
  // the same title. Each benchmark calls this before its timed loop.
  static Fixture f;
  return f;
}

// Copies the content into a buffer, as a loader filling its text would,
// taking a whole phrase at a time (see quorvel::PhraseRunSink). The buffer
// has room for a full block past the end of the content.
class BufferSink final {
 public:
  explicit BufferSink(uint8_t* out) : start_(out), out_(out) {}
  // The byte 0x03 ends the content: it is stored and counted like the others, and true reports the
  // end to the caller.
  bool Put(uint8_t b) {
    *out_++ = b;
    return b == 0x03;
  }
  // n must not exceed kRunReadable, and kRunReadable bytes must be readable at bytes even when the
  // run is shorter.
  bool PutRun(const uint8_t* bytes, size_t n) {
    // Copies a full block whatever n is, so the copy does not depend on the run's length. The
    // surplus is overwritten by the next run, since out_ moves on by n only.
    std::memcpy(out_, bytes, quorvel::kRunReadable);
    // The search stops at n because the bytes after the run are not content. With n = 5 and 0x03
    // at index 2, out_ moves on by 3 and the last two bytes are dropped.
    if (const void* end = std::memchr(bytes, 0x03, n)) {
      out_ += static_cast<const uint8_t*>(end) - bytes + 1;
      return true;
    }
    out_ += n;
    return false;
  }
  size_t size() const { return static_cast<size_t>(out_ - start_); }

 private:
  uint8_t* start_;
  uint8_t* out_;
};

// Takes the content one byte at a time, as the content parser does.
class CountingSink final {
 public:
  // Without a PutRun, this sink receives even long phrases byte by byte. Nothing is stored, so the
  // time is that of decoding and the calls.
  bool Put(uint8_t b) {
    ++count;
    return b == 0x03;
  }
  size_t count = 0;
};

void BM_DecompressChapter(benchmark::State& state) {
  Fixture& f = Shared();
  const quorvel::PhraseDecoder& decoder = f.title->GetPhraseDecoder();
  const auto dict = f.title->GetPhraseDictionary();
  size_t longest = 0;
  for (const std::string& s : f.streams) longest = std::max(longest, s.size());
  // The last run may begin just before the end of the longest chapter and still writes a full
  // block, hence the extra kRunReadable bytes.
  std::vector<uint8_t> buffer(longest + quorvel::kRunReadable);
  size_t produced = 0;
  for (auto _ : state) {
    // One iteration decodes all chapters, each from the start of the same buffer, so the time
    // shown is for the whole text.
    for (const auto& record : f.records) {
      BufferSink sink(buffer.data());
      decoder.Decompress(dict, record, sink);
      produced += sink.size();
    }
    benchmark::ClobberMemory();
  }
  // produced adds up over all iterations, which is the total the library divides by the elapsed
  // time.
  state.SetBytesProcessed(static_cast<int64_t>(produced));
  state.counters["ratio"] = f.stats.Ratio();
}
BENCHMARK(BM_DecompressChapter)->Unit(benchmark::kMillisecond);

void BM_DecompressChapterPerByte(benchmark::State& state) {
  Fixture& f = Shared();
  const quorvel::PhraseDecoder& decoder = f.title->GetPhraseDecoder();
  const auto dict = f.title->GetPhraseDictionary();
  size_t produced = 0;
  for (auto _ : state) {
    for (const auto& record : f.records) {
      CountingSink sink;
      decoder.Decompress(dict, record, sink);
      produced += sink.count;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(produced));
}
BENCHMARK(BM_DecompressChapterPerByte)->Unit(benchmark::kMillisecond);

void BM_DecompressChapterBitByBit(benchmark::State& state) {
  Fixture& f = Shared();
  // This variant works from the phrase tree itself instead of the title's prepared PhraseDecoder.
  const auto tree = f.title->GetPhraseTree();
  const auto dict = f.title->GetPhraseDictionary();
  size_t produced = 0;
  for (auto _ : state) {
    for (const auto& record : f.records) {
      // A new sink for each record, so the cost of gathering its bytes is part of the measured
      // time.
      quorvel::CollectingSink sink;
      quorvel::DecompressChapter(tree, dict, record, sink);
      produced += sink.Bytes().size();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(produced));
}
BENCHMARK(BM_DecompressChapterBitByBit)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
  Fixture& f = Shared();
  // Packed before the loop, so only inflating is timed.
  const std::vector<Bytes> packed = quorvel::bench::ZlibPack(f.streams);
  size_t packedBytes = 0;
  for (const Bytes& p : packed) packedBytes += p.size();
  // A chapter passes 48 KB by at most its last paragraph and the stream's own bytes; twice the
  // size leaves another 48 KB for them.
  std::vector<uint8_t> buffer(kChapterBytes * 2);
  size_t produced = 0;
  for (auto _ : state) {
    produced += quorvel::bench::ZlibInflateAll(packed, buffer);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(produced));
  // Content bytes over packed bytes, so higher is better: 4 MB packed into 1 MB would give 4.
  state.counters["ratio"] = static_cast<double>(f.contentBytes) / static_cast<double>(packedBytes);
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

}  // namespace
