// The navigator on a list of 1,000,000 entries: from loading the list to
// its first page drawn by the paint worker, and typing a three-letter
// prefix until the find worker has moved the list and the page is drawn
// again; each against its floor in the same run (the same entries read
// and drawn on the calling thread, the same binary search without
// workers).
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <unistd.h>

#include "maker/title_writer.h"
#include "navigator/index_list_model.h"
#include "navigator/index_prefix_search.h"
#include "platform/fixed_metrics_dc.h"
#include "platform/host_file_system.h"
#include "titles/title.h"

namespace quorvel {
namespace {

constexpr int kPageWidth = 240;
constexpr int kPageHeight = 280;  // 20 lines

struct BigList {
  explicit BigList(int64_t n) {
    maker::TitleDescription d;
    d.name = "Big List";
    d.format = 4;
    d.contents = {maker::ContentsNode::Chapter(0, "Only")};
    d.chapters.assign(4, "text");
    maker::IndexListDescription list{"Words", {}};
    list.entries.reserve(static_cast<size_t>(n));
    std::mt19937 rng(9);
    for (int64_t i = 0; i < n; ++i) {
      // Sorted by construction: a letter pair, then the number.
      char name[32];
      std::snprintf(name, sizeof name, "%c%c%07lld", 'a' + int(i * 26 / n), 'a' + int(i * 676 / n % 26),
                    static_cast<long long>(i));
      list.entries.push_back({name, static_cast<uint16_t>(i % 4), ""});
    }
    d.lists.push_back(std::move(list));
    path = (std::filesystem::temp_directory_path() / ("quorvel-bench-nav-" + std::to_string(::getpid()) + ".pdb"))
               .string();
    const maker::Bytes file = maker::WriteTitle(d).file;
    std::unique_ptr<platform::IFile> out = fs.Create(path);
    out->Write(file.data(), file.size());
    out->Close();
    title = std::make_unique<CTitle>(fs, path);
    if (!title->Open()) std::fprintf(stderr, "navigator bench title does not open: %s\n", title->LastError().c_str());
  }
  ~BigList() { std::filesystem::remove(path); }
  platform::HostFileSystem fs;
  std::string path;
  std::unique_ptr<CTitle> title;
};

BigList& List() {
  static BigList list(1000000);
  return list;
}

// Hands the test thread each page and search result as they come.
class WaitingWindow : public IIndexListWindow {
 public:
  struct Page : IIndexListPage {
    platform::FixedMetricsDC dc;
    platform::IDeviceContext& Dc() override { return dc; }
  };
  std::unique_ptr<IIndexListPage> NewPage(int, int) override { return std::make_unique<Page>(); }
  void PostPage(std::unique_ptr<IIndexListPage> page) override {
    std::lock_guard lock(mutex_);
    pageTop_ = page->top;
    ++pages_;
    changed_.notify_all();
  }
  void PostFound(uint64_t search, int64_t index) override {
    std::lock_guard lock(mutex_);
    found_ = {search, index};
    hasFound_ = true;
    changed_.notify_all();
  }
  // Waits for a page showing `top`.
  void WaitPage(int64_t top) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return pages_ > 0 && pageTop_ == top; });
  }
  // Waits for the result of search `search`.
  int64_t WaitFound(uint64_t search) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return hasFound_ && found_.first == search; });
    hasFound_ = false;
    return found_.second;
  }
  void Reset() {
    std::lock_guard lock(mutex_);
    pages_ = 0;
    pageTop_ = -1;
    hasFound_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int pages_ = 0;
  int64_t pageTop_ = -1;
  bool hasFound_ = false;
  std::pair<uint64_t, int64_t> found_;
};

void BM_NavigatorOpenList(benchmark::State& state) {
  BigList& list = List();
  WaitingWindow window;
  for (auto _ : state) {
    window.Reset();
    IndexListModel model(*list.title, window, {});
    model.Resize(kPageWidth, kPageHeight);
    model.LoadList(u"Words", false);
    window.WaitPage(0);
  }
  state.counters["entries"] = static_cast<double>(list.title->GetListEntryCount(u"Words"));
}
BENCHMARK(BM_NavigatorOpenList)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same first page read and drawn on this thread.
void BM_NavigatorOpenListFloor(benchmark::State& state) {
  BigList& list = List();
  for (auto _ : state) {
    platform::FixedMetricsDC dc;
    std::unique_ptr<platform::IFile> file = list.fs.OpenRead(list.path);
    const int64_t last = list.title->GetListEntryCount(u"Words") - 1;
    DrawIndexListPage(
        dc, {}, kPageWidth, kPageHeight, 0, last, -1, false,
        [&](int64_t i) {
          IndexEntry e;
          list.title->GetIndexLists().ReadIndexEntry(list.fs, u"Words", i, file.get(), false, e);
          return std::optional<std::u16string>(e.name);
        },
        [] { return false; });
    file->Close();
  }
}
BENCHMARK(BM_NavigatorOpenListFloor)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

const char16_t* const kTyped[] = {u"q", u"qm", u"qm0"};

void BM_NavigatorTypePrefix(benchmark::State& state) {
  BigList& list = List();
  WaitingWindow window;
  IndexListModel model(*list.title, window, {});
  model.Resize(kPageWidth, kPageHeight);
  model.LoadList(u"Words", false);
  window.WaitPage(0);
  int64_t top = 0;
  for (auto _ : state) {
    state.PauseTiming();
    model.StartFind(u"");
    window.Reset();
    model.Repaint();
    window.WaitPage(0);
    state.ResumeTiming();
    // Three letters typed: each starts a search; the last one's result
    // moves the list and the page is drawn.
    for (const char16_t* text : kTyped) model.StartFind(text);
    const uint64_t search = model.CurrentSearch();
    const int64_t index = window.WaitFound(search);
    model.ApplyFound(search, index);
    window.WaitPage(index);
    top = model.Top();
  }
  state.counters["top"] = static_cast<double>(top);
}
BENCHMARK(BM_NavigatorTypePrefix)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the last letter's binary search alone, on this thread.
void BM_NavigatorTypePrefixFloor(benchmark::State& state) {
  BigList& list = List();
  std::unique_ptr<platform::IFile> file = list.fs.OpenRead(list.path);
  const int64_t count = list.title->GetListEntryCount(u"Words");
  for (auto _ : state) {
    const std::optional<int64_t> found = FindIndexPrefix(
        count, kTyped[2], false,
        [&](int64_t i) {
          IndexEntry e;
          list.title->GetIndexLists().ReadIndexEntry(list.fs, u"Words", i, file.get(), false, e);
          return std::optional<std::u16string>(e.name);
        },
        [] { return false; });
    benchmark::DoNotOptimize(found);
  }
  file->Close();
}
BENCHMARK(BM_NavigatorTypePrefixFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quorvel
