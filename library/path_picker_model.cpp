/*
 * Settles where a received title goes: Initialise answers by itself for zero or one folder, and
 * only with two or more fills the list that Ok picks from.
 */
#include "library/path_picker_model.h"

#include "library/library_texts.h"
#include "library/title_folders.h"

namespace quorvel {

void PathPickerModel::Say(const char* text) {
  if (context_.UserInterface()) context_.UserInterface()->MessageBox(text, kLibraryCaption, platform::kMbOk);
}

void PathPickerModel::Initialise() {
  std::vector<std::u16string> folders = ReadTitleFolders(context_.Registry());
  if (folders.empty()) {
    Say(kNoPathToStoreTitle);
    end_ = DialogEnd::kCancel;
    return;
  }
  // Set even when the user must still pick, so a cancelled picker can hold a folder; End tells
  // whether it counts.
  chosen_ = folders.front();
  if (folders.size() == 1) {
    end_ = DialogEnd::kOk;
    return;
  }
  entries_ = std::move(folders);
}

void PathPickerModel::Ok(int selectedEntry) {
  if (selectedEntry < 0 || static_cast<size_t>(selectedEntry) >= entries_.size()) {
    Say(kSelectPathOrCancel);
    return;
  }
  chosen_ = entries_[static_cast<size_t>(selectedEntry)];
  end_ = DialogEnd::kOk;
}

}  // namespace quorvel
