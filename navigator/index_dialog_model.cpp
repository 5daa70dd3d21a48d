/*
 * Builds the chooser's texts once in the constructor, picks the entry to show first, and turns the
 * user's choice into an IndexChoice. The chooser's order carries meaning, as entry k stands for
 * list k - 1 of the title. Both Choose methods assign the result only after their checks, so a
 * refusal or an exception leaves the previous one in place.
 */
#include "navigator/index_dialog_model.h"

#include <algorithm>

#include "navigator/index_list_model.h"
#include "platform/case_fold.h"
#include "titles/title.h"

namespace quorvel {

inline constexpr char16_t kContentsEntry[] = u"Contents";
inline constexpr char16_t kIndexEntry[] = u"Index";

IndexDialogModel::IndexDialogModel(CTitle& title, std::u16string preset) : title_(title) {
  chooser_.push_back(kContentsEntry);
  if (!title.Features().listDirectory) {
    // Favourites come before the index to match the title's list numbers. With both, "Index" is
    // entry 2; without favourites it is entry 1.
    if (title.IsFavoritesList(0)) chooser_.push_back(kFavoritesListName);
    if (title.HasListRecord()) chooser_.push_back(kIndexEntry);
  } else {
    for (int i = 0; i < title.GetListCount(); ++i) chooser_.push_back(title.GetListName(i));
  }
  const auto it = std::find(chooser_.begin(), chooser_.end(), preset);
  // A remembered "Contents" also counts as found, and so wins over a title that opens on its
  // index.
  if (!preset.empty() && it != chooser_.end()) {
    initial_ = static_cast<int>(it - chooser_.begin());
  } else if (title.UsesIndexFirst() && chooser_.size() >= 2) {
    initial_ = 1;
  }
}

bool IndexDialogModel::IsFavorites(int entry) const { return entry >= 1 && title_.IsFavoritesList(entry - 1); }

std::u16string IndexDialogModel::ListName(int entry) const {
  if (entry < 1 || entry >= static_cast<int>(chooser_.size())) return {};
  return chooser_[static_cast<size_t>(entry)];
}

const std::u16string& IndexDialogModel::AppendLetter(char16_t letter) {
  find_ += platform::FoldCase(letter);
  return find_;
}

const std::u16string& IndexDialogModel::DeleteLast() {
  if (!find_.empty()) find_.pop_back();
  return find_;
}

bool IndexDialogModel::ChooseChapter(int entry, uint16_t chapter) {
  if (entry < 0 || entry >= static_cast<int>(chooser_.size())) return false;
  result_ = {true, chooser_[static_cast<size_t>(entry)], chapter, {}};
  return true;
}

bool IndexDialogModel::ChooseEntry(int entry, IndexListModel& list) {
  if (entry < 1 || entry >= static_cast<int>(chooser_.size())) return false;
  const std::optional<IndexEntry> chosen = list.ReadSelected();
  if (!chosen || chosen->chapter < 0) return false;
  result_ = {true, chooser_[static_cast<size_t>(entry)], chosen->chapter, chosen->targetName};
  return true;
}

}  // namespace quorvel
