// qtitle pictures IMAGEFILE --json and qtitle picture IMAGEFILE RECORD -o
// OUT.png [--rotate 0|90|180|270] [--zoom Z]: a title's picture file as the
// image viewer reads it, through the run-time-loaded PNG library.
#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

#include "library/dib_rotate.h"
#include "library/image_dialog_model.h"
#include "library/picture_loader.h"
#include "maker/png_writer.h"
#include "platform/host_file_system.h"
#include "platform/png_library_dl.h"
#include "titles/pdb_container.h"
#include "tools/qtitle/chapter_loader.h"
#include "tools/qtitle/commands.h"
#include "tools/qtitle/host_files.h"
#include "platform/json_writer.h"

namespace quorvel::qtitle {
namespace {

constexpr const char* kPicturesUsage = "usage: qtitle pictures IMAGEFILE --json";
constexpr const char* kPictureUsage =
    "usage: qtitle picture IMAGEFILE RECORD -o OUT.png [--rotate 0|90|180|270] [--zoom Z]";

// The message of a failed load, with what the library loader said.
std::string LoadFailure(PictureError error, const PictureLoader& loader) {
  std::string text = PictureErrorMessage(error);
  if ((error == PictureError::kNoLibrary || error == PictureError::kNoEntryPoints) && !loader.LoadDetail().empty()) {
    text += " (" + loader.LoadDetail() + ")";
  }
  return text;
}

// The pixels `pictures` decodes in all (16 pictures of the largest size):
// a file of many large pictures is listed in seconds, not minutes. Entries
// past it are listed with an error.
constexpr uint64_t kListedPixelBudget = 16 * kMaxPicturePixels;

// What `pictures` tells of one picture.
struct Listed {
  PictureError error = PictureError::kNone;
  int width = 0, height = 0, bitDepth = 0;
  bool overBudget = false;  // not decoded: kListedPixelBudget was spent
};

// The pictures of one file, each distinct one (by the offset its entry
// names) decoded once, within kListedPixelBudget.
class PictureLister {
 public:
  PictureLister(PictureLoader& loader, platform::IFile& file, const std::string& path)
      : loader_(loader), file_(file), path_(path) {}

  Listed Picture(uint16_t record) {
    uint32_t offset = 0;
    try {
      if (!FindRecordOffset(file_, record, offset)) return {PictureError::kNoRecord};
    } catch (const platform::FileError&) {
      return {PictureError::kNoRecord};
    }
    if (const auto seen = decoded_.find(offset); seen != decoded_.end()) return seen->second;
    Listed listed;
    if (pixels_ >= kListedPixelBudget) {
      listed.overBudget = true;
      return listed;
    }
    CDib dib;
    listed.error = loader_.Load(path_, record, dib);
    loader_.Release();
    listed.width = dib.Width();
    listed.height = dib.Height();
    listed.bitDepth = dib.BitCount();
    // One that failed while its bits were read may have been decoded
    // nearly whole first.
    const bool failedLate = listed.error == PictureError::kBitsFailed || listed.error == PictureError::kDibFailed;
    pixels_ += failedLate ? kMaxPicturePixels : uint64_t(listed.width) * uint64_t(listed.height);
    decoded_.emplace(offset, listed);
    return listed;
  }

 private:
  PictureLoader& loader_;
  platform::IFile& file_;
  const std::string& path_;
  std::map<uint32_t, Listed> decoded_;  // by the offset of the picture
  uint64_t pixels_ = 0;
};

// The viewer's zoom bounds, and no larger a picture than it decodes.
bool FitsTheViewer(double width, double height) {
  return width >= 1 && height >= 1 && width <= kMaxScaledSide && height <= kMaxScaledSide &&
         width * height <= static_cast<double>(kMaxPicturePixels);
}

// Why a picture of width x height (after rotation), zoomed, cannot be
// written: the zoom when one was given, else the picture itself; and the
// zooms that would fit, when there are any.
std::string SizeRefusal(int width, int height, bool zoomGiven, double zoom) {
  std::ostringstream text;
  if (zoomGiven) {
    text << "--zoom " << zoom << " makes the picture of " << width << " x " << height << " pixels "
         << width * zoom << " x " << height * zoom << ";";
  } else {
    text << "the picture is " << width << " x " << height << " pixels;";
  }
  text << " each side must be 1 to " << kMaxScaledSide << ", the whole at most " << kMaxPicturePixels << " pixels";
  const double w = width, h = height;
  const double least = 1 / std::min(w, h);
  const double most = std::min(kMaxScaledSide / std::max(w, h), std::sqrt(kMaxPicturePixels / (w * h)));
  if (least <= most) {
    text << "; a --zoom from " << least << " to " << most << " fits";
  } else {
    text << "; no zoom fits a picture of this shape";
  }
  return text.str();
}

// The record count of the file's header and how many entries it holds; the
// file stays open in `file` for reading the entries.
bool CountRecords(platform::IFileSystem& fs, const std::string& path, std::unique_ptr<platform::IFile>& file,
                  uint16_t& count, uint32_t& entries, std::ostream& err) {
  try {
    file = fs.OpenRead(path);
    uint8_t header[kDatabaseHeaderSize];
    if (file->Read(header, sizeof header) != sizeof header) {
      err << "qtitle pictures: " << path << " is too short for a picture file\n";
      return false;
    }
    count = static_cast<uint16_t>(header[76] << 8 | header[77]);
    const uint64_t length = file->GetLength();
    entries = static_cast<uint32_t>(std::min<uint64_t>(count, (length - kDatabaseHeaderSize) / kRecordEntrySize));
    return true;
  } catch (const platform::FileError& e) {
    err << "qtitle pictures: " << PictureErrorMessage(PictureError::kCannotOpenFile) << " (" << e.what() << ")\n";
    return false;
  }
}

}  // namespace

int CmdPictures(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {}, {"--json"}, "pictures", kPicturesUsage, parsed, err)) return 2;
  if (parsed.positional.size() != 1) {
    err << "qtitle pictures: " << kPicturesUsage << "\n";
    return 2;
  }
  const std::string& path = parsed.positional[0];
  platform::HostFileSystem fs;
  std::unique_ptr<platform::IFile> file;
  uint16_t count = 0;
  uint32_t entries = 0;
  if (!CountRecords(fs, path, file, count, entries, err)) return 1;
  platform::DlPngLibrary library;
  PictureLoader loader(library, fs);
  PictureLister lister(loader, *file, path);
  platform::JsonWriter json(out);
  json.BeginObject().Field("records", count).Key("pictures").BeginArray();
  for (uint32_t r = 0; r < entries; ++r) {
    const Listed listed = lister.Picture(static_cast<uint16_t>(r));
    if (listed.error == PictureError::kNoLibrary || listed.error == PictureError::kNoEntryPoints) {
      err << "qtitle pictures: " << LoadFailure(listed.error, loader) << "\n";
      return 1;
    }
    json.BeginObject().Field("record", r);
    if (listed.overBudget) {
      json.Field("error", "not decoded: the pictures before it took the " + std::to_string(kListedPixelBudget) +
                              " pixels one listing decodes");
    } else if (listed.error == PictureError::kNone) {
      json.Field("width", listed.width).Field("height", listed.height).Field("bitDepth", listed.bitDepth);
    } else {
      json.Field("error", PictureErrorMessage(listed.error));
    }
    json.EndObject();
  }
  json.EndArray().EndObject();
  return 0;
}

int CmdPicture(const Args& args, std::ostream&, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {"-o", "--rotate", "--zoom"}, {}, "picture", kPictureUsage, parsed, err)) return 2;
  int record = 0;
  if (parsed.positional.size() != 2 || !parsed.Has("-o") || !ParseInt(parsed.positional[1], record)) {
    err << "qtitle picture: " << kPictureUsage << "\n";
    return 2;
  }
  if (!OutputIsNoInput(parsed.options["-o"], {parsed.positional[0]}, "picture", err)) return 2;
  if (record < 0 || record > 0xFFFF) {
    err << "qtitle picture: RECORD must be 0-65535, not " << record << "\n";
    return 2;
  }
  int rotate = 0;
  if (parsed.Has("--rotate") &&
      (!ParseInt(parsed.options["--rotate"], rotate) || (rotate != 0 && rotate != 90 && rotate != 180 && rotate != 270))) {
    err << "qtitle picture: --rotate takes 0, 90, 180 or 270, not '" << parsed.options["--rotate"] << "'\n";
    return 2;
  }
  double zoom = 1.0;
  if (parsed.Has("--zoom")) {
    const std::string& z = parsed.options["--zoom"];
    const auto [end, ec] = std::from_chars(z.data(), z.data() + z.size(), zoom);
    if (ec != std::errc() || end != z.data() + z.size() || !std::isfinite(zoom) || zoom <= 0) {
      err << "qtitle picture: --zoom takes a number above 0, not '" << z << "'\n";
      return 2;
    }
  }

  platform::HostFileSystem fs;
  platform::DlPngLibrary library;
  PictureLoader loader(library, fs);
  CDib dib;
  const PictureError error = loader.Load(parsed.positional[0], static_cast<uint16_t>(record), dib);
  if (error != PictureError::kNone) {
    err << "qtitle picture: record " << record << ": " << LoadFailure(error, loader) << "\n";
    return 1;
  }
  loader.Release();
  // Turned as the viewer's Rotate Right turns it, 90 degrees a press.
  for (int turned = 0; turned < rotate; turned += 90) {
    if (!RotateDib(dib, Turn::kRight)) {
      err << "qtitle picture: only 24-bit pictures can be rotated\n";
      return 1;
    }
  }
  const double width = dib.Width() * zoom, height = dib.Height() * zoom;
  if (!FitsTheViewer(width, height)) {
    err << "qtitle picture: " << SizeRefusal(dib.Width(), dib.Height(), parsed.Has("--zoom"), zoom) << "\n";
    return 1;
  }
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  std::vector<uint32_t> rgb;
  rgb.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (platform::Colour c : dib.Stretched(w, h)) {
    rgb.push_back(static_cast<uint32_t>(platform::RedOf(c)) << 16 | platform::GreenOf(c) << 8 | platform::BlueOf(c));
  }
  WriteWholeFile(fs, parsed.options["-o"], maker::WriteRgbPng(static_cast<uint32_t>(w), static_cast<uint32_t>(h), rgb));
  return 0;
}

}  // namespace quorvel::qtitle
