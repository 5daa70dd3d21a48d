/*
 * Turns a record of a container file into a bitmap by way of a PNG decoder obtained at run time.
 * Load runs the whole path: library, file, record offset, Decode; a caller with its own open file
 * uses LoadLibrary and then Decode. Errors after the library is loaded leave through Fail, which
 * releases everything, so another Decode then needs LoadLibrary first.
 */
#include "library/picture_loader.h"

#include <new>

#include "titles/byte_order.h"
#include "titles/pdb_container.h"

namespace quorvel {

const char* PictureErrorMessage(PictureError error) {
  switch (error) {
    case PictureError::kNone: return "";
    case PictureError::kNoLibrary: return "ImageDlg: Cannot load PNG utility library.";
    case PictureError::kNoEntryPoints: return "ImageDlg: Cannot get function addresses.";
    case PictureError::kCannotOpenFile: return "ImageDlg: Cannot open image database file.";
    case PictureError::kNoRecord: return "ImageDlg: Cannot match image record.";
    case PictureError::kInitFailed: return "ImageDlg: Error initializing image.";
    case PictureError::kBitsFailed: return "ImageDlg: Error reading image bits.";
    case PictureError::kDibFailed: return "ImageDlg: Error setting DIB bitmap.";
  }
  return "";
}

// The record count is the 16-bit number at byte 76 of the header, and the entries follow the
// header directly. With a count of 3, records 0 to 2 are found and 3 is refused.
bool FindRecordOffset(platform::IFile& file, uint16_t record, uint32_t& offset) {
  uint8_t header[kDatabaseHeaderSize];
  file.Seek(0);
  if (file.Read(header, sizeof header) != sizeof header) return false;
  const uint16_t count = GetBigEndian16(header + 76);
  if (record >= count) return false;
  uint8_t entry[kRecordEntrySize];
  file.Seek(kDatabaseHeaderSize + uint64_t{kRecordEntrySize} * record);
  if (file.Read(entry, sizeof entry) != sizeof entry) return false;
  offset = GetBigEndian32(entry);
  return true;
}

PictureError PictureLoader::Fail(PictureError error) {
  Release();
  return error;
}

PictureError PictureLoader::LoadLibrary() {
  Release();
  platform::PngLoad load = library_.Load();
  // Kept before the status is looked at, and left alone by Release, so the text is still there
  // after a failure.
  detail_ = load.detail;
  switch (load.status) {
    case platform::PngLoadStatus::kLoaded: break;
    case platform::PngLoadStatus::kNoLibrary: return PictureError::kNoLibrary;
    case platform::PngLoadStatus::kNoEntryPoints: return PictureError::kNoEntryPoints;
  }
  if (!load.decoder) return PictureError::kNoLibrary;
  decoder_ = std::move(load.decoder);
  return PictureError::kNone;
}

PictureError PictureLoader::Load(const std::string& imagePath, uint16_t record, CDib& dib) {
  dib.Clear();
  if (const PictureError e = LoadLibrary(); e != PictureError::kNone) return e;
  try {
    // Held in the member, not a local, so the file stays open for the decoder after Load returns.
    file_ = fs_.OpenRead(imagePath);
  } catch (const platform::FileError&) {
    return Fail(PictureError::kCannotOpenFile);
  }
  uint32_t offset = 0;
  try {
    if (!FindRecordOffset(*file_, record, offset)) return Fail(PictureError::kNoRecord);
  } catch (const platform::FileError&) {
    return Fail(PictureError::kNoRecord);
  }
  return Decode(*file_, offset, dib);
}

PictureError PictureLoader::Decode(platform::IFile& file, uint64_t offset, CDib& dib) {
  dib.Clear();
  if (!decoder_) return Fail(PictureError::kNoLibrary);
  try {
    file.Seek(offset);
  } catch (const platform::FileError&) {
    return Fail(PictureError::kInitFailed);
  }
  int32_t width = 0, height = 0, bits = 0;
  if (!decoder_->Init(file, width, height, bits)) return Fail(PictureError::kInitFailed);
  // Set only after Init succeeds, so a failed Init is not followed by UnInit.
  initialised_ = true;
  // The decoder's buffer is 8 bytes a pixel, the size taken from the file.
  if (width <= 0 || height <= 0 || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPicturePixels) {
    return Fail(PictureError::kBitsFailed);
  }
  // The limit above keeps this at 128 MiB or less: 4096 by 4096 is just allowed, 4097 by 4096 is
  // not.
  const size_t size = size_t{8} * static_cast<size_t>(width) * static_cast<size_t>(height);
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[size]);
  if (!buffer || !decoder_->GetImageBits(width, height, bits, {buffer.get(), size})) {
    return Fail(PictureError::kBitsFailed);
  }
  DibHeader header;
  header.width = width;
  header.height = height;
  header.bitCount = static_cast<uint16_t>(bits);
  // The range test comes before SetBitmap because the cast above drops high bits: 65537 would pass
  // as 1.
  if (bits < 0 || bits > 0xFFFF || !dib.SetBitmap(header, {buffer.get(), size})) {
    return Fail(PictureError::kDibFailed);
  }
  return PictureError::kNone;
}

// The order matters: the decoder ends its picture while the file it reads is still open, and is
// destroyed last. A second call finds nothing to do.
void PictureLoader::Release() {
  if (decoder_ && initialised_) decoder_->UnInit();
  initialised_ = false;
  if (file_) {
    try {
      file_->Close();
    } catch (const platform::FileError&) {
      // A file opened for reading has nothing to flush.
    }
    file_.reset();
  }
  decoder_.reset();
}

}  // namespace quorvel
