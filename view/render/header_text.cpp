/*
 * Prepares two things for a chapter header: a title-cased name trimmed to a pixel width measured
 * on the caller's context, and a yes-or-no answer on whether a kind of link has anything to show.
 * The two functions share no state.
 */
#include "view/render/header_text.h"

#include <algorithm>

namespace quorvel::render {
namespace {

char16_t Lower(char16_t c) {
  // In Latin-1 these capitals sit 32 below their small letters; 0xD7 is the multiplication sign,
  // not a letter.
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 32);
  return c;
}

}  // namespace

std::u16string HeaderText(platform::IDeviceContext& dc, std::u16string_view name) {
  std::u16string text(name.substr(0, kHeaderNameMaxChars));
  bool wordStart = true;
  for (char16_t& c : text) {
    c = Lower(c);
    if (wordStart && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    wordStart = c == u' ';
  }
  if (dc.GetTextExtent(text).cx <= kHeaderTextMaxWidth) return text;
  while (!text.empty() && dc.GetTextExtent(text).cx > kHeaderTextMaxWidth) text.pop_back();
  return text + u"...";
}

bool HasQuickLinks(const LaidOutChapter& chapter, const TitleFeatures& features, int kind) {
  if (kind == 1 && features.linkKinds) {
    return std::any_of(chapter.targets.begin(), chapter.targets.end(),
                       [](const CTargetRec& t) { return t.kind == 1; });
  }
  const std::string_view text = chapter.TextView();
  for (const CLinkRec& link : chapter.links) {
    // An offset at or past the end is skipped because substr would throw there; an overlong length
    // is merely clipped.
    if (link.kind != kind || link.textOffset >= text.size()) continue;
    bool shown = false, allStars = true;
    for (char ch : text.substr(link.textOffset, link.length)) {
      const auto b = static_cast<uint8_t>(ch);
      if (b < 0x20 || b > 0x7A) continue;
      shown = true;
      allStars = allStars && b == '*';
    }
    if (shown && !allStars) return true;
  }
  return false;
}

}  // namespace quorvel::render
