// What the notes commands share: the device's notes opened for a command,
// a user interface that answers the dialogs' questions with Yes and prints
// their messages, number parsing and the bookmark's JSON form.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "notes/bookmark_rec.h"
#include "notes/bookmark_item_list.h"
#include "notes/device_notes.h"
#include "platform/user_interface.h"
#include "platform/json_writer.h"

namespace quorvel::qtitle {

// Messages go to err as "qtitle COMMAND: TEXT"; questions get Yes, as a
// script that asks for a deletion means it.
class NotesCliUi : public platform::IUserInterface {
 public:
  NotesCliUi(std::ostream& err, std::string command) : err_(err), command_(std::move(command)) {}
  int MessageBox(const std::string& text, const std::string&, unsigned flags) override {
    if ((flags & 0xF) == platform::kMbYesNo) return platform::kIdYes;
    err_ << "qtitle " << command_ << ": " << text << "\n";
    shown = true;
    return platform::kIdOk;
  }
  bool shown = false;

 private:
  std::ostream& err_;
  std::string command_;
};

// The device folder's notes; null, with the reason on err, when the folder
// cannot be opened.
std::unique_ptr<DeviceNotes> OpenDeviceNotes(const std::string& device, const std::string& command,
                                             std::ostream& err);

// A whole decimal number that fits in 32 bits (signed or unsigned as T).
bool ParseNotesNumber(const std::string& text, int64_t min, int64_t max, int64_t& value);

// The index of the item whose text is exactly text (case included), or
// BookmarkItemList::kNone.
int ItemOfText(const BookmarkItemList& list, std::u16string_view text);

// {"id", "title", "chapterName", "description", "note", "category",
// "categoryId", "chapter", "position"}; categoryName is "Unfiled" for 0 and
// for a category that no longer exists.
void WriteBookmarkJson(platform::JsonWriter& json, const CBookmarkRec& rec, const BookmarkItemList& categories);

}  // namespace quorvel::qtitle
