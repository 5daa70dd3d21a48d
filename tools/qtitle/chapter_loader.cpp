/*
 * Splits command arguments into options and positionals, and turns a title path plus a chapter
 * number into a decoded chapter ready for layout. Loading runs in a fixed order: parse the number,
 * open the title, check the range, list the library folder's titles, decode, then choose a name.
 * Each failed step writes one line to err and returns null, which also releases what was built so
 * far.
 */
#include "tools/qtitle/chapter_loader.h"

#include <algorithm>
#include <charconv>

#include "titles/annotation_source.h"
#include "titles/title_lookup.h"

namespace quorvel::qtitle {
namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// "a/b.pdb" gives "a", "/b.pdb" gives "/", and a bare "b.pdb" gives ".", so the result can be
// joined with a further "/" and a pattern.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The titles of the folder beside the file: names and IDs.
TitleListLookup FolderTitles(platform::IFileSystem& fs, const std::string& folder) {
  TitleListLookup lookup;
  for (const platform::FindData& f : fs.FindFiles(folder + "/*.pdb")) {
    const std::string path = folder + "/" + f.name;
    // These files are left out by the end of their name alone, before a CTitle is made for them.
    if (f.isDirectory || EndsWith(path, "I.pdb") || EndsWith(path, "_fav.pdb")) continue;
    CTitle title(fs, path);
    lookup.Add(title.GetName(), title.GetTitleId());
  }
  return lookup;
}

}  // namespace

bool ParseInt(const std::string& text, int& value) {
  // The end check refuses trailing characters: "12x" parses 12 but stops before the "x". A leading
  // space or "+" is refused too, while "-3" is accepted, so callers check the range themselves.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ParseArgs(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
               const std::vector<std::string>& flagOptions, const std::string& command, const std::string& usage,
               ParsedArgs& parsed, std::ostream& err) {
  auto known = [](const std::vector<std::string>& names, const std::string& a) {
    return std::find(names.begin(), names.end(), a) != names.end();
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (known(flagOptions, a)) {
      parsed.options[a] = "";
    } else if (known(valueOptions, a)) {
      if (i + 1 == args.size()) {
        err << "qtitle " << command << ": " << a << " needs a value (" << usage << ")\n";
        return false;
      }
      // The next argument is taken whatever it looks like, even another option's name. A repeated
      // option keeps its last value.
      parsed.options[a] = args[++i];
    } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
      err << "qtitle " << command << ": unknown option " << a << " (" << usage << ")\n";
      return false;
    } else {
      parsed.positional.push_back(a);
    }
  }
  return true;
}

std::unique_ptr<LoadedChapter> LoadChapter(const std::string& command, const std::string& path,
                                           const std::string& kText, std::ostream& err,
                                           const ChapterSources& sources) {
  int k = 0;
  if (!ParseInt(kText, k)) {
    err << "qtitle " << command << ": K must be a chapter index, not '" << kText << "'\n";
    return nullptr;
  }
  auto loaded = std::make_unique<LoadedChapter>();
  // The title refers to loaded->fs, so both live in the same heap object; fs is declared first
  // there and is therefore destroyed after the title.
  loaded->title = std::make_unique<CTitle>(loaded->fs, path);
  CTitle& title = *loaded->title;
  if (!title.Open()) {
    err << "qtitle " << command << ": " << title.LastError() << "\n";
    return nullptr;
  }
  if (k < 0 || k >= title.GetChapterCount()) {
    err << "qtitle " << command << ": chapter " << k << " is out of range (the title has "
        << title.GetChapterCount() << ")\n";
    return nullptr;
  }
  TitleListLookup lookup =
      FolderTitles(loaded->fs, sources.libraryFolder.empty() ? FolderOf(path) : sources.libraryFolder);
  NoAnnotations none;
  std::unique_ptr<CChapterContent> decoded =
      title.DecodeChapter(k, lookup, sources.annotations ? *sources.annotations : none);
  if (!decoded) {
    err << "qtitle " << command << ": "
        << (title.LastError().empty() ? "chapter " + kText + " cannot be decoded" : title.LastError()) << "\n";
    return nullptr;
  }
  loaded->content = std::make_unique<render::LaidOutChapter>(std::move(*decoded));
  const CChapterInfo* info = title.FindChapterInfo(static_cast<uint16_t>(k));
  // The caption is what the decode above set, so this must come after DecodeChapter.
  loaded->chapterName = info ? info->GetName() : title.GetChapterCaption();
  return loaded;
}

}  // namespace quorvel::qtitle
