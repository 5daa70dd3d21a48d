/*
 * Turns a contents tree into a flat entry list, checks the list by rebuilding the tree from it,
 * and lays it out as records. FlattenContents has to come first: it bounds the names and keeps the
 * number of entries within the 16-bit count that two of the writers store. A tree whose shape or
 * chapter numbers would be lost is refused there, before a byte is written. Each writer then runs
 * one PrefixNameEncoder over the entries in order, because a name's stored form can depend on the
 * names before it.
 */
#include "maker/contents_encoder.h"

#include "maker/maker_error.h"
#include "maker/prefix_name_encoder.h"
#include "titles/title_features.h"

namespace quorvel::maker {
namespace {

constexpr size_t kFullNameInterval = 16;

// The longest name a format's reader decodes (formats 2-4: what fits in
// the 128 bytes a name may occupy when stored in full).
size_t MaxNameBytes(int format) {
  switch (format) {
    case 0:
      return 79;
    case 1:
      return 59;
    default:
      return 127;
  }
}

// A section is emitted before its children, so order and flags alone carry the nesting. A
// top-level section holding only an inner section that holds only one chapter gives the flags
// 0x40, 0x81, 0x01. The format serves the error text only.
void Flatten(const std::vector<ContentsNode>& items, bool top, size_t maxName, int format,
             std::vector<FlatEntry>& out) {
  for (size_t i = 0; i < items.size(); ++i) {
    const ContentsNode& item = items[i];
    const bool last = i + 1 == items.size();
    if (item.name.size() > maxName) {
      throw MakerError("contents name \"" + item.name + "\" is longer than " + std::to_string(maxName) +
                       " bytes (the most format " + std::to_string(format) + " holds)");
    }
    CheckNameBytes(item.name, "contents name");
    FlatEntry e;
    e.name = item.name;
    if (item.kind == ContentsNode::Kind::kChapter) {
      e.chapter = item.chapter;
      e.flags = (!top && last) ? kLastChildFlag : 0;
      out.push_back(std::move(e));
    } else {
      e.flags = top ? kBookFlag : static_cast<uint8_t>(kSectionFlag | (last ? kLastChildFlag : 0));
      out.push_back(std::move(e));
      Flatten(item.children, false, maxName, format, out);
    }
  }
}

// Follows a path of child indexes from the top-level list.
ContentsNode* At(std::vector<ContentsNode>& top, const std::vector<size_t>& path) {
  // The path must hold at least one index, and the pointer lasts only until a list along the path
  // grows.
  ContentsNode* node = &top[path[0]];
  for (size_t i = 1; i < path.size(); ++i) node = &node->children[path[i]];
  return node;
}

}  // namespace

std::vector<ContentsNode> RebuildContents(const std::vector<FlatEntry>& entries, int format) {
  const bool numbered = TitleFeatures::Of(format).numberedContents;
  // Sections are named by their path of indexes, which stays valid while
  // items are appended.
  std::vector<ContentsNode> top;
  std::vector<size_t> current;  // the current section's path
  bool hasCurrent = false;
  std::vector<std::pair<std::vector<size_t>, uint8_t>> stack;  // (previous current, flags)
  bool sectionSinceClose = false;
  uint16_t nextChapter = 0;

  const auto append = [&](ContentsNode node) -> std::vector<size_t> {
    if (!hasCurrent) {
      top.push_back(std::move(node));
      return {top.size() - 1};
    }
    ContentsNode* parent = At(top, current);
    parent->children.push_back(std::move(node));
    std::vector<size_t> path = current;
    path.push_back(parent->children.size() - 1);
    return path;
  };

  for (const FlatEntry& e : entries) {
    if (e.flags & kBookFlag) {
      top.push_back(ContentsNode::Section(e.name));
      current = {top.size() - 1};
      hasCurrent = true;
    } else if (e.flags & kSectionFlag) {
      if (!numbered) stack.push_back({hasCurrent ? current : std::vector<size_t>{}, e.flags});
      current = append(ContentsNode::Section(e.name));
      hasCurrent = true;
      sectionSinceClose = true;
    } else {
      // Format 0 ignores the entry's chapter and counts from 0, so a tree whose first chapter is 3
      // comes back different and is refused.
      append(ContentsNode::Chapter(numbered ? nextChapter++ : e.chapter, e.name));
      if (!(e.flags & kLastChildFlag)) continue;
      if (numbered) {
        // Without a stack, a close returns to the first top-level item, or to the top level if
        // that item is a chapter. It acts only if an inner section was opened since the last
        // close; a book entry does not count.
        if (sectionSinceClose && !top.empty()) {
          current = {0};
          hasCurrent = top[0].kind == ContentsNode::Kind::kSection;
          sectionSinceClose = false;
        }
        continue;
      }
      // Each popped section that was itself a last child closes its parent too. With flags 0x40,
      // 0x81, 0x01 the pop finds 0x81, goes on, meets an empty stack and returns to the top level;
      // with 0x80 in the middle it would stop inside the book.
      while (true) {
        if (stack.empty()) {
          hasCurrent = false;
          break;
        }
        auto [previous, flags] = stack.back();
        stack.pop_back();
        current = previous;
        hasCurrent = !previous.empty();
        if (!(flags & kLastChildFlag)) break;
      }
    }
  }
  return top;
}

std::vector<FlatEntry> FlattenContents(const std::vector<ContentsNode>& contents, int format) {
  std::vector<FlatEntry> entries;
  Flatten(contents, true, MaxNameBytes(format), format, entries);
  // Checked before the rebuild, so the 16-bit chapter counter there cannot wrap.
  if (entries.size() > 0xFFFF) {
    throw MakerError("a contents tree holds at most 65535 items, not " + std::to_string(entries.size()));
  }
  if (RebuildContents(entries, format) != contents) {
    throw MakerError(TitleFeatures::Of(format).numberedContents
                         ? "format 0 cannot express this contents tree: it numbers chapters in tree order "
                           "from 0, and only sections inside the first top-level section can be closed"
                         : "this contents tree cannot be written: an empty section must be its last item");
  }
  return entries;
}

Bytes WriteFormat0Contents(const std::vector<FlatEntry>& entries) {
  Bytes out;
  PrefixNameEncoder names;
  for (const FlatEntry& e : entries) {
    out.push_back(e.flags);
    const Bytes name = names.Encode(e.name, false);
    out.insert(out.end(), name.begin(), name.end());
  }
  // No count is stored, so this byte ends the list; flags from FlattenContents never exceed 0x81
  // and cannot be mistaken for it.
  out.push_back(0xFF);
  return out;
}

Bytes WriteFormat1Contents(const std::vector<FlatEntry>& entries) {
  Bytes out;
  Bytes area;
  PrefixNameEncoder names;
  Append16(out, static_cast<uint16_t>(entries.size()));
  for (const FlatEntry& e : entries) {
    // Offsets are 16-bit and count from the start of the name area, so only the start of a name
    // must fit; the last name may run past 65535.
    if (area.size() > 0xFFFF) throw MakerError("format 1 contents names exceed 65535 bytes");
    Append16(out, static_cast<uint16_t>(area.size()));
    Append16(out, e.chapter);
    Append16(out, 0);
    out.push_back(e.flags);
    const Bytes name = names.Encode(e.name, false);
    area.insert(area.end(), name.begin(), name.end());
  }
  out.insert(out.end(), area.begin(), area.end());
  return out;
}

SplitContents WriteSplitContents(const std::vector<FlatEntry>& entries) {
  SplitContents out;
  out.entryRecords.emplace_back();
  Append16(out.entryRecords.back(), static_cast<uint16_t>(entries.size()));
  PrefixNameEncoder names;
  for (size_t i = 0; i < entries.size(); ++i) {
    const FlatEntry& e = entries[i];
    // The first record already exists and also holds the count. At 8 bytes an entry, a full one
    // takes 2 + 8000 * 8 = 64002 bytes, within 16 bits.
    if (i > 0 && i % kContentsEntriesPerRecord == 0) out.entryRecords.emplace_back();
    const bool fresh = out.nameRecords.empty() || i % kFullNameInterval == 0;
    Bytes name = names.Encode(e.name, fresh);
    // Keeps each name record within 65535 bytes, so that the offset stored below fits its 16 bits.
    if (out.nameRecords.empty() || out.nameRecords.back().size() + name.size() > 0xFFFF) {
      // An entry names its record in one byte, which allows indexes 0 to 255.
      if (out.nameRecords.size() == 256) throw MakerError("contents names need more than 256 records");
      out.nameRecords.emplace_back();
      // The name now opens a record, where it must be readable without an earlier one, so the
      // short form is replaced by the full one.
      if (!fresh) name = names.Encode(e.name, true);
    }
    Bytes& record = out.nameRecords.back();
    Bytes& entryRecord = out.entryRecords.back();
    Append16(entryRecord, static_cast<uint16_t>(record.size()));
    Append16(entryRecord, e.chapter);
    Append16(entryRecord, 0);
    entryRecord.push_back(e.flags);
    entryRecord.push_back(static_cast<uint8_t>(out.nameRecords.size() - 1));
    record.insert(record.end(), name.begin(), name.end());
  }
  return out;
}

}  // namespace quorvel::maker
