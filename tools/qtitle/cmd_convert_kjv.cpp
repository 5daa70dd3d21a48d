// qtitle convert-kjv [TEXT] -o FILE: makes the King James Bible title from
// the text the `bible` program prints (maker/kjv_converter.h); TEXT is a
// file, or standard input when it is missing or "-".
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>

#include "maker/kjv_converter.h"
#include "maker/maker_error.h"
#include "maker/title_writer.h"
#include "platform/host_file_system.h"
#include "tools/qtitle/commands.h"
#include "tools/qtitle/host_files.h"

namespace quorvel::qtitle {
namespace {

// Reads the whole text from a file or standard input, converts it to a title in memory and writes
// the title file as the last step. A text that cannot be read or converted therefore leaves the
// output file untouched. Bad usage returns 2; failures in reading, converting or writing return 1.
constexpr const char* kUsage = "usage: qtitle convert-kjv [TEXT] -o FILE";

}  // namespace

int CmdConvertKjv(const Args& args, std::ostream& out, std::ostream& err) {
  std::string input = "-";
  std::string output;
  // Tells a "-" that was typed from the default one, so "- kjv.txt" is refused as two texts.
  bool sawInput = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" || args[i] == "--output") {
      if (i + 1 == args.size()) {
        err << "qtitle convert-kjv: " << args[i] << " needs a value (" << kUsage << ")\n";
        return 2;
      }
      output = args[++i];
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      // A lone "-" is one character long, so it does not land here and is taken as the input name.
      err << "qtitle convert-kjv: unknown option " << args[i] << " (" << kUsage << ")\n";
      return 2;
    } else if (!sawInput) {
      input = args[i];
      sawInput = true;
    } else {
      err << "qtitle convert-kjv: more than one text given (" << kUsage << ")\n";
      return 2;
    }
  }
  if (output.empty()) {
    err << "qtitle convert-kjv: " << kUsage << "\n";
    return 2;
  }

  // Standard input has no path to compare with the output, so the check is for files.
  if (input != "-" && !OutputIsNoInput(output, {input}, "convert-kjv", err)) return 2;
  platform::HostFileSystem fs;
  std::string text;
  if (input == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    try {
      text = ReadTextFile(fs, input);
    } catch (const platform::FileError& e) {
      err << "qtitle convert-kjv: " << e.what() << "\n";
      return 1;
    }
  }

  maker::WrittenTitle written;
  size_t chapters = 0;
  try {
    const maker::TitleDescription title = maker::ConvertKjv(text);
    // Kept for the closing message, because the title description goes out of scope with this
    // block.
    chapters = title.chapters.size();
    written = maker::WriteTitle(title);
  } catch (const maker::MakerError& e) {
    err << "qtitle convert-kjv: " << (input == "-" ? "standard input" : input) << ": " << e.what() << "\n";
    return 1;
  }
  try {
    WriteWholeFile(fs, output, written.file);
  } catch (const platform::FileError& e) {
    err << "qtitle convert-kjv: " << e.what() << "\n";
    return 1;
  }
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.2f", written.stats.Ratio());
  out << output << ": " << chapters << " chapters, " << written.file.size() << " bytes (text compressed " << ratio
      << ":1)\n";
  return 0;
}

}  // namespace quorvel::qtitle
