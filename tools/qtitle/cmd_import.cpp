// qtitle import IN -o OUT.pdb [--format 0-4] [--title NAME] [--id N]: makes a
// title (and its picture file) from an EPUB, an HTML file or plain text,
// and says what it could not keep.
#include <cstdlib>

#include "import/import_error.h"
#include "import/title_import.h"
#include "maker/maker_error.h"
#include "platform/path_message.h"
#include "platform/host_file_system.h"
#include "tools/qtitle/chapter_loader.h"
#include "tools/qtitle/commands.h"
#include "tools/qtitle/host_files.h"

namespace quorvel::qtitle {
namespace {

// Turns the command line into one ImportOptions, leaves the whole conversion to
// importer::ImportTitleFile, and prints a summary from the ImportedFiles it returns. The options
// are checked before the import starts, so a bad command line ends with status 2 and a failed
// import with status 1. Messages go to err, and out receives nothing unless the import succeeded.
constexpr const char* kUsage = "usage: qtitle import IN -o OUT.pdb [--format 0-4] [--title NAME] [--id N]";

}  // namespace

int CmdImport(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {"-o", "--output", "--format", "--title", "--id"}, {}, "import", kUsage, parsed, err)) return 2;
  // With both spellings given, -o wins. With neither, the lookup yields an empty string, which the
  // next check refuses.
  const std::string output = parsed.Has("-o") ? parsed.options["-o"] : parsed.options["--output"];
  if (parsed.positional.size() != 1 || output.empty()) {
    err << "qtitle import: " << kUsage << "\n";
    return 2;
  }
  importer::ImportOptions options;
  if (parsed.Has("--format")) {
    // ParseInt writes straight into options.format, so the range test reads the new value. Without
    // --format the default of ImportOptions stays.
    if (!ParseInt(parsed.options["--format"], options.format) || options.format < 0 || options.format > 4) {
      err << "qtitle import: --format takes 0-4, not " << parsed.options["--format"] << "\n";
      return 2;
    }
  }
  if (parsed.Has("--title")) options.name = parsed.options["--title"];
  if (parsed.Has("--id")) {
    const std::string& id = parsed.options["--id"];
    char* end = nullptr;
    const unsigned long long n = std::strtoull(id.c_str(), &end, 10);
    // strtoull alone accepts too much: an empty text reads as 0, and a minus sign wraps, so
    // -18446744073709551615 would become 1. A number too big for 64 bits comes back as the largest
    // one and fails the 32-bit limit; 12x fails because end stops at the x.
    if (id.empty() || *end != '\0' || id[0] == '-' || n > 0xFFFFFFFFull) {
      err << "qtitle import: --id takes a number 0-4294967295, not " << id << "\n";
      return 2;
    }
    options.titleId = static_cast<uint32_t>(n);
  }
  const std::string& source = parsed.positional[0];
  if (!OutputIsNoInput(output, {source}, "import", err)) return 2;
  platform::HostFileSystem fs;
  importer::ImportedFiles files;
  try {
    files = importer::ImportTitleFile(fs, source, output, options);
  } catch (const importer::ImportError& e) {
    err << "qtitle import: " << platform::NamedOnce(source, e.what()) << "\n";
    return 1;
  } catch (const maker::MakerError& e) {
    err << "qtitle import: " << platform::NamedOnce(source, e.what()) << "\n";
    return 1;
  } catch (const platform::FileError& e) {
    err << "qtitle import: " << e.what() << "\n";
    return 1;
  }
  out << output << ": format " << options.format << ", " << files.chapters << " chapters, " << files.titleBytes
      << " bytes" << (files.counts.cover ? ", with a cover" : "") << "\n";
  if (!files.picturePath.empty()) out << files.picturePath << ": " << files.counts.pictures << " pictures\n";
  for (const std::string& line : importer::SummaryLines(files.counts)) out << "  " << line << "\n";
  return 0;
}

}  // namespace quorvel::qtitle
