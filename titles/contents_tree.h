// The contents tree of a title: sections holding chapters and sections.
//
// Items are CSectionInfo (a name and owned children, in order) or
// CChapterInfo (a 0-based chapter index and a name). Both derive from
// CContentsItem, which tells them apart (GetKind / GetRuntimeClassName) and
// is destroyed through its virtual destructor; destroying a section
// destroys its children.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "titles/title_features.h"

namespace quorvel {

class CSectionInfo;
class CChapterInfo;

class CContentsItem {
 public:
  enum class Kind { kSection, kChapter };

  virtual ~CContentsItem() = default;
  CContentsItem(const CContentsItem&) = delete;
  CContentsItem& operator=(const CContentsItem&) = delete;

  virtual Kind GetKind() const = 0;
  // "CSectionInfo" or "CChapterInfo".
  virtual const char* GetRuntimeClassName() const = 0;

  const std::u16string& GetName() const { return name_; }
  // This item as a section or chapter, or null when it is the other kind.
  const CSectionInfo* AsSection() const;
  const CChapterInfo* AsChapter() const;

 protected:
  explicit CContentsItem(std::u16string name) : name_(std::move(name)) {}

 private:
  std::u16string name_;
};

using ContentsList = std::vector<std::unique_ptr<CContentsItem>>;

class CSectionInfo final : public CContentsItem {
 public:
  explicit CSectionInfo(std::u16string name) : CContentsItem(std::move(name)) {}
  ~CSectionInfo() override;
  Kind GetKind() const override { return Kind::kSection; }
  const char* GetRuntimeClassName() const override { return "CSectionInfo"; }

  const ContentsList& GetChildren() const { return children_; }
  // Appends an item and returns it (owned by this section).
  CContentsItem* Append(std::unique_ptr<CContentsItem> item);

 private:
  ContentsList children_;
};

class CChapterInfo final : public CContentsItem {
 public:
  CChapterInfo(uint16_t chapterIndex, std::u16string name)
      : CContentsItem(std::move(name)), chapterIndex_(chapterIndex) {}
  Kind GetKind() const override { return Kind::kChapter; }
  const char* GetRuntimeClassName() const override { return "CChapterInfo"; }

  uint16_t GetChapterIndex() const { return chapterIndex_; }

 private:
  uint16_t chapterIndex_;
};

// Searches item and, when it is a section, its subtree depth first in list
// order for the chapter with index k. Returns it or null.
const CChapterInfo* FindChapterInfo(const CContentsItem& item, uint16_t k);

// One contents entry as read from the title: flags, stored chapter index
// (formats 1-4) and the decoded name.
struct ContentsEntry {
  uint8_t flags = 0;
  uint16_t chapterIndex = 0;
  std::u16string name;
};

inline constexpr uint8_t kBookEntryFlag = 0x40;
inline constexpr uint8_t kSectionEntryFlag = 0x80;
inline constexpr uint8_t kLastChildFlag = 0x01;

// Builds a title's top-level list from its contents entries, in order, by
// the tree rules of the title's format (numbered contents number chapters
// themselves and close sections their own way; the others use the stored
// indexes and a section stack).
class ContentsTreeBuilder {
 public:
  explicit ContentsTreeBuilder(const TitleFeatures& features) : numbered_(features.numberedContents) {}
  void Add(ContentsEntry entry);
  // The finished list; the builder is empty afterwards.
  ContentsList Take();

 private:
  void AppendToCurrent(std::unique_ptr<CContentsItem> item);
  void CloseSections();

  struct Open {
    CSectionInfo* section;
    uint8_t flags;
  };
  bool numbered_;
  ContentsList top_;
  CSectionInfo* current_ = nullptr;
  std::vector<Open> stack_;
  uint16_t nextChapter_ = 0;        // numbered contents: the next chapter's index
  bool sectionSinceClose_ = false;  // numbered contents' closing rule
};

}  // namespace quorvel
