// What the chapter header shows: the chapter name in title case, cut to
// fit, and whether the chapter offers links of a kind.
#pragma once

#include <string>
#include <string_view>

#include "platform/graphics.h"
#include "titles/title_features.h"
#include "view/render/chapter_layout.h"

namespace quorvel::render {

constexpr int kHeaderTextMaxWidth = 190;
constexpr size_t kHeaderNameMaxChars = 31;

// The name (at most 31 characters) in lower case with the first letter a-z
// of every word (at the start and after each space) in upper case; when it
// measures wider than 190 pixels on dc, characters are dropped from its end
// until it does not and "..." is appended.
std::u16string HeaderText(platform::IDeviceContext& dc, std::u16string_view name);

// Whether the chapter offers links of the kind: for kind 1 in a title with
// link kinds, a link target of kind 1; otherwise a link of that kind whose
// text, its bytes from 0x20 to 0x7A, is neither empty nor only '*'.
bool HasQuickLinks(const LaidOutChapter& chapter, const TitleFeatures& features, int kind);

}  // namespace quorvel::render
