// Text in title sources: UTF-8 turned into the device code page, with the
// inline markup of paragraphs.
//
// Inline markup: a backslash starts a command or an escape. "\\", "\{",
// "\}" and "\%" stand for the character itself; braces are otherwise kept
// for command arguments, so a bare one is an error. Commands ("\name" and
// their {arguments}) are looked up in InlineText's table; an unknown one is
// an error.
#pragma once

#include <string>
#include <string_view>

namespace quorvel::maker {

// UTF-8 to Windows-1252. Throws SourceError(line) for malformed UTF-8, a
// character the code page lacks, or a control character; tabs become
// spaces.
std::string ToDeviceText(std::string_view utf8, int line);

// A paragraph's text (its lines already joined) as content stream bytes.
// Throws SourceError(line).
std::string InlineText(std::string_view utf8, int line);

}  // namespace quorvel::maker
