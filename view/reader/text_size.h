// The reader's text size: the point size of chapter text, chosen from a
// fixed ladder around the 9-point base and kept in the settings store's
// Preferences section as "TextSize".
#pragma once

#include "platform/registry.h"
#include "view/reader/engine.h"
#include "view/render/chapter_layout.h"

namespace quorvel::reader {

inline constexpr char16_t kTextSizeValue[] = u"TextSize";

// The size one step larger (step > 0) or smaller (step < 0) than points on
// the ladder, the base size for step 0. A size off the ladder steps from
// the nearest one; the ends of the ladder stay where they are.
unsigned StepTextPoints(unsigned points, int step);

// The stored text size, the base size when none or a size off the ladder
// is stored.
unsigned ReadTextPoints(platform::IRegistry& registry);
// Stores the text size; a registry that cannot be written keeps the old one.
void WriteTextPoints(platform::IRegistry& registry, unsigned points);

}  // namespace quorvel::reader
