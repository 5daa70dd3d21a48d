// qtitle build SOURCE -o FILE: makes a title from a title source (.qts),
// and beside it its favourites file when the source lists favourites and
// its picture file when the source has pictures.
#include <cstdio>
#include <filesystem>

#include "maker/favorites_writer.h"
#include "maker/maker_error.h"
#include "maker/picture_file_writer.h"
#include "maker/source_error.h"
#include "maker/source_parser.h"
#include "maker/title_writer.h"
#include "platform/companion_files.h"
#include "platform/host_file_system.h"
#include "titles/title.h"
#include "tools/qtitle/commands.h"
#include "tools/qtitle/host_files.h"

namespace quorvel::qtitle {
namespace {

constexpr const char* kUsage = "usage: qtitle build SOURCE -o FILE";

}  // namespace

int CmdBuild(const Args& args, std::ostream& out, std::ostream& err) {
  std::string source;
  std::string output;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" || args[i] == "--output") {
      if (i + 1 == args.size()) {
        err << "qtitle build: " << args[i] << " needs a value (" << kUsage << ")\n";
        return 2;
      }
      output = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      err << "qtitle build: unknown option " << args[i] << " (" << kUsage << ")\n";
      return 2;
    } else if (source.empty()) {
      source = args[i];
    } else {
      err << "qtitle build: more than one source given (" << kUsage << ")\n";
      return 2;
    }
  }
  if (source.empty() || output.empty()) {
    err << "qtitle build: " << kUsage << "\n";
    return 2;
  }

  if (!OutputIsNoInput(output, {source}, "build", err)) return 2;
  platform::HostFileSystem fs;
  std::string text;
  try {
    text = ReadTextFile(fs, source);
  } catch (const platform::FileError& e) {
    err << "qtitle build: " << e.what() << "\n";
    return 1;
  }

  // Files the source names are found beside it.
  const std::filesystem::path folder = std::filesystem::path(source).parent_path();
  const maker::SourceFileReader readFile = [&](const std::string& name) {
    const std::filesystem::path p(name);
    return platform::ReadWholeFile(fs, (p.is_absolute() ? p : folder / p).string());
  };

  maker::TitleDescription title;
  maker::WrittenTitle written;
  maker::Bytes favorites;
  maker::Bytes pictures;
  try {
    title = maker::ParseTitleSource(text, readFile);
    written = maker::WriteTitle(title);
    if (!title.favorites.empty()) favorites = maker::WriteFavoritesFile({title.name, title.favorites});
    if (!title.pictures.empty()) pictures = maker::WritePictureFile(title.name, title.pictures);
  } catch (const maker::SourceError& e) {
    err << "qtitle build: " << source << ":" << (e.line() > 0 ? std::to_string(e.line()) + ": " : " ")
        << e.message() << "\n";
    return 1;
  } catch (const maker::MakerError& e) {
    err << "qtitle build: " << source << ": " << e.what() << "\n";
    return 1;
  }

  // The reader finds the favourites by the title's path.
  std::string favoritesPath;
  if (!title.favorites.empty()) {
    favoritesPath = CTitle(fs, output).GetFavoritesPath();
    if (favoritesPath == output) {
      err << "qtitle build: " << output << ": a title with favourites needs a file name ending in .pdb\n";
      return 1;
    }
  }
  // The picture file beside the title: the dots of the file's name become
  // "I." (the reader applies the rule to the whole device path, so the
  // folders of a title with pictures have no dots in their names).
  const std::filesystem::path outputPath(output);
  const std::string picturesPath =
      (outputPath.parent_path() / platform::PictureFilePath(outputPath.filename().string())).string();
  // The files go in together: all are written before any is in place, so
  // a failure (a full disk, a folder in the way) leaves the old ones.
  std::vector<platform::FileBytes> files;
  if (!pictures.empty()) files.push_back({picturesPath, &pictures});
  if (!favoritesPath.empty()) files.push_back({favoritesPath, &favorites});
  files.push_back({output, &written.file});
  try {
    WriteWholeFiles(fs, files);
  } catch (const platform::FileError& e) {
    err << "qtitle build: " << e.what() << "\n";
    return 1;
  }
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.2f", written.stats.Ratio());
  out << output << ": format " << title.format << ", " << title.chapters.size() << " chapters, "
      << written.file.size() << " bytes (text compressed " << ratio << ":1)\n";
  if (!favoritesPath.empty()) out << favoritesPath << ": " << title.favorites.size() << " favourites\n";
  if (!pictures.empty()) out << picturesPath << ": " << title.pictures.size() << " pictures\n";
  return 0;
}

}  // namespace quorvel::qtitle
