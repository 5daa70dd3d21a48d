/*
 * Passes favourites commands on to the functions that change the file, and turns each result into
 * at most one message and a true or false for the caller.
 */
#include "notes/favorites_model.h"

namespace quorvel {

FavoritesModel::FavoritesModel(CTitle& title, platform::IUserInterface& ui, std::string caption)
    : title_(title), ui_(ui), caption_(std::move(caption)) {}

bool FavoritesModel::Add(std::u16string_view chapterName, uint16_t chapterNumber) {
  return Report(AddFavorite(title_, chapterName, chapterNumber));
}

bool FavoritesModel::Remove(int64_t index) {
  if (ui_.MessageBox(kRemoveFavoriteQuestion, caption_, platform::kMbYesNo | platform::kMbIconQuestion) !=
      platform::kIdYes) {
    return false;
  }
  return Report(RemoveFavorite(title_, index));
}

bool FavoritesModel::Report(const FavoriteChange& change) {
  // An empty message covers success as well as the quiet refusals, so kListed returns false here
  // without a box.
  if (change.message.empty()) return change.Changed();
  if (change.refusal == FavoriteRefusal::kFull) {
    ui_.MessageBox(change.message, "", platform::kMbOk);
  } else {
    ui_.ReportError(change.message);
  }
  return change.Changed();
}

}  // namespace quorvel
