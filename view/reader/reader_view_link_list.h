// What the link list popup offers for a chapter (Quick Navigation, kind 1;
// Resource Navigation, kind 2) and where it drops over the view.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "titles/title_features.h"
#include "view/reader/engine.h"
#include "view/render/chapter_layout.h"

namespace quorvel::reader {

inline constexpr int kLinkListItemHeight = 20;

// One entry: its label and either a link or a link target of the chapter
// (an index into its links or targets; the other is -1).
struct LinkListEntry {
  std::u16string label;
  int link = -1;
  int target = -1;
  bool operator==(const LinkListEntry&) const = default;
};

// For kind 1 in a title with link kinds: every target of kind 1 by its label.
// Otherwise every link of the kind in order, labelled with its text's
// characters from 0x20 up; links labelled only with '*' are left out, and
// so is a link whose label agrees with an earlier entry's over the shorter
// length when both lead to the same target name.
std::vector<LinkListEntry> LinkListEntries(const LaidOutChapter& chapter, const TitleFeatures& features, int kind);

// Kind 1: below the header of the view's window rectangle, 20 pixels an
// entry, 20 in from the left and 18 from the right. Kind 2: rising from 26
// below the client rectangle's bottom, not above 30, 50 in from the left.
platform::Rect LinkListPlacement(int kind, const platform::Rect& window, const platform::Rect& client,
                                 size_t entries);

}  // namespace quorvel::reader
