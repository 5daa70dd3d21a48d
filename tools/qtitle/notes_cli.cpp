/*
 * Helpers that turn command-line text into values and stored notes into output. Failures come back
 * as null, false or kNone rather than as exceptions, so callers test the result before using it.
 */
#include "tools/qtitle/notes_cli.h"

#include <charconv>

#include "notes/bookmark_texts.h"
#include "platform/code_page.h"

namespace quorvel::qtitle {

std::unique_ptr<DeviceNotes> OpenDeviceNotes(const std::string& device, const std::string& command,
                                             std::ostream& err) {
  try {
    return std::make_unique<DeviceNotes>(device, NotesProgram::kReader);
  } catch (const std::exception& e) {
    err << "qtitle " << command << ": " << e.what() << "\n";
    return nullptr;
  }
}

bool ParseNotesNumber(const std::string& text, int64_t min, int64_t max, int64_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing text: "12x" parses as 12 but stops at the x. A leading "+" or
  // space fails too. A number outside min to max has already been stored in value, so callers may
  // use value only after true.
  return ec == std::errc() && end == text.data() + text.size() && !text.empty() && value >= min && value <= max;
}

int ItemOfText(const BookmarkItemList& list, std::u16string_view text) {
  for (size_t i = 0; i < list.Count(); ++i)
    if (list.At(i).text == text) return static_cast<int>(i);
  return BookmarkItemList::kNone;
}

void WriteBookmarkJson(platform::JsonWriter& json, const CBookmarkRec& rec, const BookmarkItemList& categories) {
  // Category 0 skips the lookup. If category 7 is not in the list, the record gets the unfiled
  // name, yet categoryId below still says 7.
  const int item = rec.category == 0 ? BookmarkItemList::kNone : categories.FindValue(rec.category);
  const std::u16string category = item == BookmarkItemList::kNone ? std::u16string(kUnfiledCategory)
                                                                   : categories.At(static_cast<size_t>(item)).text;
  json.BeginObject()
      .Field("id", rec.oid)
      .Field("title", platform::Utf16ToUtf8(rec.titleName))
      .Field("chapterName", platform::Utf16ToUtf8(rec.chapterName))
      .Field("description", platform::Utf16ToUtf8(rec.description))
      .Field("note", platform::Utf16ToUtf8(rec.note))
      .Field("category", platform::Utf16ToUtf8(category))
      .Field("categoryId", rec.category)
      .Field("chapter", rec.chapter)
      .Field("position", rec.position)
      .EndObject();
}

}  // namespace quorvel::qtitle
