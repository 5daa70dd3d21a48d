/*
 * Builds the entries of the link list popup from a chapter's links or targets and works out the
 * popup's rectangle. Entries hold indexes into the chapter's vectors, not copies, so they are
 * valid only against the same links and targets. The number of entries then decides the popup's
 * height.
 */
#include "view/reader/reader_view_link_list.h"

#include <algorithm>

#include "platform/code_page.h"

namespace quorvel::reader {
namespace {

std::u16string LinkLabel(const LaidOutChapter& chapter, const CLinkRec& link) {
  std::string bytes;
  const size_t end = std::min(chapter.TextLength(), size_t{link.textOffset} + link.length);
  for (size_t i = link.textOffset; i < end; ++i) {
    // Dropping the codes below 0x20 also drops those MarkSearchHits inserts, so a marked link
    // keeps its plain label.
    if (chapter.Text()[i] >= 0x20) bytes += static_cast<char>(chapter.Text()[i]);
  }
  return platform::AnsiToWide(bytes);
}

bool AgreeOverShorter(const std::u16string& a, const std::u16string& b) {
  const size_t n = std::min(a.size(), b.size());
  return a.compare(0, n, b, 0, n) == 0;
}

}  // namespace

std::vector<LinkListEntry> LinkListEntries(const LaidOutChapter& chapter, const TitleFeatures& features, int kind) {
  std::vector<LinkListEntry> entries;
  if (kind == 1 && features.linkKinds) {
    for (size_t i = 0; i < chapter.targets.size(); ++i) {
      const CTargetRec& target = chapter.targets[i];
      if (target.kind == 1) entries.push_back({platform::AnsiToWide(target.label), -1, static_cast<int>(i)});
    }
    return entries;
  }
  for (size_t i = 0; i < chapter.links.size(); ++i) {
    const CLinkRec& link = chapter.links[i];
    if (link.kind != kind) continue;
    std::u16string label = LinkLabel(chapter, link);
    // An empty label passes this test too and is left out; in AgreeOverShorter it would agree with
    // every other label.
    if (std::all_of(label.begin(), label.end(), [](char16_t c) { return c == u'*'; })) continue;
    const bool repeated = std::any_of(entries.begin(), entries.end(), [&](const LinkListEntry& e) {
      // "Part 1" followed by "Part 12" with the same target name leaves only "Part 1".
      return AgreeOverShorter(e.label, label) && chapter.links[e.link].targetName == link.targetName;
    });
    if (!repeated) entries.push_back({std::move(label), static_cast<int>(i), -1});
  }
  return entries;
}

platform::Rect LinkListPlacement(int kind, const platform::Rect& window, const platform::Rect& client,
                                 size_t entries) {
  // The cap keeps the product within int, at most 200000.
  const int height = kLinkListItemHeight * static_cast<int>(std::min<size_t>(entries, 10000));
  if (kind == 1) {
    const int top = window.top + 20;
    return {window.left + 20, top, window.right - 18, top + height};
  }
  const int bottom = client.bottom + 26;
  // With a client bottom of 600, 5 entries span 526 to 626; 40 entries would start at -174 and are
  // held at 30.
  return {client.left + 50, std::max(bottom - height, 30), client.right, bottom};
}

}  // namespace quorvel::reader
