#include "desktop/notes_backup.h"

#include <set>
#include <span>

#include "desktop/backup_format.h"
#include "desktop/desktop_texts.h"
#include "desktop/title_files.h"
#include "notes/annotation_key.h"
#include "notes/annotation_rec.h"
#include "notes/bookmark_rec.h"
#include "platform/file_replacement.h"

namespace quorvel {

using platform::CEOID;
using platform::FileError;

namespace {

// A record class that can tell a record it reached but could not read.
template <typename Rec>
class CheckedRec : public Rec {
 public:
  using Rec::Rec;
  // Moves to the first (first) or the next record; false at the end.
  // readOk is false when the record reached could not be read.
  bool Step(bool first, bool& readOk) {
    const CEOID reached = first ? this->Store().CeSeekDatabase(this->Handle(), platform::kCedbSeekBeginning, 0)
                                : this->Store().CeSeekDatabase(this->Handle(), platform::kCedbSeekCurrent, 1);
    return this->Reached(reached, &readOk);
  }
};

// The texts that differ between the two databases.
struct Kind {
  const char* fileName;
  const char* plural;  // "annotations"
  const char* singular;
  const char* saving;
  const char* restoring;
  const char* cannotOpenFile;
  const char* clearQuestion;
};

// Everything Backup and Restore need to know of one database: its record
// class, its backup record and the conversions between them at this edge.
struct Annotations {
  using Rec = CAnnotationRec;
  using Record = AnnotationBackupRecord;
  static constexpr Kind kKind{kAnnotationsBackupFile, "annotations", "annotation", kSavingAnnotations,
                              kRestoringAnnotations, kCannotOpenAnnotationFile, kClearAnnotationsQuestion};
  static NotesPart& Part(NotesTransferResult& r) { return r.annotations; }
  static Record From(const Rec& r) { return {r.position, r.chapter, r.titleName, r.text}; }
  static void To(const Record& b, Rec& r) {
    r.position = b.position;
    r.chapter = b.chapter;
    r.titleName = b.titleName;
    r.text = b.text;
  }
  static std::vector<uint8_t> Encode(const std::vector<Record>& r) { return EncodeAnnotationBackup(r); }
  static bool Parse(std::span<const uint8_t> f, std::vector<Record>& r, std::string& why, size_t* unread) {
    return ParseAnnotationBackup(f, r, why, unread);
  }
  // Why the device cannot keep the record as it is; "" when it can.
  static std::string Refusal(const Record& r) {
    if (IsStorableAnnotationPosition(r.position)) return "";
    return "has the position " + std::to_string(r.position) + ", outside " +
           std::to_string(kMinAnnotationPosition) + " to " + std::to_string(kMaxAnnotationPosition);
  }
};

struct Bookmarks {
  using Rec = CBookmarkRec;
  using Record = Bookmark;
  static constexpr Kind kKind{kBookmarksBackupFile, "bookmarks", "bookmark", kSavingBookmarks,
                              kRestoringBookmarks, kCannotOpenBookmarkFile, kClearBookmarksQuestion};
  static NotesPart& Part(NotesTransferResult& r) { return r.bookmarks; }
  static Record From(const Rec& r) { return r.Fields(); }
  static void To(const Record& b, Rec& r) { r.SetFields(b); }
  static std::vector<uint8_t> Encode(const std::vector<Record>& r) { return EncodeBookmarkBackup(r); }
  static bool Parse(std::span<const uint8_t> f, std::vector<Record>& r, std::string& why, size_t* unread) {
    return ParseBookmarkBackup(f, r, why, unread);
  }
  static std::string Refusal(const Record&) { return ""; }
};

void Error(NotesTransferResult& result, std::string text) { result.messages.push_back({std::move(text), false}); }

// The skeleton of both procedures: opens both databases (a failure is
// reported and nothing done), runs work with the folder's path prefix, and
// closes both.
template <typename Work>
NotesTransferResult WithBothDatabases(NotesContext& notes, const std::string& folder, Work work) {
  NotesTransferResult result;
  result.folder = folder.empty() ? std::string(".") : folder;
  if (!CAnnotationRec::OpenDb(notes)) {
    Error(result, kCannotInitAnnotations);
    return result;
  }
  if (!CBookmarkRec::OpenDb(notes)) {
    CAnnotationRec::CloseDb(notes);
    Error(result, kCannotInitBookmarks);
    return result;
  }
  work(WithSeparator(result.folder, '/'), result);
  CAnnotationRec::CloseDb(notes);
  CBookmarkRec::CloseDb(notes);
  return result;
}

// Every record of the (open) database, in its order. False, with why,
// when a record cannot be read or there are more than a backup file holds.
template <typename T>
bool ReadDevice(NotesContext& notes, std::vector<typename T::Record>& records, std::string& why) {
  CheckedRec<typename T::Rec> rec(notes);
  bool readOk = true;
  for (bool found = rec.Step(true, readOk); found; found = rec.Step(false, readOk)) {
    if (!readOk) {
      why = std::string("Cannot read the ") + T::kKind.plural + " on your device.";
      return false;
    }
    if (records.size() == kMaxBackupRecords) {
      why = std::string("Your device holds more than 65535 ") + T::kKind.plural + ", more than " +
            T::kKind.fileName + " can hold.";
      return false;
    }
    records.push_back(T::From(rec));
  }
  return true;
}

// A failed write of a backup file: a missing folder is named as such.
std::string WriteFailure(platform::IFileSystem& desktop, const std::string& folder, const FileError& e) {
  if (e.cause() == platform::FileErrorCause::kFileNotFound) {
    bool there = true;
    try {
      there = desktop.Exists(folder);
    } catch (const FileError&) {
      there = false;
    }
    if (!there) return "Cannot write the backup files to " + folder + ": there is no such folder.";
  }
  return e.what();
}

template <typename T>
void BackupOne(NotesContext& notes, platform::IFileSystem& desktop, const std::string& base, IProgress& progress,
               NotesTransferResult& result) {
  std::vector<typename T::Record> records;
  std::string why;
  if (!ReadDevice<T>(notes, records, why)) {
    Error(result, why + " " + T::kKind.fileName + " was not changed.");
    return;
  }
  progress.SetStatus(T::kKind.saving);
  progress.SetRange(records.size());
  try {
    platform::ReplaceFile(desktop, base + T::kKind.fileName, T::Encode(records));
    progress.SetPosition(records.size());
    T::Part(result) = {true, records.size(), 0, 0};
  } catch (const FileError& e) {
    Error(result, WriteFailure(desktop, result.folder, e));
  }
  progress.SetStatus("");
  progress.SetRange(1);
}

// What Restore will write to one database.
template <typename T>
struct Plan {
  bool use = false;    // the file was read and checked
  bool clear = false;  // clear the database first
  std::vector<typename T::Record> records;  // to write, in order
};

// Reads and checks the backup file of one database into plan.
template <typename T>
void ReadBackupFile(NotesContext& notes, platform::IFileSystem& desktop, const std::string& base,
                    NotesTransferResult& result, Plan<T>& plan) {
  const Kind& kind = T::kKind;
  const std::string unchanged = std::string(" The ") + kind.plural + " on your device were not changed.";
  std::vector<uint8_t> bytes;
  try {
    auto in = desktop.OpenRead(base + kind.fileName);
    const uint64_t length = in->GetLength();
    if (length > kMaxBackupFileBytes) {
      Error(result, std::string(kind.fileName) + " cannot be restored: it is larger than a backup file can be." +
                        unchanged);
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
    result.messages.push_back({kind.cannotOpenFile, true});
    return;
  }
  std::string why;
  size_t unread = 0;
  if (!T::Parse(bytes, plan.records, why, &unread)) {
    Error(result, std::string(kind.fileName) + " is damaged (" + why + ")." + unchanged);
    return;
  }
  typename T::Rec rec(notes);
  for (size_t i = 0; i < plan.records.size(); ++i) {
    std::string refusal = T::Refusal(plan.records[i]);
    if (refusal.empty()) {
      T::To(plan.records[i], rec);
      if (!rec.FitsStore()) refusal = "is larger than your device can store";
    }
    if (!refusal.empty()) {
      Error(result, std::string(kind.fileName) + " cannot be restored: its " + kind.singular + " " +
                        std::to_string(i + 1) + " of " + std::to_string(plan.records.size()) + " " + refusal +
                        "." + unchanged);
      plan.records.clear();
      return;
    }
  }
  T::Part(result) = {false, plan.records.size(), 0, unread};
  plan.use = true;
}

// Asks whether to clear the database; without clearing, drops the records
// already on the device and refuses a result larger than a backup holds.
template <typename T>
void Decide(NotesContext& notes, IClearQuestion& question, NotesTransferResult& result, Plan<T>& plan) {
  if (!plan.use || plan.records.empty()) return;
  plan.clear = question.ClearFirst(T::kKind.clearQuestion);
  if (plan.clear) return;
  const std::string unchanged = std::string(" The ") + T::kKind.plural + " on your device were not changed.";
  std::vector<typename T::Record> there;
  std::string why;
  if (!ReadDevice<T>(notes, there, why)) {
    Error(result, why + unchanged);
    plan.use = false;
    return;
  }
  // Records compare as their backup form: byte for byte the same fields.
  std::set<std::vector<uint8_t>> known;
  for (const auto& r : there) known.insert(T::Encode({r}));
  std::vector<typename T::Record> added;
  for (auto& r : plan.records) {
    if (known.count(T::Encode({r})) == 0) added.push_back(std::move(r));
  }
  if (there.size() + added.size() > kMaxBackupRecords) {
    Error(result, std::string("Restoring ") + T::kKind.fileName + " would give your device " +
                      std::to_string(there.size() + added.size()) + " " + T::kKind.plural +
                      ", more than the 65535 a backup file can hold." + unchanged);
    plan.use = false;
    return;
  }
  plan.records = std::move(added);
}

// Inside the restore's transaction: clears and writes one database. False,
// with why, at the first failure.
template <typename T>
bool WritePlan(NotesContext& notes, const Plan<T>& plan, IProgress& progress, std::string& why) {
  if (!plan.use) return true;
  if (plan.clear && !T::Rec::DeleteDb(notes)) {
    why = kCannotDeleteRecords;
    return false;
  }
  // When the database opened at the start was gone already, the one found
  // by its name again is another program's, made since (a second
  // Shelvane's restore): it is cleared as well.
  if (plan.clear && T::Rec::RecordCount(notes) != 0 && !T::Rec::DeleteDb(notes)) {
    why = kCannotDeleteRecords;
    return false;
  }
  progress.SetStatus(T::kKind.restoring);
  progress.SetRange(plan.records.size());
  typename T::Rec rec(notes);
  for (size_t i = 0; i < plan.records.size(); ++i) {
    rec.Reset();
    T::To(plan.records[i], rec);
    if (!rec.Write()) {
      why = std::string("Cannot write ") + T::kKind.plural + " to your device: " +
            platform::ObjectStoreErrorText(notes.Store().GetLastError()) + ".";
      return false;
    }
    progress.SetPosition(i + 1);
  }
  return true;
}

std::string Counted(size_t n, const Kind& kind) {
  return std::to_string(n) + " " + (n == 1 ? kind.singular : kind.plural);
}

// "12 annotations and 5 bookmarks" of the parts done; "" when none is.
std::string PartsDone(const NotesTransferResult& r, size_t NotesPart::*count) {
  std::string text;
  if (r.annotations.done) text = Counted(r.annotations.*count, Annotations::kKind);
  if (r.bookmarks.done) text += (text.empty() ? "" : " and ") + Counted(r.bookmarks.*count, Bookmarks::kKind);
  return text;
}

}  // namespace

bool NotesTransferResult::Failed() const {
  for (const NotesMessage& m : messages) {
    if (!m.warning) return true;
  }
  return false;
}

int NotesTransferResult::Files() const { return (annotations.done ? 1 : 0) + (bookmarks.done ? 1 : 0); }

std::string NotesTransferResult::BackupSummary() const {
  const std::string done = PartsDone(*this, &NotesPart::records);
  return done.empty() ? done : "Backed up " + done + " to " + folder + ".";
}

std::string NotesTransferResult::RestoreSummary() const {
  const std::string done = PartsDone(*this, &NotesPart::added);
  if (done.empty()) return done;
  std::string text = "Restored " + done + " from " + folder + ".";
  const size_t there = (annotations.done ? annotations.records - annotations.added : 0) +
                       (bookmarks.done ? bookmarks.records - bookmarks.added : 0);
  if (there > 0) text += " " + std::to_string(there) + " were already on your device.";
  const auto unread = [&](const NotesPart& p, const Kind& kind) {
    if (!p.done || p.unreadBytes == 0) return;
    text += std::string(" Read ") + std::to_string(p.records) + " records from " + kind.fileName + "; the " +
            std::to_string(p.unreadBytes) + " bytes after them were not read.";
  };
  unread(annotations, Annotations::kKind);
  unread(bookmarks, Bookmarks::kKind);
  return text;
}

NotesTransferResult BackupNotes(NotesContext& notes, platform::IFileSystem& desktop, const std::string& folder,
                                IProgress& progress) {
  return WithBothDatabases(notes, folder, [&](const std::string& base, NotesTransferResult& result) {
    BackupOne<Annotations>(notes, desktop, base, progress, result);
    BackupOne<Bookmarks>(notes, desktop, base, progress, result);
  });
}

NotesTransferResult RestoreNotes(NotesContext& notes, platform::IFileSystem& desktop, const std::string& folder,
                                 IClearQuestion& question, IProgress& progress) {
  return WithBothDatabases(notes, folder, [&](const std::string& base, NotesTransferResult& result) {
    Plan<Annotations> annotations;
    Plan<Bookmarks> bookmarks;
    ReadBackupFile(notes, desktop, base, result, annotations);
    ReadBackupFile(notes, desktop, base, result, bookmarks);
    Decide(notes, question, result, annotations);
    Decide(notes, question, result, bookmarks);
    platform::IObjectStore& store = notes.Store();
    std::string why;
    bool written = store.BeginTransaction();
    if (!written)
      why = std::string("Cannot write to your device: ") + platform::ObjectStoreErrorText(store.GetLastError()) + ".";
    written = written && WritePlan(notes, annotations, progress, why) && WritePlan(notes, bookmarks, progress, why);
    if (written && !store.CommitTransaction()) {
      written = false;
      why = std::string("Cannot write to your device: ") + platform::ObjectStoreErrorText(store.GetLastError()) +
            ".";
    }
    progress.SetStatus("");
    progress.SetRange(1);
    if (!written) {
      store.RollbackTransaction();
      // The identifiers the rolled-back work gave the databases are gone.
      CAnnotationRec::CloseDb(notes);
      CBookmarkRec::CloseDb(notes);
      notes.State(NotesDb::kAnnotations).oid = 0;
      notes.State(NotesDb::kBookmarks).oid = 0;
      Error(result, why + " Nothing was restored: the annotations and bookmarks on your device were not changed.");
      return;
    }
    if (annotations.use) {
      result.annotations.done = true;
      result.annotations.added = annotations.records.size();
    }
    if (bookmarks.use) {
      result.bookmarks.done = true;
      result.bookmarks.added = bookmarks.records.size();
    }
  });
}

}  // namespace quorvel
