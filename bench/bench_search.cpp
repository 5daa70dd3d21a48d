// The library's search index against its baselines in the same run.
//
// BM_IndexTitle: a title of about 4 MB of pseudo-English in chapters of
// 48 KB (the recipe of BM_DecodeTitle, bench_find.cpp) decoded and put
// into a new index: to stay within twice BM_DecodeTitle. The counter
// "indexBytes" is the size of that title's index.
//
// BM_IndexTitleFts5Floor: that title's search text put into a bare FTS5
// table, nothing else: the part of BM_IndexTitle that is FTS5's own.
//
// BM_SearchLibrary/N: N titles of 256 KB each (a sixteenth of the text
// of N titles the size of the King James Bible, for the set-up time of a
// shared machine), a three-word query and a phrase query of words every
// chapter holds, with the first page of 20 hits and their snippets
// (targets: each under 20 ms, the page under 50 ms). The rank and the
// marks come from the index's own FTS5 functions (index_functions.h):
// FTS5's bm25() through "ORDER BY rank" ranked each row twice, and its
// highlight() and snippet() took half a second here for such words.
//
// BM_IndexUpToDate/N: Update of a device folder of N one-chapter titles
// the index already holds, nothing changed: the folder listing with each
// file's stamp and the index's own table. Against BM_LibraryScanFloor/N
// (bench_library.cpp, the same kind of device): to stay within twice it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "maker/content_builder.h"
#include "maker/pseudo_english.h"
#include "maker/title_writer.h"
#include "platform/device_file_system.h"
#include "platform/memory_file_system.h"
#include "search/search_index.h"
#include "search/search_text.h"
#include "titles/decode_chapter.h"
#include "titles/title.h"
#include "titles/title_lookup.h"

namespace quorvel {
namespace {

// A fresh host folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A format-4 title of about `bytes` of pseudo-English in 48 KB chapters.
maker::Bytes LargeTitle(const std::string& name, uint32_t id, size_t bytes, uint32_t seed) {
  const std::vector<std::string> paragraphs = maker::PseudoEnglishParagraphs(bytes, seed);
  maker::TitleDescription d;
  d.name = name;
  d.format = 4;
  d.titleId = id;
  std::vector<maker::ContentsNode> items;
  size_t i = 0;
  while (i < paragraphs.size()) {
    maker::ContentBuilder b(4);
    for (size_t size = 0; i < paragraphs.size() && size < (48u << 10); ++i) {
      b.Paragraph().Text(paragraphs[i]);
      size += paragraphs[i].size();
    }
    const uint16_t k = static_cast<uint16_t>(d.chapters.size());
    d.chapters.push_back(b.Finish());
    items.push_back(maker::ContentsNode::Chapter(k, "Chapter " + std::to_string(k + 1)));
  }
  d.contents = {maker::ContentsNode::Section(name, std::move(items))};
  return maker::WriteTitle(d).file;
}

void BM_IndexTitle(benchmark::State& state) {
  static platform::MemoryFileSystem fs;
  static const bool made = (fs.AddFile("\\My Documents\\Find.pdb", LargeTitle("Find", 1, 4u << 20, 2718)), true);
  (void)made;
  const std::vector<LibraryFile> files = ListLibraryFiles(fs, {"\\My Documents"});
  uint64_t bytes = 0;
  for (auto _ : state) {
    SearchIndex index("", true);
    const IndexSummary s = index.Update(fs, files);
    if (s.indexed != 1) state.SkipWithError("the title was not indexed");
    state.PauseTiming();
    bytes = index.SizeInBytes();
    state.ResumeTiming();
  }
  state.counters["indexBytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_IndexTitle)->Unit(benchmark::kMillisecond);

// The same title's search text (decoded and made once, outside the loop)
// put into a bare FTS5 table with the index's tokenizer, in one
// transaction: what FTS5 itself takes, the floor under BM_IndexTitle's
// insert part.
void BM_IndexTitleFts5Floor(benchmark::State& state) {
  platform::MemoryFileSystem fs;
  fs.AddFile("\\My Documents\\Find.pdb", LargeTitle("Find", 1, 4u << 20, 2718));
  CTitle title(fs, "\\My Documents\\Find.pdb");
  if (!title.Open()) {
    state.SkipWithError("the title does not open");
    return;
  }
  std::vector<std::string> texts;
  TitleListLookup lookup;
  NoAnnotations none;
  for (int k = 0; k < title.GetChapterCount(); ++k) {
    const std::unique_ptr<CChapterContent> c = DecodeChapter(title, k, lookup, none);
    if (c) texts.push_back(MakeSearchText(c->TextView()).text);
  }
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE VIRTUAL TABLE t USING fts5(body, tokenize = 'unicode61 remove_diacritics 2'); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t(body) VALUES(?1)", -1, &insert, nullptr);
    for (const std::string& text : texts) {
      sqlite3_bind_text(insert, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("the insert failed");
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  state.counters["chapters"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_IndexTitleFts5Floor)->Unit(benchmark::kMillisecond);

// N large titles indexed once into a device folder of their own.
struct SearchLibrary {
  explicit SearchLibrary(int count) {
    std::filesystem::create_directories(folder.path() + "/files/My Documents");
    for (int i = 0; i < count; ++i) {
      fs.AddFile("\\My Documents\\t" + std::to_string(i) + ".pdb",
                 LargeTitle("Title " + std::to_string(i), static_cast<uint32_t>(100 + i), 256u << 10,
                            static_cast<uint32_t>(7 + i)));
    }
    index = std::make_unique<SearchIndex>(folder.path(), false);
    index->Update(fs, ListLibraryFiles(fs, {"\\My Documents"}));
  }
  TempFolder folder;
  platform::MemoryFileSystem fs;
  std::unique_ptr<SearchIndex> index;
};

SearchLibrary& Library(int count) {
  static std::map<int, std::unique_ptr<SearchLibrary>> libraries;
  std::unique_ptr<SearchLibrary>& l = libraries[count];
  if (!l) l = std::make_unique<SearchLibrary>(count);
  return *l;
}

void BM_SearchLibrary(benchmark::State& state) {
  SearchLibrary& library = Library(static_cast<int>(state.range(0)));
  // Words the pseudo-English holds often enough to fill a page.
  const std::string query = state.range(1) == 0 ? "the and of" : "\"of the\"";
  size_t hits = 0;
  for (auto _ : state) {
    const std::vector<SearchHit> page = library.index->Search(query, {});
    hits = page.size();
    benchmark::DoNotOptimize(page);
  }
  if (hits == 0) state.SkipWithError("no hits");
  state.SetLabel(state.range(1) == 0 ? "three words" : "phrase");
  state.counters["indexBytes"] = static_cast<double>(library.index->SizeInBytes());
}
BENCHMARK(BM_SearchLibrary)->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMillisecond);

// A device folder of N one-chapter titles, as BM_LibraryScanFloor's, and
// its index brought up to date once.
struct SmallLibrary {
  explicit SmallLibrary(int count) {
    std::filesystem::create_directories(folder.path() + "/files/My Documents");
    maker::TitleDescription d;
    d.format = 2;
    d.contents = {maker::ContentsNode::Chapter(0, "One")};
    d.chapters = {"A chapter of a title in a large library."};
    for (int i = 0; i < count; ++i) {
      d.name = "Title " + std::to_string(i);
      d.titleId = static_cast<uint32_t>(1000 + i);
      const maker::Bytes file = maker::WriteTitle(d).file;
      std::ofstream(folder.path() + "/files/My Documents/t" + std::to_string(i) + ".pdb", std::ios::binary)
          .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    fs = std::make_unique<platform::DeviceFileSystem>(folder.path() + "/files");
    index = std::make_unique<SearchIndex>(folder.path(), false);
    index->Update(*fs, ListLibraryFiles(*fs, {"\\My Documents"}));
  }
  TempFolder folder;
  std::unique_ptr<platform::DeviceFileSystem> fs;
  std::unique_ptr<SearchIndex> index;
};

void BM_IndexUpToDate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  static std::map<int, std::unique_ptr<SmallLibrary>> libraries;
  std::unique_ptr<SmallLibrary>& library = libraries[count];
  if (!library) library = std::make_unique<SmallLibrary>(count);
  for (auto _ : state) {
    const IndexSummary s = library->index->Update(*library->fs, ListLibraryFiles(*library->fs, {"\\My Documents"}));
    if (s.unchanged != count) state.SkipWithError("titles were indexed again");
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_IndexUpToDate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
