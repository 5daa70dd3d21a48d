/*
 * Keeps the state behind the manager window and carries out its commands: the device folders with
 * the selected index, the desktop folder and the two title lists. A command asks through ui_,
 * changes the device through free functions, and reloads the lists so that they match what is now
 * stored. Indexes passed in refer to the lists as last loaded. A copy runs as PlanCopy, RunCopy,
 * FinishCopy; RunCopy reads the selected and the desktop folder from the manager but changes none
 * of its members.
 */
#include "desktop/title_manager.h"

#include "desktop/book_install.h"
#include "desktop/desktop_texts.h"
#include "platform/case_fold.h"
#include "platform/code_page.h"

namespace quorvel {

using platform::kIdYes;

namespace {

// A device folder as compared: case folded, without a trailing backslash.
std::u16string FolderKey(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && (f.back() == '\\' || f.back() == '/')) f.pop_back();
  // "\Books\" and "\books" give the same key; a lone "\" is kept, so the root does not become an
  // empty key.
  return platform::FoldCase(platform::Utf8ToUtf16(f));
}

}  // namespace

// Only the first "%s" is replaced, and text goes in as it is, so a percent sign in a file name
// does no harm. A format without "%s" is returned unchanged.
std::string FormatText(const char* format, const std::string& text) {
  std::string s = format;
  const size_t at = s.find("%s");
  if (at != std::string::npos) s.replace(at, 2, text);
  return s;
}

// The device, file system, user interface and progress are held by reference and must outlive the
// manager. No folders or titles are read here: until FillFolders and LoadTitleLists run, the lists
// are empty and selected_ is -1.
TitleManager::TitleManager(platform::IRemoteDevice& device, platform::IFileSystem& desktop, platform::IUserInterface& ui,
                           IProgress& progress, std::string desktopFolder)
    : device_(device),
      desktop_(desktop),
      ui_(ui),
      progress_(progress),
      notes_(std::make_unique<NotesContext>(device.ObjectStore(), NotesProgram::kDesktop)),
      desktopFolder_(std::move(desktopFolder)) {}

TitleManager::~TitleManager() = default;

void TitleManager::Message(const std::string& text, unsigned flags) { ui_.MessageBox(text, kManagerCaption, flags); }

// Resets the selection but leaves the title lists alone; the callers here follow it with
// LoadTitleLists, or they would show the titles of the folder selected before.
void TitleManager::FillFolders() {
  progress_.SetStatus(kLoadingTitles);
  folders_ = ReadTitlePaths(device_.Registry());
  selected_ = folders_.empty() ? -1 : 0;
}

void TitleManager::SelectFolder(int index) {
  if (index < 0 || index >= static_cast<int>(folders_.size())) return;
  selected_ = index;
  LoadTitleLists();
}

std::string TitleManager::SelectedDeviceFolder() const {
  // A selected_ of 0 or more is a valid index into folders_; whoever changes either must keep that
  // true, as nothing is checked below.
  if (selected_ < 0) return std::string();
  return folders_[static_cast<size_t>(selected_)].folder;
}

int TitleManager::FindFolder(const std::string& path) const {
  const std::u16string key = FolderKey(path);
  for (size_t i = 0; i < folders_.size(); ++i) {
    if (FolderKey(folders_[i].folder) == key) return static_cast<int>(i);
  }
  return -1;
}

// The device list is loaded first because the desktop list leaves out what is on it. Without a
// device folder the device list stays empty and no desktop title is left out.
void TitleManager::LoadTitleLists(const std::function<void(const std::string&)>& onDeviceFile) {
  progress_.SetStatus(kLoadingTitles);
  ++listGeneration_;
  desktopTitles_.clear();
  deviceTitles_.clear();
  size_t onDevice = 0;
  size_t onDesktop = 0;
  const std::string folder = SelectedDeviceFolder();
  if (!folder.empty()) deviceTitles_ = ListDeviceTitles(device_.Files(), folder, onDeviceFile, &onDevice);
  desktopTitles_ = ListDesktopTitles(desktop_, desktopFolder_, deviceTitles_, &onDesktop);
  notTitles_ = onDevice + onDesktop;
  progress_.SetStatus(NotTitlesText(notTitles_));
}

bool TitleManager::ChangeDesktopFolder(const std::string& folder) {
  if (folder == desktopFolder_) return false;
  SetDesktopFolder(folder);
  return true;
}

// Unlike ChangeDesktopFolder this reloads even for the same folder, so files added there meanwhile
// show up.
void TitleManager::SetDesktopFolder(const std::string& folder) {
  desktopFolder_ = folder;
  LoadTitleLists();
}

bool TitleManager::CopyToDevice(const std::vector<size_t>& selected) {
  const std::vector<CopyJob> jobs = PlanCopy(selected);
  // Empty also after a No or an error that PlanCopy has already shown, so nothing more is reported
  // and the lists stay as they are.
  if (jobs.empty()) return false;
  return FinishCopy(RunCopy(jobs, progress_));
}

std::vector<CopyJob> TitleManager::PlanCopy(const std::vector<size_t>& selected) {
  lastError_.clear();
  std::vector<CopyJob> jobs;
  const std::string target = SelectedDeviceFolder();
  if (selected.empty() || target.empty()) return jobs;
  if (ui_.MessageBox(kAddTitlesQuestion, kManagerCaption, platform::kMbYesNo | platform::kMbIconQuestion) != kIdYes) {
    return jobs;
  }
  // Handed to BookDeviceFileName because the books planned earlier are not on the device yet, so a
  // look at its folder could not show that their names are taken.
  std::vector<std::string> planned;  // the device file names of the jobs so far
  for (size_t i : selected) {
    if (i >= desktopTitles_.size()) continue;
    // The title is copied into the job, which therefore stays valid when the lists are reloaded.
    CopyJob job{desktopTitles_[i], desktopTitles_[i].fileName, {}};
    try {
      if (job.title.book) job.deviceFileName = BookDeviceFileName(device_.Files(), target, job.title.name, planned);
      job.replaced = TitlesReplacedBy(device_.Files(), target, job.deviceFileName, job.title.name);
    } catch (const platform::FileError& e) {
      lastError_ = e.what();
      Message(FormatText(kCannotCopy, job.title.fileName) + "\n" + lastError_, platform::kMbOk | platform::kMbIconError);
      // One failure drops the whole plan, including titles already agreed to; nothing has been
      // copied at this point.
      return {};
    }
    bool take = true;
    for (const ReplacedTitle& r : job.replaced) {
      // A title may replace several files, each with its own question. After the first No the
      // remaining ones are not asked, and the title is left out.
      if (take && ReplacesAnotherTitle(r, job.title.name)) {
        take = ui_.MessageBox(ReplaceQuestion(r, job.title.name, job.title.fileName), kManagerCaption,
                              platform::kMbYesNo | platform::kMbIconQuestion | kMbDefaultSecond) == kIdYes;
      }
    }
    if (take) {
      planned.push_back(job.deviceFileName);
      jobs.push_back(std::move(job));
    }
  }
  return jobs;
}

CopyOutcome TitleManager::RunCopy(const std::vector<CopyJob>& jobs, IProgress& progress) {
  CopyOutcome outcome;
  const std::string target = SelectedDeviceFolder();
  const std::string source = desktopFolder_.empty() ? std::string(".") : desktopFolder_;
  for (const CopyJob& job : jobs) {
    progress.SetStatus(FormatText(kCopyingFormat, job.title.fileName));
    try {
      if (job.title.book) {
        InstallBook(job.title.path, job.deviceFileName, device_.Files(), target, job.replaced, progress);
      } else {
        CopyTitleReplacing(desktop_, source, '/', job.title.fileName, job.title.name, device_.Files(), target,
                           job.replaced, progress);
      }
    } catch (const BookImportFailure& e) {
      outcome.failedFile = job.title.fileName;
      outcome.error = e.what();
      // Tells FinishCopy to show the error text alone, without the "cannot copy" line in front.
      outcome.importFailed = true;
      break;
    } catch (const CopyCancelled&) {
      outcome.cancelled = true;
      break;
    } catch (const platform::FileError& e) {
      outcome.failedFile = job.title.fileName;
      outcome.error = e.what();
      break;
    }
    // Reached only when the copy above did not throw: if the third of five jobs fails, copied is 2
    // and the last two are not tried.
    ++outcome.copied;
  }
  progress.SetStatus("");
  return outcome;
}

bool TitleManager::FinishCopy(const CopyOutcome& outcome) {
  // The file name, not the error text, marks a failure.
  if (!outcome.failedFile.empty()) {
    lastError_ = outcome.error;
    Message(outcome.importFailed ? outcome.error : FormatText(kCannotCopy, outcome.failedFile) + "\n" + outcome.error,
            platform::kMbOk | platform::kMbIconError);
  }
  // Reloaded after a failure or cancellation too, since earlier titles of the same copy may
  // already be on the device.
  LoadTitleLists();
  // Set after the reload, which writes its own status text.
  if (outcome.cancelled) progress_.SetStatus(kCopyCancelled);
  // A copy cancelled after two titles returns false although both are on the device.
  return outcome.failedFile.empty() && !outcome.cancelled && outcome.copied > 0;
}

bool TitleManager::RemoveFromDevice(const std::vector<size_t>& selected) {
  lastError_.clear();
  if (selected.empty()) return false;
  if (ui_.MessageBox(kRemoveTitlesQuestion, kManagerCaption,
                     platform::kMbYesNo | platform::kMbIconQuestion | kMbDefaultSecond) != kIdYes) {
    return false;
  }
  // Copies of the entries, with indexes out of range passed over, so the progress range counts
  // only titles that will be tried.
  std::vector<ListedTitle> titles;
  for (size_t i : selected) {
    if (i < deviceTitles_.size()) titles.push_back(deviceTitles_[i]);
  }
  progress_.SetRange(titles.size());
  bool ok = true;
  for (size_t i = 0; i < titles.size(); ++i) {
    progress_.SetStatus(FormatText(kRemovingFormat, titles[i].path));
    try {
      RemoveTitleWithCompanions(device_.Files(), titles[i].path);
    } catch (const platform::FileError& e) {
      lastError_ = e.what();
      Message(FormatText(kCannotRemove, titles[i].path) + "\n" + lastError_, platform::kMbOk | platform::kMbIconError);
      ok = false;
      // Titles removed before the failure stay removed; the reload below shows what is left.
      break;
    }
    progress_.SetPosition(i + 1);
  }
  progress_.SetRange(0);
  LoadTitleLists();
  return ok;
}

bool TitleManager::AddTitlePath(const std::string& folder) {
  // The qualifier is needed: inside the class the plain name finds this member function, not the
  // free one.
  switch (quorvel::AddTitlePath(device_.Registry(), folder)) {
    case AddPathResult::kAlreadyListed:
      Message(kPathAlreadyAdded, platform::kMbOk | platform::kMbIconError);
      return false;
    case AddPathResult::kTooLong:
      Message(kPathTooLong, platform::kMbOk | platform::kMbIconError);
      return false;
    case AddPathResult::kNotStored:
      Message("Cannot store the title path on your device.", platform::kMbOk | platform::kMbIconError);
      return false;
    case AddPathResult::kAdded:
      break;
  }
  FillFolders();
  // FillFolders has selected entry 0; the last entry is taken as the one just added.
  selected_ = static_cast<int>(folders_.size()) - 1;
  LoadTitleLists();
  return true;
}

bool TitleManager::RemoveTitlePath() {
  if (folders_.empty() || selected_ < 0) {
    Message(kNoTitlePath, platform::kMbOk | platform::kMbIconError);
    return false;
  }
  // Counted in the registry, not in folders_, which may be out of date.
  if (TitlePathCount(device_.Registry()) <= 1) {
    Message(kOnlyTitlePath, platform::kMbOk | platform::kMbIconError);
    return false;
  }
  const std::string question = FormatText(kRemovePathQuestion, folders_[static_cast<size_t>(selected_)].folder);
  if (ui_.MessageBox(question, kManagerCaption,
                     platform::kMbYesNo | platform::kMbIconQuestion | kMbDefaultSecond) != kIdYes) {
    return false;
  }
  // The list read again: another program may have changed it since the
  // window showed it, and the folder asked about is the one that goes.
  const std::string shown = folders_[static_cast<size_t>(selected_)].folder;
  // Kept by value because FillFolders replaces folders_. The value tells apart entries that list
  // the same folder.
  const uint32_t shownValue = folders_[static_cast<size_t>(selected_)].value;
  FillFolders();
  const TitlePathEntry* now = nullptr;
  for (const TitlePathEntry& e : folders_) {
    // The first entry with the folder is taken, and a later one replaces it only if it has the
    // value shown. With "\Books" under values 2 and 5 and 5 shown, 2 is taken first and then 5; if
    // 5 is gone, 2 remains the choice.
    if (e.folder == shown && (!now || e.value == shownValue)) now = &e;
  }
  if (!now) {
    LoadTitleLists();
    Message(shown + " is no longer a title path on your device.", platform::kMbOk | platform::kMbIconError);
    return false;
  }
  // Counted again, as another program may have removed an entry while the question was open.
  if (TitlePathCount(device_.Registry()) <= 1) {
    LoadTitleLists();
    Message(kOnlyTitlePath, platform::kMbOk | platform::kMbIconError);
    return false;
  }
  // A copy, because now points into folders_, which the next FillFolders replaces.
  const TitlePathEntry removed = *now;
  if (!RemoveTitlePathValue(device_.Registry(), removed.value)) {
    LoadTitleLists();
    Message("Cannot change the title paths on your device.", platform::kMbOk | platform::kMbIconError);
    return false;
  }
  FillFolders();
  // The folder's titles go, unless another entry still lists that folder.
  if (FindFolder(removed.folder) < 0) {
    // Listed only after the entry is gone, so a path that could not be removed from the registry
    // never costs the folder its titles. The listing is fresh, since deviceTitles_ dates from
    // before the question.
    const std::vector<ListedTitle> titles = ListDeviceTitles(device_.Files(), removed.folder);
    progress_.SetRange(titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
      progress_.SetStatus(FormatText(kRemovingFormat, titles[i].path));
      try {
        RemoveTitleWithCompanions(device_.Files(), titles[i].path);
      } catch (const platform::FileError&) {
        // Passed over: the folder is no longer a title folder.
      }
      progress_.SetPosition(i + 1);
    }
    progress_.SetRange(0);
  }
  LoadTitleLists();
  return true;
}

namespace {

// Restore's question as a message box whose default answer is No.
class AskClearing : public IClearQuestion {
 public:
  explicit AskClearing(platform::IUserInterface& ui) : ui_(ui) {}
  // Any answer other than Yes, such as a closed box, counts as No.
  bool ClearFirst(const std::string& question) override {
    return ui_.MessageBox(question, kManagerCaption,
                          platform::kMbYesNo | platform::kMbIconQuestion | kMbDefaultSecond) == platform::kIdYes;
  }

 private:
  platform::IUserInterface& ui_;
};

}  // namespace

void TitleManager::Report(const NotesTransferResult& result, const std::string& summary) {
  for (const NotesMessage& m : result.messages)
    Message(m.text, platform::kMbOk | (m.warning ? platform::kMbIconWarning : platform::kMbIconError));
  // Set last, so that the summary is what remains in the status line once the messages are
  // dismissed.
  progress_.SetStatus(summary);
}

NotesTransferResult TitleManager::Backup() {
  NotesTransferResult result = BackupNotes(*notes_, desktop_, desktopFolder_, progress_);
  Report(result, result.BackupSummary());
  return result;
}

NotesTransferResult TitleManager::Restore() {
  // Lives only for this call, so RestoreNotes gets a question object tied to the manager's user
  // interface.
  AskClearing question(ui_);
  NotesTransferResult result = RestoreNotes(*notes_, desktop_, desktopFolder_, question, progress_);
  Report(result, result.RestoreSummary());
  return result;
}

}  // namespace quorvel
