// Case folding of 16-bit text, for comparisons without regard to case.
//
// Simple (one-to-one) case folding of the Basic Multilingual Plane: Latin,
// Greek, Cyrillic, Armenian, Georgian and the rest fold as Unicode says,
// "ß" stays "ß" (no expansion to "ss"), final sigma folds to sigma.
// Surrogates are left as they are. Pure functions, thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::platform {

// The case folding of one character (itself when it has none).
char16_t FoldCase(char16_t c);

// The text with every character folded.
std::u16string FoldCase(std::u16string_view text);

// <0, 0 or >0 as a sorts before, with or after b when both are folded,
// comparing 16-bit code units.
int CompareFolded(std::u16string_view a, std::u16string_view b);

// Whether a and b are equal without regard to case.
bool EqualsFolded(std::u16string_view a, std::u16string_view b);

}  // namespace quorvel::platform
