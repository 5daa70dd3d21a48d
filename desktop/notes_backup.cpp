#include "desktop/notes_backup.h"

#include <cstdio>
#include <vector>

#include "desktop/backup_format.h"
#include "desktop/desktop_texts.h"
#include "desktop/title_files.h"
#include "notes/annotation_rec.h"
#include "notes/bookmark_rec.h"

namespace quorvel {

using platform::CEOID;
using platform::FileError;
using platform::IUserInterface;

namespace {

// A record class that can tell a record it reached but could not read.
template <typename Rec>
class CheckedRec : public Rec {
 public:
  using Rec::Rec;
  // Moves to the first (first) or the next record; false at the end.
  // readOk is false when the record reached could not be read.
  bool Step(bool first, bool& readOk) {
    const CEOID reached = first ? this->store().CeSeekDatabase(this->handle(), platform::kCedbSeekBeginning, 0)
                                : this->store().CeSeekDatabase(this->handle(), platform::kCedbSeekCurrent, 1);
    return this->Reached(reached, &readOk);
  }
};

AnnotationBackupRecord ToBackup(const CAnnotationRec& r) { return {r.position, r.chapter, r.titleName, r.text}; }

BookmarkBackupRecord ToBackup(const CBookmarkRec& r) {
  return {r.titleName, r.chapterName, r.description, r.note, r.category, r.chapter, r.position};
}

void FromBackup(const AnnotationBackupRecord& b, CAnnotationRec& r) {
  r.position = b.position;
  r.chapter = b.chapter;
  r.titleName = b.titleName;
  r.text = b.text;
}

void FromBackup(const BookmarkBackupRecord& b, CBookmarkRec& r) {
  r.titleName = b.titleName;
  r.chapterName = b.chapterName;
  r.description = b.description;
  r.note = b.note;
  r.category = b.category;
  r.chapter = b.chapter;
  r.position = b.position;
}

std::vector<uint8_t> Encode(const std::vector<AnnotationBackupRecord>& r) { return EncodeAnnotationBackup(r); }
std::vector<uint8_t> Encode(const std::vector<BookmarkBackupRecord>& r) { return EncodeBookmarkBackup(r); }
bool Parse(std::span<const uint8_t> f, std::vector<AnnotationBackupRecord>& r, std::string& why) {
  return ParseAnnotationBackup(f, r, why);
}
bool Parse(std::span<const uint8_t> f, std::vector<BookmarkBackupRecord>& r, std::string& why) {
  return ParseBookmarkBackup(f, r, why);
}

// What differs between the two databases.
struct Kind {
  const char* fileName;
  const char* plural;  // "annotations"
  const char* saving;
  const char* restoring;
  const char* cannotOpenFile;
  const char* clearQuestion;
};

constexpr Kind kAnnotations{kAnnotationsBackupFile, "annotations", kSavingAnnotations, kRestoringAnnotations,
                            kCannotOpenAnnotationFile, kClearAnnotationsQuestion};
constexpr Kind kBookmarks{kBookmarksBackupFile, "bookmarks", kSavingBookmarks, kRestoringBookmarks,
                          kCannotOpenBookmarkFile, kClearBookmarksQuestion};

void Error(IUserInterface& ui, const std::string& text) {
  ui.MessageBox(text, kManagerCaption, platform::kMbOk | platform::kMbIconError);
}

// Opens both databases, reporting the first that fails (both closed then).
bool OpenBoth(NotesContext& notes, IUserInterface& ui) {
  if (!CAnnotationRec::OpenDb(notes)) {
    Error(ui, kCannotInitAnnotations);
    return false;
  }
  if (!CBookmarkRec::OpenDb(notes)) {
    CAnnotationRec::CloseDb(notes);
    Error(ui, kCannotInitBookmarks);
    return false;
  }
  return true;
}

void CloseBoth(NotesContext& notes) {
  CAnnotationRec::CloseDb(notes);
  CBookmarkRec::CloseDb(notes);
}

// Writes bytes to path through a temporary file that then replaces it.
void WriteReplacing(platform::IFileSystem& desktop, const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temp = path + ".tmp";
  bool made = false;
  try {
    auto out = desktop.Create(temp);
    made = true;
    out->Write(bytes.data(), bytes.size());
    out->Close();
    desktop.Replace(temp, path);
  } catch (const FileError&) {
    if (made) {
      try {
        desktop.Delete(temp);
      } catch (const FileError&) {
      }
    }
    throw;
  }
}

template <typename Rec, typename Backup>
void BackupOne(NotesContext& notes, platform::IFileSystem& desktop, const std::string& folder, const Kind& kind,
               IUserInterface& ui, IProgress& progress, NotesTransferResult& result) {
  CheckedRec<Rec> rec(notes);
  std::vector<Backup> records;
  bool readOk = true;
  for (bool found = rec.Step(true, readOk); found; found = rec.Step(false, readOk)) {
    if (!readOk) {
      Error(ui, std::string("Cannot read the ") + kind.plural + " on your device. " + kind.fileName +
                    " was not changed.");
      result.failed = true;
      return;
    }
    if (records.size() == kMaxBackupRecords) {
      Error(ui, std::string("Your device holds more than 65535 ") + kind.plural + ", more than " +
                    kind.fileName + " can hold. " + kind.fileName + " was not changed.");
      result.failed = true;
      return;
    }
    records.push_back(ToBackup(rec));
  }
  if (records.empty()) return;
  progress.SetStatus(kind.saving);
  progress.SetRange(records.size());
  const std::vector<uint8_t> bytes = Encode(records);
  try {
    WriteReplacing(desktop, folder + kind.fileName, bytes);
    progress.SetPosition(records.size());
    ++result.files;
  } catch (const FileError& e) {
    ui.ReportError(e.what());
    result.failed = true;
  }
  progress.SetStatus("");
  progress.SetRange(1);
}

template <typename Rec, typename Backup>
void RestoreOne(NotesContext& notes, platform::IFileSystem& desktop, const std::string& folder,
                const Kind& kind, IUserInterface& ui, IProgress& progress, NotesTransferResult& result) {
  const std::string path = folder + kind.fileName;
  std::vector<uint8_t> bytes;
  try {
    auto in = desktop.OpenRead(path);
    const uint64_t length = in->GetLength();
    if (length > kMaxBackupFileBytes) {
      Error(ui, std::string(kind.fileName) + " cannot be restored: it is larger than a backup file can be. " +
                    "The " + kind.plural + " on your device were not changed.");
      result.failed = true;
      return;
    }
    bytes.resize(static_cast<size_t>(length));
    size_t got = 0;
    while (got < bytes.size()) {
      const size_t n = in->Read(bytes.data() + got, bytes.size() - got);
      if (n == 0) break;
      got += n;
    }
    bytes.resize(got);
    in->Close();
  } catch (const FileError&) {
    ui.MessageBox(kind.cannotOpenFile, kManagerCaption, platform::kMbOk | platform::kMbIconWarning);
    return;
  }
  std::vector<Backup> records;
  std::string why;
  if (!Parse(bytes, records, why)) {
    Error(ui, std::string(kind.fileName) + " is damaged (" + why + "). The " + kind.plural +
                  " on your device were not changed.");
    result.failed = true;
    return;
  }
  ++result.files;
  if (records.empty()) return;
  if (ui.MessageBox(kind.clearQuestion, kManagerCaption, platform::kMbYesNo | platform::kMbIconQuestion) ==
      platform::kIdYes) {
    if (!Rec::DeleteDb(notes)) Error(ui, kCannotDeleteRecords);
  }
  progress.SetStatus(kind.restoring);
  progress.SetRange(records.size());
  Rec rec(notes);
  for (size_t i = 0; i < records.size(); ++i) {
    rec.Reset();
    FromBackup(records[i], rec);
    if (!rec.Write()) {
      Error(ui, std::string("Cannot write ") + kind.plural + " to your device: " +
                    platform::ObjectStoreErrorText(notes.store().GetLastError()) + ". " + std::to_string(i) +
                    " of " + std::to_string(records.size()) + " were restored.");
      result.failed = true;
      break;
    }
    progress.SetPosition(i + 1);
  }
  progress.SetStatus("");
  progress.SetRange(1);
}

}  // namespace

NotesTransferResult BackupNotes(NotesContext& notes, platform::IFileSystem& desktop, const std::string& folder,
                                IUserInterface& ui, IProgress& progress) {
  NotesTransferResult result;
  if (!OpenBoth(notes, ui)) {
    result.failed = true;
    return result;
  }
  const std::string base = WithSeparator(folder.empty() ? std::string(".") : folder, '/');
  BackupOne<CAnnotationRec, AnnotationBackupRecord>(notes, desktop, base, kAnnotations, ui, progress, result);
  BackupOne<CBookmarkRec, BookmarkBackupRecord>(notes, desktop, base, kBookmarks, ui, progress, result);
  CloseBoth(notes);
  return result;
}

NotesTransferResult RestoreNotes(NotesContext& notes, platform::IFileSystem& desktop, const std::string& folder,
                                 IUserInterface& ui, IProgress& progress) {
  NotesTransferResult result;
  if (!OpenBoth(notes, ui)) {
    result.failed = true;
    return result;
  }
  const std::string base = WithSeparator(folder.empty() ? std::string(".") : folder, '/');
  RestoreOne<CAnnotationRec, AnnotationBackupRecord>(notes, desktop, base, kAnnotations, ui, progress, result);
  RestoreOne<CBookmarkRec, BookmarkBackupRecord>(notes, desktop, base, kBookmarks, ui, progress, result);
  CloseBoth(notes);
  return result;
}

}  // namespace quorvel
