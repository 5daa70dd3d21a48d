// Chapters made from literal bytes, laid out on the fixed-metrics context
// (every character 6 pixels wide, lines 14 high).
#pragma once

#include <memory>
#include <string_view>

#include "platform/fixed_metrics_dc.h"
#include "view/render/chapter_layout.h"
#include "view/render/layout.h"

namespace quorvel::testing {
using namespace quorvel::render;

inline std::unique_ptr<LaidOutChapter> MakeChapter(std::string_view bytes) {
  auto chapter = std::make_unique<LaidOutChapter>();
  chapter->AppendText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return chapter;
}

inline std::unique_ptr<LaidOutChapter> LaidOut(std::string_view bytes, int width) {
  auto chapter = MakeChapter(bytes);
  platform::FixedMetricsDC dc;
  LayoutChapter(*chapter, dc, width);
  return chapter;
}

}  // namespace quorvel::testing
