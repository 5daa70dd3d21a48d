// Reading a title's content as the reader does.
//
// BM_DecodeChapter: the whole DecodeChapter (chapter record read,
// decompression, content parsing) on about 4 MB of pseudo-English in
// chapters of 48 KB, made by the maker as a format 4 title with what real
// chapters hold: links (the argument: links per 1000 words; to a target in
// the chapter, to another chapter, to the web), bold and italic words, a
// target at every paragraph, an automatic number now and then. It reports
// the display text it produces per second; BM_ZlibInflateContent inflates
// the same streams with zlib (each chapter compressed on its own at level
// 9) for comparison.
//
// BM_IndexPrefixSearch: the Index navigator's binary search by prefix
// (open the list's file, compare each probe's name without regard to case,
// then check the prefix) over a list of 1,000,000 entries made by the
// maker, in a title file on the host file system, reading every probe with
// ReadIndexEntry. One search per iteration, the prefixes taken in turn
// from a set of 1 to 6 letters, most of which some entry has.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/fixture_cache.h"
#include "bench/zlib_baseline.h"
#include "maker/content_builder.h"
#include "maker/pseudo_english.h"
#include "maker/title_writer.h"
#include "platform/case_fold.h"
#include "platform/code_page.h"
#include "platform/host_file_system.h"
#include "platform/memory_file_system.h"
#include "titles/chapter_content.h"
#include "titles/decode_chapter.h"
#include "titles/title.h"

namespace {

using namespace quorvel;

constexpr size_t kTextBytes = 4u << 20;
constexpr size_t kChapterBytes = 48u << 10;

// One paragraph's words with links (linksPer1000 of every 1000 words, to a
// target in the chapter, to another chapter and to the web in turn), bold
// and italic words and automatic numbers among them.
void Paragraph(maker::ContentBuilder& b, const std::string& text, size_t& word, size_t& links, int linksPer1000,
               size_t paragraph, size_t chapters) {
  b.Paragraph().Target({"p" + std::to_string(paragraph), "", 0});
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string w = text.substr(start, end - start);
    const size_t n = word++;
    const bool link = (n + 1) * linksPer1000 / 1000 > n * linksPer1000 / 1000;
    if (w.empty()) {
    } else if (link) {
      switch (links++ % 3) {
        case 0:
          b.Link({w, "", "", "p" + std::to_string(paragraph / 2), {}});
          break;
        case 1:
          b.Link({w, "", std::to_string(n % chapters + 1), "", {}});
          break;
        default:
          b.Link({w, "http://www.example.org/" + w, "", "", maker::kLinkKindWeb});
          break;
      }
    } else if (n % 40 == 11 || n % 40 == 23) {
      b.Bold().Text(w).Plain();
    } else if (n % 40 == 35) {
      b.Italic().Text(w).Plain();
    } else if (n % 40 == 39) {
      b.Number().Text(" " + w);
    } else {
      b.Text(w);
    }
    if (end < text.size()) b.Text(" ");
    start = end + 1;
  }
}

struct ContentFixture {
  explicit ContentFixture(int linksPer1000) {
    const std::vector<std::string> paragraphs = maker::PseudoEnglishParagraphs(kTextBytes, 1611);
    const size_t chapters = kTextBytes / kChapterBytes + 1;
    size_t word = 0, links = 0;
    size_t i = 0;
    while (i < paragraphs.size()) {
      maker::ContentBuilder b(4);
      b.Caption("Chapter " + std::to_string(streams.size() + 1));
      size_t size = 0;
      for (size_t p = 0; i < paragraphs.size() && size < kChapterBytes; ++i, ++p) {
        Paragraph(b, paragraphs[i], word, links, linksPer1000, p, chapters);
        size += paragraphs[i].size();
      }
      streams.push_back(b.Finish());
    }
    maker::TitleDescription d;
    d.name = "Content";
    d.format = 4;
    std::vector<maker::ContentsNode> items;
    for (size_t k = 0; k < streams.size(); ++k) {
      items.push_back(maker::ContentsNode::Chapter(static_cast<uint16_t>(k), "Chapter " + std::to_string(k + 1)));
    }
    d.contents = {maker::ContentsNode::Section("Content", std::move(items))};
    d.chapters = streams;
    fs.AddFile("\\Content.pdb", maker::WriteTitle(d).file);
    title = std::make_unique<CTitle>(fs, "\\Content.pdb");
    if (!title->Open()) std::fprintf(stderr, "bench title does not open: %s\n", title->LastError().c_str());
  }
  std::vector<std::string> streams;
  platform::MemoryFileSystem fs;
  std::unique_ptr<CTitle> title;
};

ContentFixture& Content(int linksPer1000) {
  return bench::CachedFixture<ContentFixture>(linksPer1000);
}

// Argument: links per 1000 words.
void BM_DecodeChapter(benchmark::State& state) {
  ContentFixture& f = Content(static_cast<int>(state.range(0)));
  AnyTitleInstalled installed;
  NoAnnotations none;
  size_t produced = 0;
  size_t links = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < f.streams.size(); ++k) {
      std::unique_ptr<CChapterContent> c = DecodeChapter(*f.title, static_cast<int>(k), installed, none);
      produced += c->TextLength();
      links += c->links.size();
      benchmark::DoNotOptimize(c);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(produced));
  state.counters["links/chapter"] =
      static_cast<double>(links) / static_cast<double>(f.streams.size()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DecodeChapter)->Arg(0)->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond);

void BM_ZlibInflateContent(benchmark::State& state) {
  ContentFixture& f = Content(static_cast<int>(state.range(0)));
  const std::vector<std::vector<uint8_t>> packed = bench::ZlibPack(f.streams);
  std::vector<uint8_t> buffer(kChapterBytes * 4);
  size_t produced = 0;
  for (auto _ : state) {
    produced += bench::ZlibInflateAll(packed, buffer);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(produced));
}
BENCHMARK(BM_ZlibInflateContent)->Arg(0)->Arg(10)->Arg(25)->Unit(benchmark::kMillisecond);

// ---- prefix search ----

constexpr size_t kEntries = 1000000;

// Made-up words from syllables, names of one to three of them.
std::vector<maker::IndexEntryDescription> Entries() {
  static const char* const kSyllables[] = {"an", "ba", "cor", "de", "el", "fa", "gri", "ho", "is", "ju", "ka", "lo",
                                           "mer", "ni", "or", "pa", "qui", "ra", "sto", "tu", "ul", "ve", "wa", "xe",
                                           "yo", "za", "th", "ch", "ou", "ea"};
  std::mt19937 rng(2024);
  const auto word = [&] {
    std::string w;
    const int n = 2 + static_cast<int>(rng() % 3);
    for (int i = 0; i < n; ++i) w += kSyllables[rng() % std::size(kSyllables)];
    if (rng() % 5 == 0) w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
  };
  std::vector<maker::IndexEntryDescription> entries;
  entries.reserve(kEntries);
  for (size_t i = 0; i < kEntries; ++i) {
    std::string name = word();
    for (int k = static_cast<int>(rng() % 3); k > 0; --k) name += " " + word();
    entries.push_back({name, static_cast<uint16_t>(i % 10), i % 2 ? "t" + std::to_string(i % 1000) : ""});
  }
  maker::SortIndexEntries(entries);
  return entries;
}

struct ListFixture {
  ListFixture() {
    maker::TitleDescription d;
    d.name = "Big Index";
    d.format = 4;
    d.contents = {maker::ContentsNode::Chapter(0, "Only")};
    d.chapters.assign(10, "\x02text");
    d.lists = {{"Index", Entries()}};
    // Prefixes: the starts of entries spread over the list, and a few no
    // entry has.
    for (size_t i = 0; i < 64; ++i) {
      const std::string& name = d.lists[0].entries[(i * 15485863u) % kEntries].name;
      prefixes.push_back(platform::AnsiToWide(name.substr(0, 1 + i % 6)));
    }
    for (const char16_t* p : {u"zzz", u"qx", u"Aa", u"ea ea"}) prefixes.push_back(p);
    path = (std::filesystem::temp_directory_path() / ("quorvel-bench-index-" + std::to_string(::getpid()) + ".pdb"))
               .string();
    const maker::Bytes file = maker::WriteTitle(d).file;
    std::unique_ptr<platform::IFile> out = fs.Create(path);
    out->Write(file.data(), file.size());
    out->Close();
    std::fprintf(stderr, "index bench: %zu entries, title file %zu bytes\n", kEntries, file.size());
    title = std::make_unique<CTitle>(fs, path);
    if (!title->Open()) std::fprintf(stderr, "bench title does not open: %s\n", title->LastError().c_str());
  }
  ~ListFixture() { std::filesystem::remove(path); }
  platform::HostFileSystem fs;
  std::string path;
  std::unique_ptr<CTitle> title;
  std::vector<std::u16string> prefixes;
};

ListFixture& List() {
  static ListFixture f;
  return f;
}

// The navigator's search: the index of the entry to scroll to, or -1.
int64_t PrefixSearch(CTitle& title, std::u16string_view list, std::u16string_view text, int64_t& probes) {
  const int64_t last = title.GetListEntryCount(list) - 1;
  std::unique_ptr<platform::IFile> file = title.FileSystem().OpenRead(title.GetListFilePath(list));
  IndexLists& lists = title.GetIndexLists();
  IndexEntry e;
  int64_t lo = 0, hi = last, mid = 0;
  int compare = 0;
  while (hi >= lo) {
    mid = lo + (hi - lo) / 2;
    lists.ReadIndexEntry(title.FileSystem(), list, mid, file.get(), false, e);
    ++probes;
    compare = platform::CompareFolded(e.name, text);
    if (compare == 0) break;
    if (compare < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  if (compare < 0) ++mid;
  int64_t found = -1;
  if (mid >= 0 && mid <= last && lists.ReadIndexEntry(title.FileSystem(), list, mid, file.get(), false, e) &&
      e.name.size() >= text.size() && platform::EqualsFolded(std::u16string_view(e.name).substr(0, text.size()), text)) {
    found = mid;
  }
  file->Close();
  return found;
}

void BM_IndexPrefixSearch(benchmark::State& state) {
  ListFixture& f = List();
  size_t next = 0;
  int64_t probes = 0;
  int64_t found = 0;
  for (auto _ : state) {
    const int64_t at = PrefixSearch(*f.title, u"Index", f.prefixes[next++ % f.prefixes.size()], probes);
    found += at >= 0;
    benchmark::DoNotOptimize(at);
  }
  state.counters["probes"] = static_cast<double>(probes) / static_cast<double>(state.iterations());
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IndexPrefixSearch)->Unit(benchmark::kMicrosecond);

}  // namespace
