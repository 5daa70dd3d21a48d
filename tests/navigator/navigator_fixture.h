// Titles with index lists and favourites for the navigator tests, and a
// list window that records the pages and search results its workers post.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "maker/favorites_writer.h"
#include "maker/title_writer.h"
#include "navigator/index_list_model.h"
#include "platform/fixed_metrics_dc.h"
#include "platform/memory_file_system.h"
#include "titles/title.h"

namespace quorvel::testing {

inline constexpr const char* kNavTitlePath = "\\My Documents\\Atlas.pdb";
inline constexpr const char* kNavFavPath = "\\My Documents\\Atlas_fav.pdb";

// A list of the given names (sorted as given), each to chapter k % 3.
inline maker::IndexListDescription NamedList(std::string name, const std::vector<std::string>& names) {
  maker::IndexListDescription list;
  list.name = std::move(name);
  for (size_t k = 0; k < names.size(); ++k) {
    list.entries.push_back({names[k], static_cast<uint16_t>(k % 3), k % 2 ? "t" + std::to_string(k) : ""});
  }
  return list;
}

struct NavigatorTitle {
  platform::MemoryFileSystem fs;
  std::unique_ptr<CTitle> title;

  // format 2-4; lists (formats 2 and 3: at most one); favourites (names,
  // written in the given order) when not empty.
  NavigatorTitle(int format, std::vector<maker::IndexListDescription> lists,
                 const std::vector<std::string>& favorites = {}, uint16_t flags = 0) {
    maker::TitleDescription d;
    d.name = "Atlas";
    d.format = format;
    d.flags = flags;
    d.contents = {maker::ContentsNode::Section(
        "Atlas", {maker::ContentsNode::Chapter(0, "One"), maker::ContentsNode::Chapter(1, "Two"),
                  maker::ContentsNode::Chapter(2, "Three")})};
    d.chapters = {"one", "two", "three"};
    d.lists = std::move(lists);
    fs.AddFile(kNavTitlePath, maker::WriteTitle(d).file);
    if (!favorites.empty()) {
      maker::FavoritesDescription f{"Atlas", {}};
      for (size_t k = 0; k < favorites.size(); ++k) f.entries.push_back({favorites[k], static_cast<uint16_t>(k)});
      fs.AddFile(kNavFavPath, maker::WriteFavoritesFile(f));
    }
    title = std::make_unique<CTitle>(fs, kNavTitlePath);
    EXPECT_TRUE(title->Open()) << title->LastError();
  }
};

// Keeps what the workers post, for the test thread to take.
class RecordingListWindow : public IIndexListWindow {
 public:
  struct Page : IIndexListPage {
    platform::FixedMetricsDC dc;
    platform::IDeviceContext& Dc() override { return dc; }
    // The names drawn, top to bottom.
    std::vector<std::u16string> Names() const {
      std::vector<std::u16string> names;
      for (const platform::DrawCall& c : dc.Calls()) {
        if (c.kind == platform::DrawCall::Kind::kText) names.push_back(c.text);
      }
      return names;
    }
  };

  std::unique_ptr<IIndexListPage> NewPage(int, int) override { return std::make_unique<Page>(); }
  void PostPage(std::unique_ptr<IIndexListPage> page) override {
    std::lock_guard lock(mutex_);
    pages_.emplace_back(static_cast<Page*>(page.release()));
  }
  void PostFound(uint64_t search, int64_t index) override {
    std::lock_guard lock(mutex_);
    found_.push_back({search, index});
  }

  // The newest page once the model's workers are done; a test failure when
  // none was posted.
  std::unique_ptr<Page> LastPage(IndexListModel& model) {
    WaitIdle(model);
    std::lock_guard lock(mutex_);
    if (pages_.empty()) {
      ADD_FAILURE() << "no page was posted";
      return std::make_unique<Page>();
    }
    std::unique_ptr<Page> page = std::move(pages_.back());
    pages_.clear();
    return page;
  }
  static void WaitIdle(IndexListModel& model) {
    while (!model.WorkersIdle()) std::this_thread::yield();
  }
  // Waits for the find worker to end and hands its result to the model, as
  // the window's thread would. False when it found nothing.
  bool DeliverFound(IndexListModel& model) {
    WaitIdle(model);
    std::lock_guard lock(mutex_);
    const bool any = !found_.empty();
    for (const auto& [search, index] : found_) model.ApplyFound(search, index);
    found_.clear();
    return any;
  }
  size_t PagesWaiting() {
    std::lock_guard lock(mutex_);
    return pages_.size();
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<Page>> pages_;
  std::vector<std::pair<uint64_t, int64_t>> found_;
};

}  // namespace quorvel::testing
