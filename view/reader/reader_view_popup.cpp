// The reader view's link list popup: Quick Navigation and Resource
// Navigation.
#include <new>

#include "view/reader/reader_view.h"
#include "view/reader/reader_view_link_list.h"

namespace quorvel::reader {

void CReaderView::ShowLinkList(int kind) {
  if (popupBusy_) return;
  popupBusy_ = true;
  try {
    RunLinkList(kind);
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
  }
  popupBusy_ = false;
}

void CReaderView::RunLinkList(int kind) {
  if (!chapter_ || !HasQuickLinks(kind)) return;
  const std::vector<LinkListEntry> entries = LinkListEntries(*chapter_, features_, kind);
  std::vector<std::u16string> labels;
  for (const LinkListEntry& e : entries) labels.push_back(e.label);
  // The popup lets messages run, which may load another chapter: what the
  // entries name is kept apart.
  const std::vector<CLinkRec> links = chapter_->links;
  const std::vector<CTargetRec> targets = chapter_->targets;
  // The popup is placed in client coordinates, where the window's
  // rectangle starts at the origin (its screen place is the shell's to add).
  const platform::Rect onScreen = window_.WindowRect();
  const platform::Rect window{0, 0, onScreen.Width(), onScreen.Height()};
  const int chosen = frame_.RunLinkListPopup(labels, LinkListPlacement(kind, window, client_, entries.size()));
  if (chosen < 0 || chosen >= static_cast<int>(entries.size())) return;
  const LinkListEntry& entry = entries[chosen];
  if (entry.link >= 0) {
    FollowToPlace(links[entry.link]);
  } else if (entry.target >= 0) {
    GoToOffset(targets[entry.target].textOffset);
  }
}

}  // namespace quorvel::reader
