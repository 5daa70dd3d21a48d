/*
 * Turns the program's argument list into one call of a command function and an exit status. A
 * single table holds each command's name, function and usage text, and the lookup, the general
 * help, the usage of one command and the list of names all read it. Run answers the general help
 * and version words first, then finds the command, then looks for a help option among its
 * arguments, and only after that calls its function. A std::exception that leaves a command ends
 * here as a message on the error stream and status 1.
 */
#include <exception>
#include <new>

#include "platform/failure_report.h"
#include "tools/qtitle/commands.h"

namespace quorvel::qtitle {
namespace {

// One row of the table. usage leaves out the program's name, which the printing functions put in
// front; a usage of several lines carries its own line breaks and indent.
struct Command {
  const char* name;
  int (*run)(const Args&, std::ostream&, std::ostream&);
  const char* usage;
};

// The order here is the order of the help listing and of CommandNames(). Find takes the first row
// that matches, so a second row with the same name would be listed but not run.
const Command kCommands[] = {
    {"info", CmdInfo, "info FILE --json"},
    {"build", CmdBuild, "build SOURCE -o FILE"},
    {"convert-kjv", CmdConvertKjv, "convert-kjv [TEXT] -o FILE   (TEXT: what `bible` prints; default stdin)"},
    {"chapter", CmdChapter, "chapter FILE K --json [--library DIR] [--device DIR]"},
    {"index", CmdIndex, "index FILE [--list NAME] [--from I] [--count N] --json"},
    {"layout", CmdLayout, "layout FILE K --width W --json [--metrics fixed]"},
    {"render", CmdRender,
     "render FILE K -o PAGE.png [--width 240] [--height 320] [--top LINE]\n"
     "                      [--preset handheld|comfortable] [--theme light|sepia|dark]"},
    {"export", CmdExport,
     "export FILE [FILE...] --format epub|html|text -o OUT [--device DIR] [--library DIR]\n"
     "                      the titles as one EPUB 3 book, HTML file or plain text; --device adds its notes"},
    {"import", CmdImport,
     "import IN -o OUT.pdb [--format 0-4] [--title NAME] [--id N]\n"
     "                      a title from an EPUB (2 or 3), an HTML file or plain text"},
    {"pictures", CmdPictures, "pictures IMAGEFILE --json"},
    {"picture", CmdPicture, "picture IMAGEFILE RECORD -o OUT.png [--rotate 0|90|180|270] [--zoom Z]"},
    {"annotate", CmdAnnotate, "annotate --device DIR TITLE CHAPTER POSITION TEXT"},
    {"annotations", CmdAnnotations, "annotations --device DIR [--title NAME --chapter K] --json"},
    {"bookmark", CmdBookmark, "bookmark add --device DIR TITLE CHAPTER POSITION DESCRIPTION [--chapter-name NAME] "
                              "[--note TEXT] [--category NAME] | bookmark delete --device DIR ID"},
    {"bookmarks", CmdBookmarks, "bookmarks --device DIR [--title NAME] [--category NAME] --json"},
    {"category", CmdCategory, "category add --device DIR NAME | category rename --device DIR ID NAME | "
                              "category delete --device DIR ID"},
    {"categories", CmdCategories, "categories --device DIR --json"},
    {"annotation", CmdAnnotation, "annotation edit --device DIR ID TEXT | annotation delete --device DIR ID"},
    {"notes", CmdNotes, "notes export --device DIR [--title NAME] --format markdown|json [-o FILE]"},
    {"favorite", CmdFavorite, "favorite add FILE NAME NUMBER | favorite remove FILE INDEX"},
    {"favorites", CmdFavorites, "favorites FILE --json"},
    {"send", CmdSend, "send --device DIR FILE [--to DEVICEID] [--timeout SECONDS]"},
    {"index-library", CmdIndexLibrary,
     "index-library [--device DIR] [--json]\n"
     "                      brings the device's search index (search.db) up to date with its titles and notes\n"
     "                      and the books the reader imported ($XDG_CACHE_HOME/quorvel/imported)"},
    {"search", CmdSearch,
     "search [--device DIR] QUERY [--title ID] [--notes] [--limit N] --json\n"
     "                      the titles' text and notes that match: words, \"a phrase\", prefix*, OR, NOT, NEAR\n"
     "                      (a QUERY that begins with - where QUERY stands, or after --)"},
    {"receive", CmdReceive, "receive --device DIR [--overwrite yes|no] [--folder DEVICEPATH] [--timeout SECONDS]"},
};

// Compares whole names, case included: "index" does not find "index-library". The pointer leads
// into the static table, so the caller does not free it.
const Command* Find(const std::string& name) {
  for (const Command& c : kCommands) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// Starts at 1 because args[0] is the command's name. {"search", "--", "-h"} gives false, so "-h"
// can be a query, while {"search", "-h"} gives true.
bool AsksForHelp(const Args& args) {
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--") break;  // what follows is an argument, never an option
    if (args[i] == "--help" || args[i] == "-h") return true;
  }
  return false;
}

void PrintHelp(std::ostream& out) {
  out << "Usage: qtitle COMMAND [ARGS]\n\n"
         "Inspect, decode, build and export titles, and manage a device's notes.\n\n"
         "Commands:\n";
  for (const Command& c : kCommands) out << "  qtitle " << c.usage << "\n";
  out << "\n  qtitle --help       this text\n"
         "  qtitle --version    the program's version\n";
}

}  // namespace

std::vector<std::string> CommandNames() {
  std::vector<std::string> names;
  for (const Command& c : kCommands) names.emplace_back(c.name);
  return names;
}

void PrintCommandUsage(const std::string& name, std::ostream& out) {
  const Command* command = Find(name);
  if (!command) return;
  out << "Usage: qtitle " << command->usage << "\n\n"
      << "  qtitle " << name << " --help    this text\n"
      << "Exit status: 0 on success, 1 when the work failed, 2 for a bad command line.\n";
}

int Run(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    // Nobody asked for help here, so it goes to err and the status is 2; a requested help goes to
    // out with 0.
    PrintHelp(err);
    return 2;
  }
  const std::string& name = args[0];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintHelp(out);
    return 0;
  }
  if (name == "--version") {
    out << "qtitle " << QUORVEL_VERSION << "\n";
    return 0;
  }
  const Command* command = Find(name);
  if (!command) {
    err << "qtitle: unknown command '" << name << "' (see qtitle --help)\n";
    return 2;
  }
  // Stands before the call, so asking for help does none of the command's work and needs none of
  // its required arguments.
  if (AsksForHelp(args)) {
    PrintCommandUsage(name, out);
    return 0;
  }
  try {
    // The command gets its arguments without its own name: "info a.pdb --json" arrives as
    // {"a.pdb", "--json"}. Its return value becomes the exit status unchanged.
    return command->run(Args(args.begin() + 1, args.end()), out, err);
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so this handler has to stand before the general
    // one to print the fixed text instead of what().
    err << "qtitle " << name << ": " << platform::kOutOfMemoryText << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << "qtitle " << name << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace quorvel::qtitle
