// Name rules of the device's file system: names are matched without regard
// to case, and folder listings take wildcard patterns. Pure functions,
// thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::platform {

// A UTF-8 name as 16-bit text folded for comparison without regard to case
// (platform/case_fold.h).
std::u16string FoldName(std::string_view name);

// Whether two UTF-8 names are equal without regard to case.
bool NamesEqualNoCase(std::string_view a, std::string_view b);

// Whether a bare name matches a pattern: '*' any run of characters, '?' one
// character, others compared without regard to case. As on the handheld,
// "*.*" matches every name, also one without a dot, and a trailing ".*"
// matches a name that has no extension.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The same for a name and a pattern both folded by FoldName already, for a
// listing that folds the pattern once and each name once.
bool MatchesFoldedPattern(std::u16string_view foldedName, std::u16string_view foldedPattern);

}  // namespace quorvel::platform
