/*
 * Steps the text size along a fixed ladder of point sizes and keeps it in the store. Reading
 * accepts exact ladder sizes only, while stepping takes any size and starts from the nearest rung.
 */
#include "view/reader/text_size.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "library/settings_store.h"

namespace quorvel::reader {
namespace {

// Must stay ascending, since a step moves by index.
constexpr std::array<unsigned, 13> kLadder{6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28};

size_t NearestRung(unsigned points) {
  size_t best = 0;
  for (size_t i = 1; i < kLadder.size(); ++i) {
    // The strict comparison keeps the smaller rung on a tie: 13 lies 1 from both 12 and 14 and
    // counts as 12, so it steps up to 14 and down to 11.
    if (std::labs(static_cast<long>(kLadder[i]) - static_cast<long>(points)) <
        std::labs(static_cast<long>(kLadder[best]) - static_cast<long>(points))) {
      best = i;
    }
  }
  return best;
}

}  // namespace

unsigned StepTextPoints(unsigned points, int step) {
  if (step == 0) return kBaseTextPoints;
  const size_t rung = NearestRung(points);
  if (step > 0) return kLadder[std::min(rung + 1, kLadder.size() - 1)];
  return kLadder[rung == 0 ? 0 : rung - 1];
}

unsigned ReadTextPoints(platform::IRegistry& registry) {
  const uint32_t stored = ReadSettingNumber(registry, kPreferencesSection, kTextSizeValue, kBaseTextPoints);
  return std::find(kLadder.begin(), kLadder.end(), stored) != kLadder.end() ? stored : kBaseTextPoints;
}

void WriteTextPoints(platform::IRegistry& registry, unsigned points) {
  WriteSettingNumber(registry, kPreferencesSection, kTextSizeValue, points);
}

}  // namespace quorvel::reader
