#include "library/open_title_model.h"

#include <algorithm>

#include "library/device_title_search.h"
#include "library/library_texts.h"
#include "library/title_folders.h"
#include "platform/case_fold.h"
#include "platform/code_page.h"

namespace quorvel {

OpenTitleModel::OpenTitleModel(LibraryContext& context, std::string requestedFileName)
    : context_(context), requested_(std::move(requestedFileName)) {}

void OpenTitleModel::Initialise() {
  EnsureMyDocumentsFolder(context_.Registry());
  ScanTitleFolders();
}

void OpenTitleModel::ScanTitleFolders() {
  items_.clear();
  paths_.clear();
  context_.Catalogue().Clear();
  std::vector<std::string> failures;
  for (const std::u16string& stored : ReadTitleFolders(context_.Registry())) {
    if (stored.empty()) continue;
    std::string folder = platform::Utf16ToUtf8(stored);
    if (folder.back() != '\\') folder += '\\';
    ListFolder(folder, failures);
  }
  SortItems();
  context_.ScanProgress(true);
  // Reported once the scan is over, so they come after whatever showed
  // while it worked.
  if (platform::IUserInterface* ui = context_.UserInterface()) {
    for (const std::string& failure : failures) ui->ReportError(failure);
  }
  context_.LibraryChanged();
}

void OpenTitleModel::ListFolder(const std::string& folder, std::vector<std::string>& failures) {
  // Held while it is listed and its titles are read: the file system finds
  // the folder once, not once for each title.
  const std::unique_ptr<platform::IFolderHold> hold = context_.FileSystem().HoldFolder(folder);
  std::vector<platform::FindData> found;
  try {
    found = context_.FileSystem().FindFilesWithoutSizes(folder + "*.pdb");
  } catch (const platform::FileError&) {
    return;  // a folder that cannot be listed is skipped like a missing one
  }
  TitleCatalogue& catalogue = context_.Catalogue();
  for (const platform::FindData& file : found) {
    if (file.isDirectory) continue;
    std::string path = folder + file.name;
    if (!IsTitleFilePath(path)) continue;
    paths_.push_back(path);
    const bool read = catalogue.AppendTitle(std::move(path));
    context_.ScanProgress(false);
    // A title that cannot be read is reported; the others are listed.
    if (!read) {
      failures.push_back(catalogue.At(paths_.size() - 1)->LastError());
      continue;
    }
    const int data = static_cast<int>(paths_.size());
    items_.push_back(OpenTitleItem{catalogue.At(paths_.size() - 1)->GetName(), data});
    // Only a title that is listed can be chosen: its path and its own
    // catalogue index go together.
    if (!requested_.empty() && file.name == requested_) {
      chosenPath_ = paths_.back();
      chosenIndex_ = data - 1;
      end_ = DialogEnd::kOk;
    }
  }
}

void OpenTitleModel::SortItems() {
  // A list the scan made in order already (the folder's own order, as
  // often) stays as it is: the check folds as it compares, keeping nothing.
  const auto inOrder = [](const OpenTitleItem& a, const OpenTitleItem& b) {
    return platform::CompareFolded(a.name, b.name) < 0;
  };
  if (std::is_sorted(items_.begin(), items_.end(), inOrder)) return;
  // Else by the folded names, each folded once; stable: equal names keep
  // their scan order.
  std::vector<std::pair<std::u16string, OpenTitleItem>> keyed;
  keyed.reserve(items_.size());
  for (OpenTitleItem& item : items_) keyed.emplace_back(platform::FoldCase(item.name), std::move(item));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) items_[i] = std::move(keyed[i].second);
}

int OpenTitleModel::FirstSelection() const {
  const std::string& path = firstPath_;
  if (items_.empty()) return -1;
  for (size_t i = 0; i < items_.size(); ++i) {
    const int position = items_[i].data;
    if (!path.empty() && position >= 1 && static_cast<size_t>(position) <= paths_.size() &&
        paths_[static_cast<size_t>(position - 1)] == path) {
      return static_cast<int>(i);
    }
  }
  return 0;
}

void OpenTitleModel::Choose(int selectedItem) {
  if (selectedItem < 0 || static_cast<size_t>(selectedItem) >= items_.size()) {
    end_ = DialogEnd::kCancel;
    return;
  }
  const int d = items_[static_cast<size_t>(selectedItem)].data;
  chosenPath_ = paths_[static_cast<size_t>(d - 1)];
  chosenIndex_ = d - 1;
  end_ = DialogEnd::kOk;
}

bool OpenTitleModel::UpdateLibrary() {
  platform::IUserInterface* ui = context_.UserInterface();
  if (!ui || ui->MessageBox(kUpdateLibraryQuestion, kLibraryCaption, platform::kMbYesNo) != platform::kIdYes) {
    return false;
  }
  platform::IFileSystem& fs = context_.FileSystem();
  try {
    if (fs.Exists(kReaderDebugFile)) fs.Delete(kReaderDebugFile);
  } catch (const platform::FileError&) {
    // The debug file is of no concern to the user.
  }
  std::vector<std::u16string> folders = ReadTitleFolders(context_.Registry());
  uint32_t count = static_cast<uint32_t>(folders.size());
  SearchDeviceForTitles(fs, context_.Registry(), folders, count, u"\\");
  ScanTitleFolders();
  return true;
}

}  // namespace quorvel
