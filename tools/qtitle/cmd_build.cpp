// qtitle build SOURCE -o FILE: makes a title from a title source (.qts).
#include <cstdio>
#include <memory>

#include "maker/maker_error.h"
#include "maker/source_error.h"
#include "maker/source_parser.h"
#include "maker/title_writer.h"
#include "platform/host_file_system.h"
#include "tools/qtitle/commands.h"

namespace quorvel::qtitle {
namespace {

constexpr const char* kUsage = "usage: qtitle build SOURCE -o FILE";

}  // namespace

int CmdBuild(const Args& args, std::ostream& out, std::ostream& err) {
  std::string source;
  std::string output;
  for (size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "-o" || args[i] == "--output") && i + 1 < args.size()) {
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

  platform::HostFileSystem fs;
  std::string text;
  try {
    const std::vector<uint8_t> bytes = platform::ReadWholeFile(fs, source);
    text.assign(bytes.begin(), bytes.end());
  } catch (const platform::FileError& e) {
    err << "qtitle build: " << e.what() << "\n";
    return 1;
  }

  maker::TitleDescription title;
  maker::WrittenTitle written;
  try {
    title = maker::ParseTitleSource(text);
    written = maker::WriteTitle(title);
  } catch (const maker::SourceError& e) {
    err << "qtitle build: " << source << ":" << (e.line() > 0 ? std::to_string(e.line()) + ": " : " ")
        << e.message() << "\n";
    return 1;
  } catch (const maker::MakerError& e) {
    err << "qtitle build: " << source << ": " << e.what() << "\n";
    return 1;
  }

  try {
    std::unique_ptr<platform::IFile> file = fs.Create(output);
    file->Write(written.file.data(), written.file.size());
    file->Close();
  } catch (const platform::FileError& e) {
    err << "qtitle build: " << e.what() << "\n";
    return 1;
  }
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.2f", written.stats.Ratio());
  out << output << ": format " << title.format << ", " << title.chapters.size() << " chapters, "
      << written.file.size() << " bytes (text compressed " << ratio << ":1)\n";
  return 0;
}

}  // namespace quorvel::qtitle
