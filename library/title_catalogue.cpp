/*
 * Keeps all titles in one vector divided at scanned_: the scan's titles lie below it, those opened
 * from elsewhere from it on. A scan calls Clear and then AppendTitle for each path, and whatever
 * adds or removes a scanned title must move the boundary with it. The lookups walk from the front
 * and take the first match, so a scanned title wins over one from elsewhere.
 */
#include "library/title_catalogue.h"

#include <string>

#include "platform/case_fold.h"

namespace quorvel {

TitleCatalogue::TitleCatalogue(platform::IFileSystem& fs) : fs_(fs) {}

void TitleCatalogue::Clear() {
  titles_.erase(titles_.begin(), titles_.begin() + static_cast<std::ptrdiff_t>(scanned_));
  scanned_ = 0;
  scannedOnce_ = true;
}

bool TitleCatalogue::AppendTitle(std::string path) {
  auto title = std::make_shared<CTitle>(fs_, std::move(path));
  // Asked before the insert, which moves the pointer away.
  const bool read = title->HasDatabaseHeader();
  // Goes in at the boundary, not at the end: with 3 scanned titles and 1 from elsewhere the new
  // one gets index 3 and the other moves to 4.
  titles_.insert(titles_.begin() + static_cast<std::ptrdiff_t>(scanned_), std::move(title));
  ++scanned_;
  return read;
}

// title must not be null, as it is dereferenced when compared. A replaced entry keeps its index.
size_t TitleCatalogue::AddOutsideTitle(std::shared_ptr<CTitle> title) {
  for (size_t i = scanned_; i < titles_.size(); ++i) {
    // File systems are compared by address: the same path in another one is another title.
    if (titles_[i]->GetPath() == title->GetPath() && &titles_[i]->FileSystem() == &title->FileSystem()) {
      titles_[i] = std::move(title);
      return i;
    }
  }
  titles_.push_back(std::move(title));
  return titles_.size() - 1;
}

std::shared_ptr<CTitle> TitleCatalogue::At(size_t index) const {
  return index < titles_.size() ? titles_[index] : nullptr;
}

bool TitleCatalogue::Replace(size_t index, std::shared_ptr<CTitle> title) {
  // Null is refused because the lookups dereference entries without a check.
  if (index >= titles_.size() || !title) return false;
  titles_[index] = std::move(title);
  return true;
}

bool TitleCatalogue::Remove(size_t index) {
  if (index >= titles_.size()) return false;
  titles_.erase(titles_.begin() + static_cast<std::ptrdiff_t>(index));
  // Taking out a scanned title moves the boundary down with it; one from elsewhere leaves it
  // alone.
  if (index < scanned_) --scanned_;
  return true;
}

bool TitleCatalogue::DeleteTitleFile(size_t index) {
  if (index >= titles_.size()) return false;
  // A throw from Delete skips the Remove below, so the entry stays along with its file.
  titles_[index]->FileSystem().Delete(titles_[index]->GetPath());
  return Remove(index);
}

namespace {

// "#<id>" against the ID printed as "%ld" of a 32-bit long; "0" never
// matches.
bool NameMatchesTitleId(std::u16string_view rest, uint32_t titleId) {
  // As a signed number 0xFFFFFFFF prints as "-1", so "#-1" names it. The texts must be equal, so
  // "#007" does not name ID 7.
  const std::string printed = std::to_string(static_cast<int32_t>(titleId));
  if (printed == "0" || rest.size() != printed.size()) return false;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != static_cast<char16_t>(printed[i])) return false;
  }
  return true;
}

}  // namespace

uint16_t TitleCatalogue::FindCatalogueTitle(std::u16string_view name) const {
  const bool byId = !name.empty() && name.front() == u'#';
  // Stopping below kNoTitle keeps each result within 16 bits and distinct from the value for no
  // match.
  for (size_t i = 0; i < titles_.size() && i < kNoTitle; ++i) {
    const CTitle& t = *titles_[i];
    if (!t.HasDatabaseHeader()) continue;
    if (byId ? NameMatchesTitleId(name.substr(1), t.GetTitleId()) : platform::EqualsFolded(name, t.GetName())) {
      return static_cast<uint16_t>(i);
    }
  }
  return kNoTitle;
}

// The same walk as FindCatalogueTitle, with the test for an ID and both comparisons left to the
// helpers for link targets.
uint16_t TitleCatalogue::FindCatalogueTarget(std::string_view targetTitle) const {
  const bool byId = IsTitleIdTarget(targetTitle);
  for (size_t i = 0; i < titles_.size() && i < kNoTitle; ++i) {
    const CTitle& t = *titles_[i];
    if (!t.HasDatabaseHeader()) continue;
    if (byId ? TargetMatchesTitleId(targetTitle, t.GetTitleId()) : TargetMatchesTitleName(targetTitle, t.GetName())) {
      return static_cast<uint16_t>(i);
    }
  }
  return kNoTitle;
}

}  // namespace quorvel
