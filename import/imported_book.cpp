/*
 * Keeps a chapter's paragraphs, runs and text consistent as they grow: paragraphs index into runs,
 * runs index into text, and each addition goes to the end.
 */
#include "import/imported_book.h"

#include <limits>

#include "import/import_error.h"

namespace quorvel::importer {
namespace {

// Offsets and lengths are stored as uint32_t, so growth past that range must throw before a cast
// cuts it short.
void CheckRoom(size_t used, size_t more) {
  if (used + more > std::numeric_limits<uint32_t>::max()) throw ImportError("a chapter of the book is too long to import");
}

}  // namespace

ImportedParagraph& ImportedChapter::AddParagraph(ImportedParagraph p) {
  p.firstRun = p.endRun = static_cast<uint32_t>(runs.size());
  paragraphs.push_back(p);
  return paragraphs.back();
}

ImportedRun& ImportedChapter::AddRun(ImportedRun r, std::string_view bytes) {
  if (paragraphs.empty()) AddParagraph();
  CheckRoom(runs.size(), 1);
  CheckRoom(text.size(), bytes.size());
  r.text = static_cast<uint32_t>(text.size());
  r.length = static_cast<uint32_t>(bytes.size());
  text.append(bytes);
  runs.push_back(r);
  paragraphs.back().endRun = static_cast<uint32_t>(runs.size());
  return runs.back();
}

void ImportedChapter::AppendText(ImportedRun& r, std::string_view bytes) {
  if (bytes.empty()) return;
  // Counts r's own length too, since moving it repeats its old bytes. bytes must not point into
  // text, which may reallocate.
  CheckRoom(text.size(), r.length + bytes.size());
  if (r.text + r.length != text.size()) {
    // Not the last text: it moves to the end first (its old bytes stay unused).
    const std::string moved(Text(r));
    r.text = static_cast<uint32_t>(text.size());
    text.append(moved);
  }
  text.append(bytes);
  r.length += static_cast<uint32_t>(bytes.size());
}

void ImportedChapter::Compact() {
  paragraphs.shrink_to_fit();
  runs.shrink_to_fit();
  text.shrink_to_fit();
}

}  // namespace quorvel::importer
