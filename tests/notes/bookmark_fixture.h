// A notes context on either object store for the bookmark and category
// dialog tests, with helpers that write and read records directly.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "notes/bookmark_item_list.h"
#include "notes/bookmark_rec.h"
#include "notes/bookmark_texts.h"
#include "notes/category_rec.h"
#include "platform/object_store_memory.h"
#include "platform/object_store_sqlite.h"
#include "platform/object_store_wrapper.h"
#include "platform/user_interface.h"
#include "tests/platform/temp_dir.h"
#include "tests/message_box_script.h"

namespace quorvel::testing {

// Records every message box and answers from a script; a question the
// script does not answer fails the test.
class AnsweringUi : public MessageBoxScript {
 public:
  int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    EXPECT_EQ(caption, kBookmarkMessageCaption);
    Record(text, flags);
    if ((flags & 0xF) == platform::kMbOk) return platform::kIdOk;
    if (const std::optional<int> a = NextAnswer()) return *a;
    ADD_FAILURE() << "unexpected question: " << text;
    return platform::kIdNo;
  }
};

// Passes every call on, except that opening a database named in failOpen
// fails as a damaged store would.
class FailingOpenStore : public platform::ObjectStoreWrapper {
 public:
  using ObjectStoreWrapper::ObjectStoreWrapper;
  platform::CeHandle CeOpenDatabase(platform::CEOID* oid, std::u16string_view name, platform::CEPROPID sort,
                                    uint32_t flags) override {
    if (failOpen.count(std::u16string(name))) {
      failed_ = true;
      return platform::kInvalidHandle;
    }
    failed_ = false;
    return ObjectStoreWrapper::CeOpenDatabase(oid, name, sort, flags);
  }
  uint32_t GetLastError() const override {
    return failed_ ? platform::kErrorFileCorrupt : ObjectStoreWrapper::GetLastError();
  }
  std::set<std::u16string> failOpen;

 private:
  bool failed_ = false;
};

// Parameter: true for the SQLite store, false for the memory store.
class BookmarkDialogTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam())
      base_ = std::make_unique<platform::SqliteObjectStore>(dir_ / "system.db");
    else
      base_ = std::make_unique<platform::MemoryObjectStore>();
    store_ = std::make_unique<FailingOpenStore>(*base_);
    ctx_ = std::make_unique<NotesContext>(*store_, NotesProgram::kReader);
  }

  NotesContext& notes() { return *ctx_; }
  FailingOpenStore& store() { return *store_; }

  bool IsOpen(NotesDb db) { return ctx_->State(db).handle != platform::kInvalidHandle; }

  int32_t AddCategory(const std::u16string& name) {
    EXPECT_TRUE(CCategoryRec::OpenDb(notes()));
    CCategoryRec rec(notes());
    rec.name = name;
    EXPECT_TRUE(rec.Write());
    CCategoryRec::CloseDb(notes());
    return static_cast<int32_t>(rec.oid);
  }

  // A bookmark in chapter "Chapter".
  platform::CEOID WriteBookmark(const std::u16string& title, const std::u16string& description,
                                int32_t category = 0, const std::u16string& note = {}, uint16_t chapter = 0,
                                int32_t position = 0) {
    EXPECT_TRUE(CBookmarkRec::OpenDb(notes()));
    CBookmarkRec rec(notes());
    rec.titleName = title;
    rec.chapterName = u"Chapter";
    rec.description = description;
    rec.note = note;
    rec.category = category;
    rec.chapter = chapter;
    rec.position = position;
    EXPECT_TRUE(rec.Write());
    CBookmarkRec::CloseDb(notes());
    return rec.oid;
  }

  // The bookmark with that identifier; reset (IsEnd) when there is none.
  CBookmarkRec ReadBookmark(platform::CEOID id) {
    CBookmarkRec rec(notes());
    EXPECT_TRUE(CBookmarkRec::OpenDb(notes()));
    rec.SeekById(id);
    CBookmarkRec::CloseDb(notes());
    return rec;
  }

  void DeleteBookmark(platform::CEOID id) {
    EXPECT_TRUE(CBookmarkRec::OpenDb(notes()));
    CBookmarkRec rec(notes());
    rec.oid = id;
    EXPECT_TRUE(rec.Delete());
    CBookmarkRec::CloseDb(notes());
  }

  // Every category name in the store's order.
  std::vector<std::u16string> CategoryNames() {
    std::vector<std::u16string> names;
    EXPECT_TRUE(CCategoryRec::OpenDb(notes()));
    CCategoryRec rec(notes());
    for (bool ok = rec.SeekFirst(); ok; ok = rec.SeekNext()) names.push_back(rec.name);
    CCategoryRec::CloseDb(notes());
    return names;
  }

  AnsweringUi ui_;

 private:
  platform::testing::TempDir dir_;
  std::unique_ptr<platform::IObjectStore> base_;
  std::unique_ptr<FailingOpenStore> store_;
  std::unique_ptr<NotesContext> ctx_;
};

// The texts of a list, in its order.
template <class List>
std::vector<std::u16string> TextsOf(const List& list) {
  std::vector<std::u16string> texts;
  for (const auto& item : list.Items()) texts.push_back(item.text);
  return texts;
}

inline std::u16string SelectedText(const BookmarkItemList& list) {
  return list.Selected() ? list.Selected()->text : std::u16string(u"(none)");
}

// The names the dialog tests use unqualified; a test file brings them in
// with `using namespace testing::bookmark_names;`.
namespace bookmark_names {
using platform::CEOID;
using platform::kIdNo;
using platform::kIdYes;
using testing::SelectedText;
using testing::TextsOf;
using Texts = std::vector<std::u16string>;
}  // namespace bookmark_names

}  // namespace quorvel::testing
