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
// BM_SearchLibraryFull/N: the same at full size, N titles of 4 MB (the
// size of the King James Bible; 400 MB of text for 100), with a third
// query of a rare word (one that 5 to 15 chapters hold) beside the two of
// words every chapter holds. Its set-up makes and indexes the titles (a
// minute or more, an index of about 600 MB), so it runs only when
// QUORVEL_BENCH_FULL=1 is set; the index stays in the temporary folder
// (quorvel-bench-search-full-*, whose name ends in the recipe's number,
// raised when the recipe changes) for the next run, and is made again
// when it is unfinished or of another version of the index.
//
// BM_SearchLibraryFullMatchFloor/N: FTS5's own match of the same three
// queries on the same index, the matching rows counted and nothing
// ranked: what finding the rows takes. A phrase is matched by reading the
// positions of both its words in every row that holds them, so a phrase
// of words every chapter holds costs as much at this size however the
// rows are ranked.
//
// BM_IndexUpToDate/N: Update of a device folder of N one-chapter titles
// the index already holds, nothing changed: the folder listing with each
// file's stamp and the index's own table. Against BM_LibraryScanFloor/N
// (bench_library.cpp, the same kind of device): to stay within twice it.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/fixture_cache.h"
#include "maker/content_builder.h"
#include "maker/pseudo_english.h"
#include "maker/title_writer.h"
#include "platform/device_file_system.h"
#include "platform/memory_file_system.h"
#include "search/search_index.h"
#include "search/search_query.h"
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
  return bench::CachedFixture<SearchLibrary>(count);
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

// The rows of the index at path, or -1 when it cannot be read.
int64_t RowCount(const std::string& path) {
  sqlite3* db = nullptr;
  int64_t rows = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM rows", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW) {
      rows = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return rows;
}

// Whether the folder holds a finished index: "complete" names its rows.
bool Finished(const std::string& folder) {
  std::ifstream marker(folder + "/complete");
  int64_t rows = -1;
  return marker >> rows && rows > 0 && RowCount(folder + "/search.db") == rows;
}

// A word of the index that between 5 and 15 rows hold, the same for the
// same index.
std::string RareWord(const std::string& dbPath) {
  sqlite3* db = nullptr;
  std::string word;
  if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
      sqlite3_exec(db, "CREATE VIRTUAL TABLE temp.words USING fts5vocab(main, passages, 'row')", nullptr, nullptr,
                   nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT term FROM temp.words WHERE doc BETWEEN 5 AND 15 AND length(term) > 6 "
                               "ORDER BY term LIMIT 1", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      word = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return word;
}

// N titles of 4 MB indexed into a folder of the temporary folder that a
// later run finds again: made anew when the folder holds no finished
// index of this recipe ("complete" holds its rows once it is finished).
struct FullLibrary {
  explicit FullLibrary(int count) {
    folder = (std::filesystem::temp_directory_path() /
              ("quorvel-bench-search-full-" + std::to_string(count) + "x4096k-1")).string();
    if (!Finished(folder)) Make(count);
    std::vector<std::string> rebuilt;
    index = std::make_unique<SearchIndex>(folder, false, &rebuilt);
    if (!rebuilt.empty()) {  // an index of another version
      index.reset();
      Make(count);
      index = std::make_unique<SearchIndex>(folder, false);
    }
    rareWord = RareWord(folder + "/search.db");
  }

  void Make(int count) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    platform::MemoryFileSystem fs;
    // The titles are made on a few threads: the maker's compression is
    // what takes the time.
    std::vector<maker::Bytes> files(static_cast<size_t>(count));
    std::vector<std::thread> makers;
    const int threads = 3;
    for (int t = 0; t < threads; ++t) {
      makers.emplace_back([&files, count, t] {
        for (int i = t; i < count; i += threads) {
          files[static_cast<size_t>(i)] = LargeTitle("Title " + std::to_string(i), static_cast<uint32_t>(100 + i),
                                                     4u << 20, static_cast<uint32_t>(7 + i));
        }
      });
    }
    for (std::thread& m : makers) m.join();
    for (int i = 0; i < count; ++i) {
      fs.AddFile("\\My Documents\\t" + std::to_string(i) + ".pdb", std::move(files[static_cast<size_t>(i)]));
    }
    {
      SearchIndex made(folder, false);
      made.Update(fs, ListLibraryFiles(fs, {"\\My Documents"}));
    }
    const int64_t rows = RowCount(folder + "/search.db");
    std::ofstream(folder + "/complete") << rows << "\n";
  }

  std::string folder;
  std::unique_ptr<SearchIndex> index;
  std::string rareWord;
};

FullLibrary& TheFullLibrary(int count) {
  return bench::CachedFixture<FullLibrary>(count);
}

const char* const kFullLabels[] = {"three words", "phrase", "a rare word"};

// The query of each variant: words every chapter holds, a phrase of them,
// a word few chapters hold.
std::string FullQuery(const FullLibrary& library, int which) {
  return which == 0 ? "the and of" : which == 1 ? "\"of the\"" : library.rareWord;
}

void BM_SearchLibraryFull(benchmark::State& state) {
  FullLibrary& library = TheFullLibrary(static_cast<int>(state.range(0)));
  const std::string query = FullQuery(library, static_cast<int>(state.range(1)));
  if (query.empty()) {
    state.SkipWithError("the index holds no rare word");
    return;
  }
  size_t hits = 0;
  for (auto _ : state) {
    const std::vector<SearchHit> page = library.index->Search(query, {});
    hits = page.size();
    benchmark::DoNotOptimize(page);
  }
  if (hits == 0) state.SkipWithError("no hits");
  state.SetLabel(kFullLabels[state.range(1)]);
  state.counters["indexBytes"] = static_cast<double>(library.index->SizeInBytes());
}

// The floor under BM_SearchLibraryFull (see the top of the file).
void BM_SearchLibraryFullMatchFloor(benchmark::State& state) {
  FullLibrary& library = TheFullLibrary(static_cast<int>(state.range(0)));
  const std::string query = FullQuery(library, static_cast<int>(state.range(1)));
  sqlite3* db = nullptr;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_open_v2((library.folder + "/search.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, "SELECT count(*) FROM passages WHERE passages MATCH ?1", -1, &s, nullptr) != SQLITE_OK) {
    state.SkipWithError("the index cannot be read");
    sqlite3_close(db);
    return;
  }
  const std::string match = TranslateSearchQuery(query);
  int64_t rows = 0;
  for (auto _ : state) {
    sqlite3_bind_text(s, 1, match.data(), static_cast<int>(match.size()), SQLITE_STATIC);
    if (sqlite3_step(s) == SQLITE_ROW) rows = sqlite3_column_int64(s, 0);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  state.SetLabel(kFullLabels[state.range(1)]);
  state.counters["rows"] = static_cast<double>(rows);
}

// Registered only when asked for (see the top of the file).
const bool kFullRegistered = [] {
  const char* full = std::getenv("QUORVEL_BENCH_FULL");
  if (full && std::strcmp(full, "1") == 0) {
    benchmark::RegisterBenchmark("BM_SearchLibraryFull", BM_SearchLibraryFull)
        ->Args({100, 0})
        ->Args({100, 1})
        ->Args({100, 2})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SearchLibraryFullMatchFloor", BM_SearchLibraryFullMatchFloor)
        ->Args({100, 0})
        ->Args({100, 1})
        ->Args({100, 2})
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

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
  SmallLibrary& library = bench::CachedFixture<SmallLibrary>(count);
  for (auto _ : state) {
    const IndexSummary s = library.index->Update(*library.fs, ListLibraryFiles(*library.fs, {"\\My Documents"}));
    if (s.unchanged != count) state.SkipWithError("titles were indexed again");
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_IndexUpToDate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
