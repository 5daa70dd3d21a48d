// Loading one picture through the run-time PNG library into a CDib: the
// image viewer's load of an image file record, the title cover's decode of
// its intro image, and qtitle's picture commands all go through here.
//
// The library and the open file are held from a successful load until
// Release (or destruction); a load that fails releases whatever it had
// obtained and leaves the bitmap empty, so nothing half-loaded stays
// behind. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "library/dib.h"
#include "platform/files.h"
#include "platform/png_library.h"

namespace quorvel {

// The largest picture decoded: the decoder needs 8 bytes a pixel.
inline constexpr uint64_t kMaxPicturePixels = uint64_t{16} << 20;

enum class PictureError {
  kNone,
  kNoLibrary,       // "ImageDlg: Cannot load PNG utility library."
  kNoEntryPoints,   // "ImageDlg: Cannot get function addresses."
  kCannotOpenFile,  // "ImageDlg: Cannot open image database file."
  kNoRecord,        // "ImageDlg: Cannot match image record."
  kInitFailed,      // "ImageDlg: Error initializing image."
  kBitsFailed,      // "ImageDlg: Error reading image bits."
  kDibFailed,       // "ImageDlg: Error setting DIB bitmap."
};

// The message the image viewer shows for an error ("" for kNone).
const char* PictureErrorMessage(PictureError error);

class PictureLoader {
 public:
  // library and fs must outlive the loader.
  PictureLoader(platform::IPngLibrary& library, platform::IFileSystem& fs) : library_(library), fs_(fs) {}
  ~PictureLoader() { Release(); }
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;

  // Record `record` of the image file at imagePath into dib: loads the
  // library, opens the file, finds the record's offset in the record list
  // and decodes the PNG stream there. Releases what was held before.
  PictureError Load(const std::string& imagePath, uint16_t record, CDib& dib);

  // Loads the library alone (the title cover opens its file itself).
  PictureError LoadLibrary();
  // Decodes the PNG stream at offset of file into dib, the library
  // loaded; the caller keeps file open until Release. A picture of more than
  // kMaxPicturePixels gives kBitsFailed before anything is allocated.
  PictureError Decode(platform::IFile& file, uint64_t offset, CDib& dib);

  // Ends the decoder's picture (PNGUnInit, once per successful init),
  // closes the file and unloads the library.
  void Release();

  // What the library loader said when it failed.
  const std::string& LoadDetail() const { return detail_; }

 private:
  PictureError Fail(PictureError error);

  platform::IPngLibrary& library_;
  platform::IFileSystem& fs_;
  std::unique_ptr<platform::IPngDecoder> decoder_;
  std::unique_ptr<platform::IFile> file_;
  bool initialised_ = false;
  std::string detail_;
};

// Offset of record `record` in the record list of an open container file;
// false when the file is too short for the header or the entry, or the
// list holds fewer than record + 1 entries. Read errors throw
// platform::FileError.
bool FindRecordOffset(platform::IFile& file, uint16_t record, uint32_t& offset);

}  // namespace quorvel
