/*
 * Runs one command on a device folder and turns its outcome into an exit code. RunShelvaneCommand
 * finds the name in the Commands table, answers a request for help, then opens a Session and calls
 * the entry's function. That function parses its own arguments, works through the session's
 * TitleManager or straight on the device's files, and throws UsageError or Failure to stop. The
 * session is made before the arguments are parsed, so a bad option is reported only once the
 * device has connected.
 */
#include "apps/shelvane/shelvane_cli.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "desktop/book_install.h"
#include "desktop/desktop_texts.h"
#include "desktop/device_folders.h"
#include "desktop/replaced_titles.h"
#include "desktop/title_copy.h"
#include "desktop/title_manager.h"
#include "desktop/title_path_list.h"
#include "library/title_folders.h"
#include "platform/device_path.h"
#include "platform/device_path_match.h"
#include "platform/folder_remote_device.h"
#include "platform/host_file_system.h"
#include "platform/json_writer.h"

namespace quorvel::shelvane {

namespace {

// Bad command line: exit code 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Work that failed: exit code 1.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Answers every question with the command's answer and writes every other
// message on err.
class CommandLineUi : public platform::IUserInterface {
 public:
  CommandLineUi(std::ostream& err, std::string prefix) : err_(err), prefix_(std::move(prefix)) {}
  // Restore sets this from --replace; the other commands leave it true, so the manager's questions
  // are answered yes for them.
  bool answerYes = true;
  int MessageBox(const std::string& text, const std::string&, unsigned flags) override {
    // The mask drops the higher bits, so a yes/no question is recognised whatever else is set in
    // flags. Its text is not written anywhere.
    if ((flags & 0xF) == platform::kMbYesNo) return answerYes ? platform::kIdYes : platform::kIdNo;
    err_ << prefix_ << text << "\n";
    return platform::kIdOk;
  }

 private:
  std::ostream& err_;
  std::string prefix_;
};

// One progress line, rewritten in place, for a terminal.
class TerminalProgress : public IProgress {
 public:
  TerminalProgress(std::ostream& err, bool show) : err_(err), show_(show) {}
  // A command that throws destroys its session before the error is written, so ending the line
  // here lets the message start on a line of its own.
  ~TerminalProgress() override { EndLine(); }
  // Ends the line of the previous status, so that one stays readable above the new one. An empty
  // text stops the drawing until the next status.
  void SetStatus(const std::string& text) override {
    EndLine();
    status_ = text;
  }
  void SetRange(uint64_t max) override {
    max_ = max;
    SetPosition(0);
  }
  void SetPosition(uint64_t position) override {
    // A range of zero draws nothing, which also keeps the division below from dividing by zero.
    if (!show_ || status_.empty() || max_ == 0) return;
    // The carriage return puts the new percentage over the old one, and the flush is needed
    // because no newline follows. Position 50 in a range of 200 shows 25%.
    err_ << "\r" << status_ << " " << (position * 100 / max_) << "%" << std::flush;
    open_ = true;
  }

 private:
  // open_ tells whether a progress line still lacks its newline, so calling this twice writes one
  // newline.
  void EndLine() {
    if (open_) err_ << "\n";
    open_ = false;
  }
  std::ostream& err_;
  bool show_;
  std::string status_;
  uint64_t max_ = 0;
  bool open_ = false;
};

// The options of a command: flags, options with a value, the rest in order.
struct Parsed {
  std::vector<std::string> positional;
  bool json = false;
  bool replace = false;
  std::string folder;
  // Kept apart from folder so that an empty path after --folder still counts as given.
  bool hasFolder = false;
};

// Starts at 1 because args[0] is the command's name. An option the command does not allow falls
// through to the unknown option error, so "folders --replace" is a usage error. If --folder is
// repeated, the last one counts.
Parsed Parse(const Args& args, bool allowJson, bool allowReplace, bool allowFolder) {
  Parsed p;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (allowJson && a == "--json") {
      p.json = true;
    } else if (allowReplace && a == "--replace") {
      p.replace = true;
    } else if (allowFolder && a == "--folder") {
      if (i + 1 >= args.size()) throw UsageError{"--folder needs a device path"};
      // The next argument is taken as the path whatever it looks like, even when it starts with a
      // dash.
      p.folder = args[++i];
      p.hasFolder = true;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      throw UsageError{"unknown option " + a};
    } else {
      p.positional.push_back(a);
    }
  }
  return p;
}

// Past the limit, positional[most] is the first argument too many: with most 1 and the arguments
// "a b", the message names "b".
void ExpectCount(const Parsed& p, size_t least, size_t most) {
  if (p.positional.size() < least) throw UsageError{"too few arguments"};
  if (p.positional.size() > most) throw UsageError{"unexpected argument " + p.positional[most]};
}

// A device path as the device names it: backslashes, from the root, no
// trailing backslash; refused when it could leave the device.
std::string DevicePath(const std::string& path) {
  try {
    return platform::JoinDevicePath(platform::SplitDevicePath(path));
  } catch (const platform::FileError&) {
    // Quotes the path as it was typed, since there is no device form of it when splitting fails.
    throw Failure{"'" + path + "' is not a device path"};
  }
}

std::string ExistingDeviceFolder(platform::IFileSystem& fs, const std::string& path) {
  const std::string device = DevicePath(path);
  // The root is accepted without asking the file system.
  if (device != "\\" && !fs.Exists(device)) throw Failure{"there is no folder " + device + " on the device"};
  return device;
}

// pathOf chooses how a path is shown: the device's own for list, an absolute host path for
// list-desktop. Without titles the plain form writes nothing, while JSON still gives an empty
// array.
void WriteTitles(std::ostream& out, const std::vector<ListedTitle>& titles, bool json,
                 const std::function<std::string(const ListedTitle&)>& pathOf) {
  if (!json) {
    for (const auto& t : titles) out << pathOf(t) << "\t" << t.name << "\t" << t.size << "\n";
    return;
  }
  platform::JsonWriter w(out);
  w.BeginArray();
  for (const auto& t : titles) {
    w.BeginObject().Field("path", pathOf(t)).Field("name", t.name).Field("size", t.size).EndObject();
  }
  w.EndArray();
}

struct Session {
  Session(const std::string& root, std::ostream& err, const std::string& command, bool showProgress,
          std::string desktopFolder)
      : device(root), ui(err, "Shelvane " + command + ": "), progress(err, showProgress) {
    std::string why;
    // Throwing from the constructor means that no command runs on a device that did not connect.
    if (!device.Connect(&why)) throw Failure{CannotConnectMessage(why)};
    // Made here and not in the initialiser list, because the device must be connected first.
    manager = std::make_unique<TitleManager>(device, hostFs, ui, progress,
                                             std::move(desktopFolder));
    // Folders reads the manager's folder list without loading it, so the list must be filled
    // before a command runs.
    manager->FillFolders();
  }
  platform::FolderRemoteDevice device;
  platform::HostFileSystem hostFs;
  CommandLineUi ui;
  TerminalProgress progress;
  // Declared last, so the manager is destroyed before the device, file system, messages and
  // progress it was given.
  std::unique_ptr<TitleManager> manager;
};

int Folders(const Args& args, Session& s, std::ostream& out) {
  const Parsed p = Parse(args, true, false, false);
  ExpectCount(p, 0, 0);
  if (p.json) {
    platform::JsonWriter w(out);
    w.BeginArray();
    for (const auto& f : s.manager->Folders()) w.String(f.folder);
    w.EndArray();
  } else {
    for (const auto& f : s.manager->Folders()) out << f.folder << "\n";
  }
  return 0;
}

// The first positional argument is the action and is included in the counts below: add and remove
// expect 2, new expects 3.
int Folder(const Args& args, Session& s) {
  const Parsed p = Parse(args, false, false, false);
  if (p.positional.empty()) throw UsageError{"folder needs add, remove or new"};
  const std::string& what = p.positional[0];
  platform::IFileSystem& fs = s.device.Files();
  if (what == "add") {
    ExpectCount(p, 2, 2);
    // A false result becomes exit code 1 without a message from here; the same holds for remove.
    return s.manager->AddTitlePath(ExistingDeviceFolder(fs, p.positional[1])) ? 0 : 1;
  }
  if (what == "remove") {
    ExpectCount(p, 2, 2);
    // The path is brought into the device's form first, so a trailing backslash does not hide a
    // folder that is in the list.
    const int index = s.manager->FindFolder(DevicePath(p.positional[1]));
    if (index < 0) throw Failure{DevicePath(p.positional[1]) + " is not a title folder"};
    // One title folder has to remain, so the last one is refused before anything is selected or
    // removed.
    if (TitlePathCount(s.device.Registry()) <= 1) throw Failure{kOnlyTitlePathCommand};
    // RemoveTitlePath takes no argument and works on the selected folder, so the selection must
    // come first.
    s.manager->SelectFolder(index);
    return s.manager->RemoveTitlePath() ? 0 : 1;
  }
  if (what == "new") {
    ExpectCount(p, 3, 3);
    // Makes the folder and no more: it becomes a title folder only through "folder add".
    const std::string parent = ExistingDeviceFolder(fs, p.positional[1]);
    if (!IsValidFolderName(p.positional[2])) throw Failure{kBadFolderName};
    if (!CreateDeviceFolder(fs, parent, p.positional[2])) throw Failure{kCannotCreateFolder};
    return 0;
  }
  throw UsageError{"folder needs add, remove or new, not " + what};
}

int List(const Args& args, Session& s, std::ostream& out) {
  const Parsed p = Parse(args, true, false, true);
  ExpectCount(p, 0, 0);
  std::vector<ListedTitle> titles;
  if (p.hasFolder) {
    // A named folder is read directly, so it need not be one of the title folders.
    titles = ListDeviceTitles(s.device.Files(), ExistingDeviceFolder(s.device.Files(), p.folder));
  } else {
    // The session has filled only the folders; the titles must be loaded before DeviceTitles is
    // read.
    s.manager->LoadTitleLists();
    titles = s.manager->DeviceTitles();
  }
  WriteTitles(out, titles, p.json, [](const ListedTitle& t) { return t.path; });
  return 0;
}

int ListDesktop(const Args& args, Session& s, std::ostream& out) {
  const Parsed p = Parse(args, true, false, false);
  ExpectCount(p, 0, 1);
  const std::string folder = p.positional.empty() ? std::string(".") : p.positional[0];
  if (!std::filesystem::is_directory(folder)) throw Failure{"there is no folder " + folder};
  // Replaces the session's "." and must come before DesktopTitles, which is read for this folder.
  s.manager->SetDesktopFolder(folder);
  WriteTitles(out, s.manager->DesktopTitles(), p.json, [](const ListedTitle& t) {
    std::error_code ec;
    // Run in /home/u, "../books/a.pdb" is shown as /home/books/a.pdb. The ".." is resolved in the
    // text alone, without following links. If the absolute path cannot be had, the path is shown
    // as it was.
    const auto absolute = std::filesystem::absolute(t.path, ec).lexically_normal();
    return ec ? t.path : absolute.string();
  });
  return 0;
}

int Install(const Args& args, Session& s) {
  const Parsed p = Parse(args, false, true, true);
  // SIZE_MAX sets no upper limit on the number of files.
  ExpectCount(p, 1, SIZE_MAX);
  platform::IFileSystem& fs = s.device.Files();
  const std::string target = p.hasFolder ? ExistingDeviceFolder(fs, p.folder) : s.manager->SelectedDeviceFolder();
  if (target.empty()) throw Failure{"the device has no title folder; name one with --folder"};
  // Everything is checked before the first copy. A book of another kind
  // (EPUB, HTML, text) is imported into a title on its way, under a file
  // name made from its title's name.
  struct Planned {
    // folder and name say where the file lies on the computer, and title is the name of the title
    // it holds. name also appears in the progress line and in copy errors.
    std::string folder, name, title;
    std::string path;        // a book's host path; empty for a title file
    std::string deviceName;  // the file name on the device
    std::vector<ReplacedTitle> replaced;
  };
  std::vector<Planned> planned;
  // Nothing is copied during the checks, so the device cannot show which names the earlier files
  // of this command will take. This list tells BookDeviceFileName.
  std::vector<std::string> deviceNames;
  for (const std::string& file : p.positional) {
    const std::filesystem::path path(file);
    const std::string name = path.filename().string();
    if (!std::filesystem::is_regular_file(path)) throw Failure{"there is no file " + file};
    const bool book = IsBookFileName(name);
    std::optional<std::string> title;
    if (book) {
      title = BookTitleName(file);
    } else {
      // The name is checked before the content: a favourites or picture file gets its own message,
      // and only then is the file read for its title.
      if (!IsTitleFilePath(name)) throw Failure{file + " is a favourites or picture file, not a title"};
      title = TitleFileName(s.hostFs, file);
      if (!title) throw Failure{file + " is not a title"};
    }
    const std::string deviceName = book ? BookDeviceFileName(fs, target, *title, deviceNames) : name;
    std::vector<ReplacedTitle> replaced = TitlesReplacedBy(fs, target, deviceName, *title);
    // A title can clash by its file name or by the title it holds. Without --replace the first
    // clash ends the whole command, with nothing copied yet.
    if (!p.replace && !replaced.empty()) {
      const ReplacedTitle& r = replaced.front();
      if (r.sameFile) throw Failure{r.path + " is already on the device (--replace replaces it)"};
      throw Failure{r.path + " on the device already holds the title \"" + *r.name + "\" (--replace replaces it)"};
    }
    deviceNames.push_back(deviceName);
    // A bare "a.pdb" has no parent path and gets ".", while "x/a.pdb" gets "x". The book's path is
    // left empty for a title file, and the copy loop chooses by that.
    planned.push_back({path.has_parent_path() ? path.parent_path().string() : std::string("."), name, *title,
                       book ? file : std::string(), deviceName, std::move(replaced)});
  }
  // The first failure stops the loop; files copied before it stay on the device.
  for (const Planned& t : planned) {
    s.progress.SetStatus(FormatText(kCopyingFormat, t.name));
    try {
      if (!t.path.empty()) {
        InstallBook(t.path, t.deviceName, fs, target, t.replaced, s.progress);
      } else {
        CopyTitleReplacing(s.hostFs, t.folder, '/', t.name, t.title, fs, target, t.replaced, s.progress);
      }
    } catch (const BookImportFailure& e) {
      // An import failure brings its whole message, while a file error below is put behind the
      // name of the file that could not be copied.
      throw Failure{e.what()};
    } catch (const platform::FileError& e) {
      throw Failure{FormatText(kCannotCopy, t.name) + " (" + e.what() + ")"};
    }
    // Ends this file's progress line and stops further drawing until the next file sets its
    // status.
    s.progress.SetStatus("");
  }
  return 0;
}

int Remove(const Args& args, Session& s) {
  const Parsed p = Parse(args, false, false, false);
  ExpectCount(p, 1, SIZE_MAX);
  platform::IFileSystem& fs = s.device.Files();
  // Every path is checked before the first removal, so a mistyped one leaves the device as it was.
  std::vector<std::string> paths;
  for (const std::string& given : p.positional) {
    const std::string path = DevicePath(given);
    // The length test must come before substr, because size() - 4 would wrap around for a shorter
    // path. Case is ignored, so "\A.PDB" passes.
    if (!IsTitleFilePath(path) || path.size() < 4 ||
        !platform::NamesEqualNoCase(path.substr(path.size() - 4), ".pdb")) {
      throw Failure{path + " is not a title file"};
    }
    if (!fs.Exists(path)) throw Failure{"there is no title " + path + " on the device"};
    paths.push_back(path);
  }
  for (const std::string& path : paths) {
    try {
      RemoveTitleWithCompanions(fs, path);
    } catch (const platform::FileError& e) {
      throw Failure{FormatText(kCannotRemove, path) + " (" + e.what() + ")"};
    }
  }
  return 0;
}

int Backup(const Args& args, Session& s, std::ostream& out) {
  const Parsed p = Parse(args, false, false, false);
  ExpectCount(p, 0, 1);
  const std::string folder = p.positional.empty() ? std::string(".") : p.positional[0];
  if (!std::filesystem::is_directory(folder)) throw Failure{"there is no folder " + folder};
  s.manager->SetDesktopFolder(folder);
  const NotesTransferResult r = s.manager->Backup();
  // The summary is written even when part of the backup failed; the exit code then tells of the
  // failure.
  if (const std::string done = r.BackupSummary(); !done.empty()) out << done << "\n";
  return r.Failed() ? 1 : 0;
}

int Restore(const Args& args, Session& s, std::ostream& out) {
  const Parsed p = Parse(args, false, true, false);
  ExpectCount(p, 0, 1);
  const std::string folder = p.positional.empty() ? std::string(".") : p.positional[0];
  if (!std::filesystem::is_directory(folder)) throw Failure{"there is no folder " + folder};
  s.manager->SetDesktopFolder(folder);
  // Must be set before Restore runs: the manager's yes/no question gets yes with --replace and no
  // without it.
  s.ui.answerYes = p.replace;
  const NotesTransferResult r = s.manager->Restore();
  if (const std::string done = r.RestoreSummary(); !done.empty()) out << done << "\n";
  // Tested before the file count, so a failed restore is not also reported as a folder without
  // backups.
  if (r.Failed()) return 1;
  if (r.Files() == 0) throw Failure{"there is no backup file in " + folder};
  return 0;
}

struct Command {
  const char* name;
  // Functions that write no results take no stream, so the table wraps them in lambdas to fit this
  // one signature.
  std::function<int(const Args&, Session&, std::ostream&)> run;
  const char* usage;  // after "Shelvane [--device DIR] "
  const char* summary;
};

// The table is built on the first call and kept, so references and iterators into it stay valid.
// Its order is also that of ShelvaneCommandNames.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"folders", Folders, "folders --json", "the device's title folders, in order"},
      {"folder", [](const Args& a, Session& s, std::ostream&) { return Folder(a, s); },
       "folder add DEVICEPATH | folder remove DEVICEPATH | folder new DEVICEPARENT NAME",
       "adds a title folder, removes one with its titles, or makes a new device folder"},
      {"list", List, "list [--folder DEVICEPATH] --json", "the titles in a device folder (default: the first title folder)"},
      {"list-desktop", ListDesktop, "list-desktop [FOLDER] --json", "the desktop titles of FOLDER not on the device"},
      {"install", [](const Args& a, Session& s, std::ostream&) { return Install(a, s); },
       "install FILE... [--folder DEVICEPATH] [--replace]",
       "copies titles with their companion files, and EPUB, HTML and text books imported into titles named after "
       "them; an existing title is replaced only with --replace"},
      {"remove", [](const Args& a, Session& s, std::ostream&) { return Remove(a, s); }, "remove DEVICEPATH...",
       "removes titles with their companion files"},
      {"backup", Backup, "backup [FOLDER]",
       "writes Annotations.bak and Bookmarks.bak into FOLDER (default: the current folder)"},
      {"restore", Restore, "restore [FOLDER] [--replace]",
       "loads the backups of FOLDER back; --replace clears the device's notes first"},
  };
  return commands;
}

}  // namespace

std::vector<std::string> ShelvaneCommandNames() {
  std::vector<std::string> names;
  for (const Command& c : Commands()) names.emplace_back(c.name);
  return names;
}

// The match is exact, including case. The program's main uses it to choose between running a
// command and going on towards the window.
bool IsShelvaneCommand(const std::string& name) {
  const auto& c = Commands();
  return std::any_of(c.begin(), c.end(), [&](const Command& x) { return name == x.name; });
}

int RunShelvaneCommand(const Args& args, const std::string& deviceRoot, std::ostream& out, std::ostream& err,
                       bool showProgress) {
  // No entry has an empty name, so empty args end as an unknown command, and args.begin() + 1
  // below is reached only when there is a first argument.
  const std::string name = args.empty() ? std::string() : args[0];
  const auto& commands = Commands();
  const auto it = std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return name == c.name; });
  if (it == commands.end()) {
    err << "Shelvane: unknown command '" << name << "'\n" << kShelvaneUsage;
    return 2;
  }
  // Help is answered before the session is made, so it needs no connection to the device. It wins
  // wherever it stands after the name, even as the value of --folder.
  if (std::any_of(args.begin() + 1, args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; })) {
    out << "Usage: Shelvane [--device DIR] " << it->usage << "\n\n  " << it->summary << "\n\n"
        << "  --device DIR   the device folder (default: $QUORVEL_DEVICE, else $XDG_DATA_HOME/quorvel/device)\n"
        << "Exit status: 0 on success, 1 when the work failed, 2 for a bad command line.\n";
    return 0;
  }
  try {
    // The desktop folder of list-desktop, backup and restore is set by the
    // command; the others work in the current folder.
    Session session(deviceRoot, err, name, showProgress, ".");
    return it->run(args, session, out);
  } catch (const UsageError& e) {
    // Only a bad command line repeats the usage text; failed work gets its message alone.
    err << "Shelvane " << name << ": " << e.what() << "\n" << kShelvaneUsage;
    return 2;
  } catch (const Failure& e) {
    err << "Shelvane " << name << ": " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    // Takes errors the commands did not turn into a Failure, such as one from the standard file
    // system calls. This handler must stay last, as it would catch the two types above as well.
    err << "Shelvane " << name << ": " << e.what() << "\n";
    return 1;
  }
}

}  // namespace quorvel::shelvane
