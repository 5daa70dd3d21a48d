// qtitle bookmark add|delete and qtitle bookmarks: the device's bookmarks
// through the Add Bookmark and Bookmarks dialogs' models.
#include <optional>
#include <sstream>

#include "notes/add_bookmark_model.h"
#include "notes/bookmark_list_model.h"
#include "notes/bookmark_write.h"
#include "notes/category_drop_down.h"
#include "platform/code_page.h"
#include "tools/qtitle/chapter_loader.h"
#include "tools/qtitle/commands.h"
#include "tools/qtitle/notes_cli.h"

namespace quorvel::qtitle {
namespace {

// Parses the arguments of three bookmark commands, opens the device folder's notes and lets the
// dialog models do the selecting, adding and deleting, so that the command line follows the
// dialogs' rules. Add and Delete are reached through CmdBookmark, which strips the verb;
// CmdBookmarks lists what the filtered model holds as JSON. Each command opens the DeviceNotes
// first, since the models and record calls work on its Context(), and it has to outlive them. Bad
// usage returns 2, and a failure after the arguments are accepted returns 1.
constexpr const char* kAddUsage =
    "usage: qtitle bookmark add --device DIR TITLE CHAPTER POSITION DESCRIPTION [--chapter-name NAME] "
    "[--note TEXT] [--category NAME]";
constexpr const char* kDeleteUsage = "usage: qtitle bookmark delete --device DIR ID";
constexpr const char* kListUsage = "usage: qtitle bookmarks --device DIR [--title NAME] [--category NAME] --json";

// The Bookmarks dialog's frame: a title open only when --title names one;
// nowhere to go.
class ListingFrame : public IBookmarkFrame {
 public:
  // An empty optional means that no title is open, which differs from a title whose name is empty.
  explicit ListingFrame(std::optional<std::u16string> title) : title_(std::move(title)) {}
  std::optional<std::u16string> OpenTitleName() const override { return title_; }
  bool GoToPlace(const std::u16string&, const std::u16string&, int, long) override { return false; }
  void ClearPositions() override {}

 private:
  std::optional<std::u16string> title_;
};

// Prints the new bookmark's id on success. The model settles the description, note and category,
// and the record itself is then written by WriteNewBookmark.
int Add(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {"--device", "--chapter-name", "--note", "--category"}, {}, "bookmark add", kAddUsage, parsed,
                 err))
    return 2;
  int64_t chapter = 0, position = 0;
  if (!parsed.Has("--device") || parsed.positional.size() != 4) {
    err << "qtitle bookmark add: " << kAddUsage << "\n";
    return 2;
  }
  // Both values are parsed as 64-bit numbers and held to the range of the fields they end up in,
  // so the narrowing casts at the write lose nothing: chapter 65535 passes, while 65536 is refused
  // here instead of wrapping to 0.
  if (!ParseNotesNumber(parsed.positional[1], 0, 65535, chapter) ||
      !ParseNotesNumber(parsed.positional[2], INT32_MIN, INT32_MAX, position)) {
    err << "qtitle bookmark add: CHAPTER is a number from 0 to 65535 and POSITION a 32-bit number\n";
    return 2;
  }
  std::unique_ptr<DeviceNotes> device = OpenDeviceNotes(parsed.options["--device"], "bookmark add", err);
  if (!device) return 1;
  NotesCliUi ui(err, "bookmark add");
  AddBookmarkModel model(device->Context(), ui, AddBookmarkModel::kNewBookmark,
                         platform::Utf8ToUtf16(parsed.positional[3]));
  model.SetNote(platform::Utf8ToUtf16(parsed.options["--note"]));
  if (parsed.Has("--category")) {
    const std::u16string name = platform::Utf8ToUtf16(parsed.options["--category"]);
    // An existing category of that name is reused, so adding two bookmarks with the same new
    // category makes it once.
    if (ItemOfText(model.Categories(), name) == BookmarkItemList::kNone) {
      // A category that does not exist yet is made, as its dialog would.
      model.EditCategories([&](BookmarkCategoriesModel& categories) {
        categories.SetName(name);
        categories.Add();
      });
    }
    // Looked up again because the item may not have existed before the edit. Still finding none is
    // how a failed creation shows, as nothing is taken from the edit itself.
    const int item = ItemOfText(model.Categories(), name);
    if (item == BookmarkItemList::kNone) {
      err << "qtitle bookmark add: cannot make the category '" << parsed.options["--category"] << "' in "
          << device->SystemDbPath() << ": " << device->LastErrorText() << "\n";
      return 1;
    }
    model.SelectCategory(item);
  }
  if (!model.Ok()) return 1;  // the dialog's message went to err
  // Description, note and category are taken back from the model, not from the arguments, so the
  // record gets what the dialog's model holds. An id of 0 means nothing was written.
  const platform::CEOID id = WriteNewBookmark(
      device->Context(), {platform::Utf8ToUtf16(parsed.positional[0]), platform::Utf8ToUtf16(parsed.options["--chapter-name"]),
                          model.Description(), model.Note(), model.Category(), static_cast<uint16_t>(chapter),
                          static_cast<int32_t>(position)});
  if (id == 0) {
    err << "qtitle bookmark add: cannot write the bookmark to " << device->SystemDbPath() << ": "
        << device->LastErrorText() << "\n";
    return 1;
  }
  out << id << "\n";
  return 0;
}

int Delete(const Args& args, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {"--device"}, {}, "bookmark delete", kDeleteUsage, parsed, err)) return 2;
  int64_t id = 0;
  // Ids start at 1, so 0 and negative numbers count as bad usage and are refused before the device
  // is opened.
  if (!parsed.Has("--device") || parsed.positional.size() != 1 ||
      !ParseNotesNumber(parsed.positional[0], 1, INT32_MAX, id)) {
    err << "qtitle bookmark delete: " << kDeleteUsage << "\n";
    return 2;
  }
  std::unique_ptr<DeviceNotes> device = OpenDeviceNotes(parsed.options["--device"], "bookmark delete", err);
  if (!device) return 1;
  NotesCliUi ui(err, "bookmark delete");
  // With no title open and no filter chosen here, the id is looked for in the list as the model
  // first fills it.
  ListingFrame frame(std::nullopt);
  BookmarksModel model(device->Context(), ui, frame);
  // FindValue turns the bookmark's id into its position in the list, which is what SelectBookmark
  // takes. Delete then acts on the selection, so the order of these calls matters.
  const int item = model.Bookmarks().FindValue(static_cast<int32_t>(id));
  if (item == BookmarkItemList::kNone) {
    err << "qtitle bookmark delete: there is no bookmark " << id << "\n";
    return 1;
  }
  model.SelectBookmark(item);
  if (!model.Delete()) {
    err << "qtitle bookmark delete: cannot delete bookmark " << id << ": " << device->LastErrorText() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int CmdBookmark(const Args& args, std::ostream& out, std::ostream& err) {
  // The empty case is split off because begin() + 1 on an empty list would be past its end.
  const Args rest = args.empty() ? Args() : Args(args.begin() + 1, args.end());
  if (!args.empty() && args[0] == "add") return Add(rest, out, err);
  if (!args.empty() && args[0] == "delete") return Delete(rest, err);
  err << "qtitle bookmark: " << kAddUsage << "\n  or " << kDeleteUsage << "\n";
  return 2;
}

int CmdBookmarks(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {"--device", "--title", "--category"}, {"--json"}, "bookmarks", kListUsage, parsed, err))
    return 2;
  if (!parsed.Has("--device") || !parsed.Has("--json") || !parsed.positional.empty()) {
    err << "qtitle bookmarks: " << kListUsage << "\n";
    return 2;
  }
  std::unique_ptr<DeviceNotes> device = OpenDeviceNotes(parsed.options["--device"], "bookmarks", err);
  if (!device) return 1;
  NotesContext& notes = device->Context();
  NotesCliUi ui(err, "bookmarks");
  std::optional<std::u16string> title;
  if (parsed.Has("--title")) title = platform::Utf8ToUtf16(parsed.options["--title"]);
  ListingFrame frame(title);
  BookmarksModel model(notes, ui, frame);
  // The current-title entry refers to the name that the frame reports, so it is chosen only when
  // --title gave the frame one.
  if (title) model.SelectBookFilter(BookmarksModel::kCurrentTitleEntry);
  if (parsed.Has("--category")) {
    // An unknown category is an error here and is not created, unlike in bookmark add. An empty
    // array would otherwise look the same as a category without bookmarks.
    const int item = ItemOfText(model.CategoryFilter(), platform::Utf8ToUtf16(parsed.options["--category"]));
    if (item == BookmarkItemList::kNone) {
      err << "qtitle bookmarks: there is no category '" << parsed.options["--category"] << "'\n";
      return 1;
    }
    model.SelectCategoryFilter(item);
  }
  // A category list separate from the model's filter, handed to WriteBookmarkJson along with each
  // record.
  BookmarkItemList categories;
  FillCategoryDropDown(notes, categories, false);
  // The JSON is gathered here and copied to out at the end, so a database that does not open
  // leaves out empty and not with half an array.
  std::ostringstream buffer;
  platform::JsonWriter json(buffer);
  json.BeginArray();
  if (CBookmarkRec::OpenDb(notes)) {
    CBookmarkRec rec(notes);
    // The model's items carry just the ids, so each record is read again by its id; one that
    // cannot be found is left out of the array.
    for (const BookmarkItemList::Item& item : model.Bookmarks().Items())
      if (rec.SeekById(static_cast<platform::CEOID>(item.value))) WriteBookmarkJson(json, rec, categories);
    CBookmarkRec::CloseDb(notes);
  } else {
    err << "qtitle bookmarks: cannot open the bookmarks in " << device->SystemDbPath() << ": "
        << device->LastErrorText() << "\n";
    return 1;
  }
  json.EndArray();
  out << buffer.str();
  return 0;
}

}  // namespace quorvel::qtitle
