// The notes record layer on system.db: visiting one chapter's annotations
// among many, and writing one annotation per transaction against plain
// SQLite inserts of rows of the same size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "notes/annotation_db_source.h"
#include "notes/annotation_key.h"
#include "notes/annotation_rec.h"
#include "platform/code_page.h"
#include "platform/object_store_sqlite.h"
#include "platform/system_db.h"

namespace quorvel {
namespace {

constexpr int kTitles = 500;
constexpr int kChaptersPerTitle = 20;
constexpr int kPerChapter = 10;  // 500 x 20 x 10 = 100,000 annotations

std::string MakeTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
  return ::mkdtemp(tmpl.data());
}

std::u16string TitleName(int t) { return u"Title number " + platform::Utf8ToUtf16(std::to_string(t)); }

const std::u16string kText = u"A note of a typical length, written beside a paragraph.";

// A system.db with 100,000 annotations, made once per run.
struct FilledDevice {
  std::string dir = MakeTempDir();
  std::unique_ptr<platform::SqliteObjectStore> store;
  std::unique_ptr<NotesContext> ctx;

  FilledDevice() {
    store = std::make_unique<platform::SqliteObjectStore>(dir + "/system.db");
    ctx = std::make_unique<NotesContext>(*store, NotesProgram::kReader);
    CAnnotationRec::OpenDb(*ctx);
    CAnnotationRec rec(*ctx);
    // Spread the writes so neighbours in key order were written far apart.
    for (int i = 0; i < kPerChapter; ++i)
      for (int t = 0; t < kTitles; ++t)
        for (int c = 0; c < kChaptersPerTitle; ++c) {
          rec.Reset();
          rec.titleName = TitleName(t);
          rec.chapter = static_cast<uint16_t>(c);
          rec.position = 100 * i + 7;
          rec.text = kText;
          rec.Write();
        }
  }
  ~FilledDevice() {
    ctx.reset();
    store.reset();
    std::filesystem::remove_all(dir);
  }
};

FilledDevice& Filled() {
  static FilledDevice device;
  return device;
}

void BM_FindFirstInChapter(benchmark::State& state) {
  FilledDevice& device = Filled();
  NotesContext& ctx = *device.ctx;
  CAnnotationRec::OpenDb(ctx);
  CAnnotationRec rec(ctx);
  int n = 0;
  int64_t visited = 0;
  for (auto _ : state) {
    const std::u16string title = TitleName((n * 7919) % kTitles);
    const uint16_t chapter = static_cast<uint16_t>((n * 13) % kChaptersPerTitle);
    ++n;
    for (bool ok = rec.FindFirstInChapter(title, chapter); ok; ok = rec.FindNextInChapter(title, chapter))
      ++visited;
  }
  if (visited != static_cast<int64_t>(state.iterations()) * kPerChapter) state.SkipWithError("wrong count");
  state.counters["annotations"] = benchmark::Counter(static_cast<double>(visited), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FindFirstInChapter)->Unit(benchmark::kMicrosecond);

// The chapter loader's whole call: open, visit, close.
void BM_ReadChapterAnnotations(benchmark::State& state) {
  FilledDevice& device = Filled();
  AnnotationDbSource source(*device.ctx);
  std::vector<AnnotationMark> marks;
  int n = 0;
  for (auto _ : state) {
    source.ReadChapterAnnotations(TitleName((n * 7919) % kTitles), static_cast<uint16_t>(n % kChaptersPerTitle),
                                  marks);
    ++n;
    if (marks.size() != kPerChapter) state.SkipWithError("wrong count");
  }
}
BENCHMARK(BM_ReadChapterAnnotations)->Unit(benchmark::kMicrosecond);

void BM_WriteAnnotation(benchmark::State& state) {
  const std::string dir = MakeTempDir();
  {
    platform::SqliteObjectStore store(dir + "/system.db");
    NotesContext ctx(store, NotesProgram::kReader);
    CAnnotationRec::OpenDb(ctx);
    CAnnotationRec rec(ctx);
    int n = 0;
    for (auto _ : state) {
      rec.Reset();
      rec.titleName = TitleName(n % kTitles);
      rec.chapter = static_cast<uint16_t>(n % kChaptersPerTitle);
      rec.position = n;
      rec.text = kText;
      ++n;
      if (!rec.Write()) state.SkipWithError("write failed");
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteAnnotation)->Unit(benchmark::kMicrosecond);

// What one annotation occupies in the store: its encoded properties and
// its sort key.
size_t AnnotationRowBytes() {
  const std::u16string key = MakeAnnotationKey(TitleName(123), 12, 12345);
  const size_t props = (8 + 2 * key.size()) + (8 + 2 * kText.size());
  const size_t sortKey = 1 + 2 * key.size();
  return props + sortKey;
}

// The baseline of writing an annotation: SQLite itself inserting a row of
// the bytes an annotation occupies (AnnotationRowBytes) in a transaction of
// its own, into a table with no index but its key; no lookup, encoding or
// sort key made.
void BM_SqliteInsertBaseline(benchmark::State& state) {
  const std::string dir = MakeTempDir();
  {
    platform::SystemDb db(dir + "/system.db");
    db.Exec("CREATE TABLE rows(id INTEGER PRIMARY KEY, data BLOB NOT NULL)");
    platform::Statement insert(db, "INSERT INTO rows(data) VALUES(?1)");
    std::string row(AnnotationRowBytes(), 'r');
    int n = 0;
    for (auto _ : state) {
      row[n % row.size()] = static_cast<char>('a' + n % 26);
      ++n;
      platform::Transaction t(db);
      sqlite3_bind_blob(insert.get(), 1, row.data(), static_cast<int>(row.size()), SQLITE_STATIC);
      insert.Step();
      insert.Reset();
      t.Commit();
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SqliteInsertBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel
