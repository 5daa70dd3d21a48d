// CTitle: one title file and what the reader knows of it.
//
// Created from a path, a title reads the start of its file at once, in one
// read: the database header (its display name) and the header record's
// format and title ID, so that a catalogue can list and find it without
// opening the file again. Open() loads the rest: record list, phrase
// dictionary and tree (with the decoder tables built from it) and the
// contents tree; Clear() releases that again (name, path, header record and
// format stay). The title counts as open while its contents tree is not
// empty; until it is opened it holds a few hundred bytes.
//
// A title holds no open file: every operation that reads opens the file by
// its path through the file system it was given and closes it before it
// returns. Errors never escape and nothing is shown: a file error
// (platform::FileError) or a title that breaks the format's rules makes the
// operation fail with the text for the user kept in LastError(), which the
// caller (an entry point) shows. Everything it allocates is bounded by the
// file's length.
//
// Not thread-safe; after Open the loaded members are only read, so other
// threads may read record data through their own files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "titles/content_sink.h"
#include "titles/contents_tree.h"
#include "titles/decompress.h"
#include "titles/favorites_file_lock.h"
#include "titles/header_record.h"
#include "titles/index_list.h"
#include "titles/list_header.h"
#include "titles/pdb_container.h"
#include "titles/phrase_decoder.h"

namespace quorvel {

class CChapterContent;
class IAnnotationSource;
class ITitleLookup;

class CTitle {
 public:
  // Stores the path and reads the database header (see AttachPath); does
  // not fail: when the header cannot be read the name stays empty and
  // LastError() tells why. fs must outlive the title.
  CTitle(platform::IFileSystem& fs, std::string path);
  ~CTitle();
  CTitle(const CTitle&) = delete;
  CTitle& operator=(const CTitle&) = delete;

  // Attach path and read header: clears the title, stores the path, reads
  // the 78-byte database header and sets the name. A file shorter than the
  // header is unreadable. On failure the name is empty. The
  // header record is read in the same go for the format and the title ID;
  // when it is damaged they read 0 and LastError() stays as it was (the
  // full open fails with the reason).
  bool AttachPath(std::string path);
  // Whether the last AttachPath read the database header.
  bool HasDatabaseHeader() const { return hasDatabaseHeader_; }

  // The full open; fails on a file error or a title the reader refuses
  // (LastError() tells why), a title without contents entries included.
  // After a failure nothing loaded is used.
  bool Open();
  // Releases the contents tree, record list, phrase dictionary and tree.
  void Clear();
  bool IsOpen() const { return !contents_.empty(); }
  // Whether the file at the path is no longer the one the last Open read:
  // its length, change time or identity differ, or it is gone (the file
  // system's Stamp). False before Open and where the file system cannot
  // tell. Reading a chapter or an index entry of a changed title fails with
  // ChangedOnDiskText() instead of showing bytes of another file.
  bool HasChangedOnDisk() const;
  // "<path> has changed on disk.", or "<path> is no longer on disk." when no
  // file is there now (removed or renamed).
  std::string ChangedOnDiskText() const;

  // The text for the user of the last failure of this title ("" when none
  // yet).
  const std::string& LastError() const { return lastError_; }
  // Keeps text as LastError() and returns false: for the readers built on
  // the title (the chapter decoder) that fail with a text of their own.
  bool Fail(const std::string& text);

  // --- identity -----------------------------------------------------------
  const std::string& GetPath() const { return path_; }
  const std::u16string& GetName() const { return name_; }
  // The path with ".pdb" replaced by "_fav.pdb" and ".PDB" by "_FAV.PDB",
  // every occurrence, case-sensitive.
  std::string GetFavoritesPath() const;
  const DatabaseHeader& GetDatabaseHeader() const { return databaseHeader_; }

  // Caption of the chapter decoded last; set by the chapter decoder.
  const std::u16string& GetChapterCaption() const { return chapterCaption_; }
  void SetChapterCaption(std::u16string caption) { chapterCaption_ = std::move(caption); }

  // --- header record (read by AttachPath and by Open; the last values read
  // stay after Clear)
  int GetFormatVersion() const { return header_.format; }
  // What the title's format carries.
  TitleFeatures Features() const { return header_.Features(); }
  const TitleHeader& GetHeader() const { return header_; }
  // The header record's bytes as the last Open read them (zeros before).
  const HeaderRecordBytes& GetHeaderRecord() const;
  // The title ID (0 for formats 0 and 1, and when the header record could
  // not be read), as the last AttachPath or Open read it; reads no file.
  uint32_t GetTitleId() const { return Features().titleId ? header_.titleId : 0; }
  // The chapter count, a signed 16-bit number; 0 before Open.
  int16_t GetChapterCount() const { return chapterCount_; }
  // F: chapter k is record F + k.
  uint16_t GetFirstChapterRecord() const { return firstChapterRecord_; }
  // Flags value 0x0002, formats 2-4 only.
  bool UsesIndexFirst() const;
  // Formats 2-4 with a list record other than 0xFFFF.
  bool HasListRecord() const;
  uint16_t GetListRecord() const { return header_.listRecord; }
  // Format 4's cover caption through the code page; empty otherwise.
  const std::u16string& GetCoverCaption() const { return coverCaption_; }
  // For formats 2 and 3 with a list record: the header of the title's index.
  const ListHeader& GetIndexListHeader() const { return indexListHeader_; }

  // --- container (valid after Open) ---------------------------------------
  // The file's length, known after the first full open (0 before); stays
  // after Clear.
  uint32_t GetFileLength() const { return fileLength_; }
  uint16_t GetRecordCount() const { return container_.RecordCount(); }
  const PdbContainer& GetContainer() const { return container_; }
  RecordExtent GetRecordExtent(uint16_t i) const { return container_.Extent(i); }
  // Record i of the open file, whole, in an owned zero-filled buffer.
  // Throws platform::FileError.
  std::vector<uint8_t> ReadRecord(platform::IFile& file, uint16_t i) const { return container_.ReadRecord(file, i); }
  // Moves the open file's position to byte offset of record i.
  void SeekIntoRecord(platform::IFile& file, uint16_t i, uint32_t offset) const {
    container_.SeekIntoRecord(file, i, offset);
  }

  // --- contents -----------------------------------------------------------
  // The top-level list, in order.
  const ContentsList& GetContents() const { return contents_; }
  // The chapter with index k in the subtree of the first top-level item.
  const CChapterInfo* FindChapterInfo(uint16_t k) const;
  // Title name and chapter k's name: from the contents tree, else from the
  // caption of the decoded chapter. Fails when the title is not open or
  // the chapter cannot be decoded.
  bool GetChapterNames(int k, std::u16string& titleName, std::u16string& chapterName);

  // --- decompression (valid after Open) -----------------------------------
  std::span<const uint8_t> GetPhraseDictionary() const { return dictionary_; }
  std::span<const uint8_t> GetPhraseTree() const { return GetPhraseDecoder().Tree(); }
  // The decoder exists only while the title is open; before, an empty one.
  const PhraseDecoder& GetPhraseDecoder() const;

  // The chapter loader: reads chapter record F + k (the last record runs to
  // the end of the file) into an owned buffer. Fails, with LastError() set,
  // when the title is not open, k is not a chapter
  // (0 <= k < chapter count) or the file cannot be read.
  bool ReadChapterRecord(int k, std::vector<uint8_t>& record);
  // Reads chapter k and decompresses it into sink with the title's tables.
  // Fails as ReadChapterRecord does; result (optional) tells how it ended.
  bool DecompressChapter(int k, IContentSink& sink, DecompressResult* result = nullptr);

  // Chapter k as the reader shows it (titles/decode_chapter.h).
  std::unique_ptr<CChapterContent> DecodeChapter(int k, ITitleLookup& lookup, IAnnotationSource& annotations);

  // --- index lists (titles/index_list.h; loaded by Open, formats 2-4) ----
  IndexLists& GetIndexLists();
  int GetListCount() const { return Lists().GetListCount(); }
  std::u16string GetListName(int i) const { return Lists().GetListName(i); }
  bool IsFavoritesList(int i) const { return Lists().IsFavoritesList(i); }
  int64_t GetListEntryCount(std::u16string_view list) const { return Lists().GetListEntryCount(list); }
  std::string GetListFilePath(std::u16string_view list) const { return Lists().GetListFilePath(list); }
  // IndexLists::ReadIndexEntry with its errors caught: fails with
  // LastError() set. For the user-interface thread; readers on other
  // threads call GetIndexLists().ReadIndexEntry and handle the throw.
  bool ReadIndexEntry(std::u16string_view list, int64_t i, platform::IFile* file, bool withTarget,
                      IndexEntry& entry);

  // Held shared by readers of the favourites file on other threads and
  // exclusively by its writer (titles/favorites_file_lock.h).
  FavoritesFileLock& GetFavoritesFileLock() const { return favoritesLock_; }

  platform::IFileSystem& FileSystem() const { return fs_; }

 private:
  // What steps 1-4 of the full open read: container and header record.
  struct HeaderPart {
    PdbContainer container;
    HeaderRecordBytes record{};
    TitleHeader header;
  };
  HeaderPart ReadHeaderPart(platform::IFile& file) const;
  void LoadTables(platform::IFile& file);
  void ComputeChapterCount(platform::IFile& file);
  void LoadContents(platform::IFile& file);
  // The chapter's caption by decoding it, for GetChapterNames when the
  // contents tree does not name the chapter. (Its own file.)
  bool CaptionFromDecodedChapter(int k, std::u16string& caption);
  // The index lists once the title was opened; an empty set before.
  const IndexLists& Lists() const;

  platform::IFileSystem& fs_;
  std::string path_;
  bool hasDatabaseHeader_ = false;
  std::u16string name_;
  std::u16string chapterCaption_;
  std::string lastError_;

  DatabaseHeader databaseHeader_{};
  PdbContainer container_;
  // What a title that was never opened does not need is kept apart, so
  // that a catalogue entry stays small.
  std::unique_ptr<HeaderRecordBytes> headerRecord_;
  TitleHeader header_;
  std::u16string coverCaption_;
  uint16_t firstChapterRecord_ = 0;
  int16_t chapterCount_ = 0;
  uint32_t fileLength_ = 0;
  ListHeader indexListHeader_;
  std::optional<platform::FileStamp> stamp_;  // of the file the open read

  std::vector<uint8_t> dictionary_;
  std::unique_ptr<const PhraseDecoder> decoder_;  // while open
  ContentsList contents_;
  std::unique_ptr<IndexLists> indexLists_;  // made by the first Open
  mutable FavoritesFileLock favoritesLock_;
};

}  // namespace quorvel
