// TitleFeatures: what a title of one format version carries, named by what
// it is, so that readers and writers ask "does this title have named
// lists?" rather than compare version numbers. The format version (0-4,
// from the header record's format word) decides everything here; formats 2
// and 3 differ only in the length of their header record.
#pragma once

namespace quorvel {

struct TitleFeatures {
  // Format 0: one contents record of prefix-coded names whose chapter
  // entries are numbered in the order they appear, and whose sections close
  // only at the next book entry. Formats 1-4 store each chapter's index and
  // close sections on a stack.
  bool numberedContents = false;
  // Formats 2-4: the contents lie in entry and name records after the phrase
  // records, and the header record carries flags, a list record and a title
  // ID. Formats 0 and 1 keep the contents in record 1, before them.
  bool contentsRecords = false;
  // Formats 2-4: a title ID names the title in links from other titles.
  bool titleId = false;
  // Formats 2-4: index lists, the favourites file and the index-first flag.
  bool indexLists = false;
  // Formats 2 and 3: the lists are one index ("Index") whose header is the
  // list record, after the chapters.
  bool singleIndex = false;
  // Format 4: the list record is a directory of named lists.
  bool listDirectory = false;
  // Format 4: intro image and intro text records and a cover caption.
  bool intro = false;
  // Format 4: links and targets carry a kind digit, targets a label shown
  // in lists of targets.
  bool linkKinds = false;

  // The features of format version `format`; nothing for an unknown one.
  static constexpr TitleFeatures Of(int format) {
    TitleFeatures f;
    if (format < 0 || format > 4) return f;
    f.numberedContents = format == 0;
    f.contentsRecords = format >= 2;
    f.titleId = format >= 2;
    f.indexLists = format >= 2;
    f.singleIndex = format == 2 || format == 3;
    f.listDirectory = format == 4;
    f.intro = format == 4;
    f.linkKinds = format == 4;
    return f;
  }
};

}  // namespace quorvel
