// A format 4 title's introduction: the text and the picture its cover
// shows, each in a record named by the header record (intro text record,
// intro image record; 0 = none).
//
// The text is the text record's bytes up to its end or its first zero byte,
// each " \n" (a space and a line feed) read as a line end; the picture is
// the image record's bytes, a PNG stream as stored (not decoded here).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "titles/title.h"

namespace quorvel {

struct TitleIntro {
  std::vector<std::u16string> lines;  // the text's lines through the device code page
  std::vector<uint8_t> picture;       // the image record's bytes
  bool HasCover() const { return !lines.empty() && !picture.empty(); }
};

// The introduction of an open title; empty for formats 0-3, for record
// numbers of 0 or beyond the record list. Throws platform::FileError when
// the file cannot be read.
TitleIntro ReadTitleIntro(const CTitle& title);

}  // namespace quorvel
