/*
 * Reads both cover records in one opening of the file, then cuts the text bytes into lines and
 * converts each through the device code page. Format, open state and record numbers are checked
 * first, so a title without an introduction returns before that opening.
 */
#include "titles/title_intro.h"

#include <memory>

#include "platform/code_page.h"

namespace quorvel {
namespace {

// Record i of the open title, or nothing when i is 0 or not a record.
std::vector<uint8_t> IntroRecord(const CTitle& title, platform::IFile& file, uint16_t i) {
  if (i == 0 || i >= title.GetRecordCount()) return {};
  return title.ReadRecord(file, i);
}

}  // namespace

TitleIntro ReadTitleIntro(const CTitle& title) {
  TitleIntro intro;
  const TitleHeader& header = title.GetHeader();
  if (!title.Features().intro || !title.IsOpen()) return intro;
  if (header.introImageRecord == 0 && header.introTextRecord == 0) return intro;
  std::unique_ptr<platform::IFile> file = title.FileSystem().OpenRead(title.GetPath());
  intro.picture = IntroRecord(title, *file, header.introImageRecord);
  const std::vector<uint8_t> text = IntroRecord(title, *file, header.introTextRecord);
  file->Close();

  std::string line;
  size_t i = 0;
  for (; i < text.size() && text[i] != 0; ++i) {
    if (text[i] == '\n') {
      // One space belongs to the line end: "Hi \n" gives "Hi", and a second space would stay.
      if (!line.empty() && line.back() == ' ') line.pop_back();
      intro.lines.push_back(platform::AnsiToWide(line));
      line.clear();
    } else {
      line += static_cast<char>(text[i]);
    }
  }
  if (!line.empty()) intro.lines.push_back(platform::AnsiToWide(line));
  return intro;
}

}  // namespace quorvel
