// qtitle category add|rename|delete and qtitle categories: the device's
// bookmark categories through the Bookmark Categories dialog's model.
#include <sstream>

#include "notes/category_list_model.h"
#include "platform/code_page.h"
#include "tools/qtitle/chapter_loader.h"
#include "tools/qtitle/commands.h"
#include "tools/qtitle/notes_cli.h"

namespace quorvel::qtitle {
namespace {

// Changes and lists a device's bookmark categories by driving the dialog's model as a user would:
// fill the name box, check that the button is enabled, press it. CmdCategory handles all three
// verbs in one path, with shared parsing and opening, then add on its own, then the lookup by id
// that rename and delete share. CmdCategories prints the model's list as JSON. Results are
// confirmed by looking in the model's list afterwards, and the exit code is 2 for bad usage and 1
// for a refused or failed change.
constexpr const char* kUsage =
    "usage: qtitle category add --device DIR NAME | category rename --device DIR ID NAME | "
    "category delete --device DIR ID";
constexpr const char* kListUsage = "usage: qtitle categories --device DIR --json";

// Why Add or Update is disabled for the name in the box.
std::string Refusal(const BookmarkCategoriesModel& model, const std::string& name) {
  // Called once the model has the button disabled: an empty box is one reason, and any other
  // refusal is reported as a duplicate name.
  if (model.Name().empty()) return "a category needs a name";
  return "a category named '" + name + "' exists already";
}

}  // namespace

int CmdCategory(const Args& args, std::ostream& out, std::ostream& err) {
  const std::string verb = args.empty() ? "" : args[0];
  // The number of positional arguments the verb takes, so "rename 5 Work" needs 2. Zero marks a
  // missing or unknown verb, which skips ParseArgs and gets the usage line below.
  const size_t wanted = verb == "add" ? 1 : verb == "rename" ? 2 : verb == "delete" ? 1 : 0;
  ParsedArgs parsed;
  // A refusal of ParseArgs is on err already: one line, not two.
  if (wanted > 0 &&
      !ParseArgs(Args(args.begin() + 1, args.end()), {"--device"}, {}, "category " + verb, kUsage, parsed, err)) {
    return 2;
  }
  if (wanted == 0 || !parsed.Has("--device") || parsed.positional.size() != wanted) {
    err << "qtitle category: " << kUsage << "\n";
    return 2;
  }
  int64_t id = 0;
  // For rename and delete the first positional is an id; for add it is the name, so it is not
  // parsed as a number.
  if (verb != "add" && !ParseNotesNumber(parsed.positional[0], 1, INT32_MAX, id)) {
    err << "qtitle category " << verb << ": ID must be a category's id, not '" << parsed.positional[0] << "'\n";
    return 2;
  }
  const std::string command = "category " + verb;
  std::unique_ptr<DeviceNotes> device = OpenDeviceNotes(parsed.options["--device"], command, err);
  if (!device) return 1;
  NotesCliUi ui(err, command);
  BookmarkCategoriesModel model(device->Context(), ui);
  if (verb == "add") {
    model.SetName(platform::Utf8ToUtf16(parsed.positional[0]));
    if (!model.AddEnabled()) {
      err << "qtitle category add: " << Refusal(model, parsed.positional[0]) << "\n";
      return 1;
    }
    // Copied before Add, so the search below does not depend on what Add leaves in the name box.
    const std::u16string name = model.Name();
    model.Add();
    const int item = ItemOfText(model.Categories(), name);
    if (item == BookmarkItemList::kNone) {
      err << "qtitle category add: cannot write the category to " << device->SystemDbPath() << ": "
          << device->LastErrorText() << "\n";
      return 1;
    }
    // The item's value is the category's id, the same number that rename and delete accept.
    out << model.Categories().At(static_cast<size_t>(item)).value << "\n";
    return 0;
  }
  const int item = model.Categories().FindValue(static_cast<int32_t>(id));
  if (item == BookmarkItemList::kNone) {
    err << "qtitle " << command << ": there is no category " << id << "\n";
    return 1;
  }
  // Update and Delete work on the selected category, so this has to come before either. For rename
  // it also precedes SetName, so the new name is the last thing put in the box.
  model.SelectCategory(item);
  if (verb == "rename") {
    model.SetName(platform::Utf8ToUtf16(parsed.positional[1]));
    if (!model.UpdateEnabled()) {
      err << "qtitle category rename: " << Refusal(model, parsed.positional[1]) << "\n";
      return 1;
    }
    // Success needs both Update's own result and the name being present in the list afterwards.
    if (!model.Update() || ItemOfText(model.Categories(), model.Name()) == BookmarkItemList::kNone) {
      err << "qtitle category rename: cannot rename category " << id << ": " << device->LastErrorText() << "\n";
      return 1;
    }
    return 0;
  }
  // Its bookmarks become Unfiled, then it goes, as the dialog does on Yes.
  if (!model.Delete()) {
    err << "qtitle category delete: cannot delete category " << id << ": " << device->LastErrorText() << "\n";
    return 1;
  }
  return 0;
}

int CmdCategories(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {"--device"}, {"--json"}, "categories", kListUsage, parsed, err)) return 2;
  if (!parsed.Has("--device") || !parsed.Has("--json") || !parsed.positional.empty()) {
    err << "qtitle categories: " << kListUsage << "\n";
    return 2;
  }
  std::unique_ptr<DeviceNotes> device = OpenDeviceNotes(parsed.options["--device"], "categories", err);
  if (!device) return 1;
  NotesCliUi ui(err, "categories");
  BookmarkCategoriesModel model(device->Context(), ui);
  std::ostringstream buffer;
  platform::JsonWriter json(buffer);
  json.BeginArray();
  for (const BookmarkItemList::Item& item : model.Categories().Items())
    json.BeginObject().Field("id", item.value).Field("name", platform::Utf16ToUtf8(item.text)).EndObject();
  json.EndArray();
  out << buffer.str();
  return 0;
}

}  // namespace quorvel::qtitle
