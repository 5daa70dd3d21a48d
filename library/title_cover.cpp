/*
 * Takes two record numbers from the title's header, finds those records in the file and reads the
 * text first, then the picture. The PNG library is loaded before the file is opened, so without it
 * the file is not touched. A failed step gives up the whole cover, so the caller does not get a
 * partly filled one.
 */
#include "library/title_cover.h"

#include <algorithm>

#include "library/picture_loader.h"
#include "platform/code_page.h"
#include "titles/pdb_container.h"

namespace quorvel {
namespace {

// Works on the raw bytes and converts last. Only the space directly before a newline is replaced:
// "a", two spaces, "\nb" keeps the first space and becomes "a \r\nb". A newline with no space
// before it passes unchanged.
std::u16string IntroText(const std::vector<uint8_t>& bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  std::string text(bytes.begin(), end);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\r\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return platform::AnsiToWide(out);
}

}  // namespace

std::optional<TitleCover> ReadTitleCover(platform::IPngLibrary& library, platform::IFileSystem& fs,
                                         const std::string& path, const CTitle& title) {
  const uint16_t imageRecord = title.GetHeader().introImageRecord;
  const uint16_t textRecord = title.GetHeader().introTextRecord;
  if (path.empty() || imageRecord == 0 || textRecord == 0) return std::nullopt;
  PictureLoader loader(library, fs);
  if (loader.LoadLibrary() != PictureError::kNone) return std::nullopt;
  try {
    const std::unique_ptr<platform::IFile> file = fs.OpenRead(path);
    uint8_t header[kDatabaseHeaderSize];
    if (file->Read(header, sizeof header) != sizeof header) return std::nullopt;
    // The count is big-endian: bytes 0x01 0x02 give 258.
    const uint16_t count = static_cast<uint16_t>(header[76] << 8 | header[77]);
    const uint64_t length = file->GetLength();
    uint32_t imageOffset = 0, textOffset = 0, next = 0;
    if (!FindRecordOffset(*file, imageRecord, imageOffset) || !FindRecordOffset(*file, textRecord, textOffset)) {
      return std::nullopt;
    }
    uint64_t textEnd = length;
    // The sum is an int, so record 65535 does not wrap to 0. The last record has no successor and
    // runs to the end of the file.
    if (textRecord + 1 < count) {
      if (!FindRecordOffset(*file, static_cast<uint16_t>(textRecord + 1), next)) return std::nullopt;
      textEnd = next;
    }
    if (imageOffset == 0 || textOffset == 0 || textEnd == 0) return std::nullopt;
    // A text record that ends before it starts or lies past the end.
    if (textEnd < textOffset || textEnd > length) return std::nullopt;

    TitleCover cover;
    cover.caption = title.GetCoverCaption();
    // The checks above keep this difference from going negative and bound the allocation by the
    // file's length.
    std::vector<uint8_t> text(static_cast<size_t>(textEnd - textOffset));
    file->Seek(textOffset);
    if (file->Read(text.data(), text.size()) != text.size()) return std::nullopt;
    cover.introText = IntroText(text);
    if (loader.Decode(*file, imageOffset, cover.picture.Dib()) != PictureError::kNone) return std::nullopt;
    loader.Release();
    return cover;
  } catch (const platform::FileError&) {
    return std::nullopt;
  }
}

}  // namespace quorvel
