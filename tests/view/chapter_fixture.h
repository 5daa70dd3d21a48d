// Chapters made from literal bytes, laid out on the fixed-metrics context
// (every character 6 pixels wide, lines 14 high).
#pragma once

#include <memory>
#include <string_view>

#include "platform/fixed_metrics_dc.h"
#include "titles/chapter_content.h"
#include "view/layout.h"

namespace quorvel::testing {

inline std::unique_ptr<CChapterContent> MakeChapter(std::string_view bytes) {
  auto chapter = std::make_unique<CChapterContent>();
  chapter->AppendText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return chapter;
}

inline std::unique_ptr<CChapterContent> LaidOut(std::string_view bytes, int width) {
  auto chapter = MakeChapter(bytes);
  platform::FixedMetricsDC dc;
  LayoutChapter(*chapter, dc, width);
  return chapter;
}

}  // namespace quorvel::testing
