// Opening a title named on the command line and decoding one chapter as
// the reader shows it, for the commands that lay out and paint it.
#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/host_file_system.h"
#include "titles/annotation_source.h"
#include "view/render/chapter_layout.h"
#include "titles/title.h"

namespace quorvel::qtitle {

// An open title and one decoded chapter. Not movable: the title refers to
// the file system beside it.
struct LoadedChapter {
  LoadedChapter() = default;
  LoadedChapter(const LoadedChapter&) = delete;
  LoadedChapter& operator=(const LoadedChapter&) = delete;

  platform::HostFileSystem fs;
  std::unique_ptr<CTitle> title;
  std::unique_ptr<render::LaidOutChapter> content;
  std::u16string chapterName;  // from the contents, else the chapter's caption
};

// Where LoadChapter finds the installed titles and the annotation markers.
struct ChapterSources {
  std::string libraryFolder;                 // empty: the folder that holds the title
  IAnnotationSource* annotations = nullptr;  // null: no markers
};

// Chapter k (a decimal index) of the title at path, links checked against
// the titles of the library folder. On failure writes "qtitle COMMAND:
// why" to err and returns nullptr.
std::unique_ptr<LoadedChapter> LoadChapter(const std::string& command, const std::string& path,
                                           const std::string& k, std::ostream& err,
                                           const ChapterSources& sources = {});

// A whole decimal number of the given text, or false.
bool ParseInt(const std::string& text, int& value);

// A command's arguments split into positional ones and options: each of
// valueOptions takes the argument after it, each of flagOptions none. An
// unknown option, or a value option at the end, writes "qtitle COMMAND:
// why (usage)" to err and returns false.
struct ParsedArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;  // flags map to ""
  bool Has(const std::string& name) const { return options.count(name) > 0; }
};
bool ParseArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
               const std::vector<std::string>& flagOptions, const std::string& command, const std::string& usage,
               ParsedArgs& parsed, std::ostream& err);

}  // namespace quorvel::qtitle
