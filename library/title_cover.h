// The title cover (CTitleCoverDlg) without widgets: a format 4 title's
// cover caption, introduction text and intro picture, read through the
// run-time PNG library. The cover is silently skipped (nullopt) when the
// title has none, the library or a record is missing, a record lies past
// the end of the file or ends before it starts, or decoding fails.
#pragma once

#include <optional>
#include <string>

#include "library/image_dialog_model.h"
#include "platform/files.h"
#include "platform/png_library.h"
#include "titles/title.h"

namespace quorvel {

inline constexpr int kCoverBandHeight = 160;  // the picture's band at the top of the dialog

struct TitleCover {
  std::u16string caption;
  // The intro text record up to its end or first zero byte, through the
  // code page, each " \n" turned into "\r\n".
  std::u16string introText;
  // The picture, shown centred at actual size in the band (SetViewSize
  // with the band's size, then Centre(false)).
  ImageDialogModel picture;
};

// Reads the cover of the opened title at path; the library and the file
// are held only while it reads.
std::optional<TitleCover> ReadTitleCover(platform::IPngLibrary& library, platform::IFileSystem& fs,
                                         const std::string& path, const CTitle& title);

}  // namespace quorvel
