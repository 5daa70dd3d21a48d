// qtitle annotation edit|delete: an annotation's text changed, or the
// annotation deleted, through the Annotation Properties dialog's model.
#include "notes/annotation_model.h"
#include "platform/code_page.h"
#include "tools/qtitle/chapter_loader.h"
#include "tools/qtitle/commands.h"
#include "tools/qtitle/notes_cli.h"

namespace quorvel::qtitle {
namespace {

constexpr const char* kUsage =
    "usage: qtitle annotation edit --device DIR ID TEXT | qtitle annotation delete --device DIR ID";

}  // namespace

int CmdAnnotation(const Args& args, std::ostream&, std::ostream& err) {
  const std::string verb = args.empty() ? "" : args[0];
  const size_t wanted = verb == "edit" ? 2 : verb == "delete" ? 1 : 0;
  ParsedArgs parsed;
  int64_t id = 0;
  // A refusal of ParseArgs is on err already: one line, not two.
  if (wanted > 0 &&
      !ParseArgs(Args(args.begin() + 1, args.end()), {"--device"}, {}, "annotation " + verb, kUsage, parsed, err)) {
    return 2;
  }
  if (wanted == 0 || !parsed.Has("--device") || parsed.positional.size() != wanted ||
      !ParseNotesNumber(parsed.positional[0], 1, UINT32_MAX, id)) {
    err << "qtitle annotation: " << kUsage << "\n";
    return 2;
  }
  const std::string command = "annotation " + verb;
  std::unique_ptr<DeviceNotes> device = OpenDeviceNotes(parsed.options["--device"], command, err);
  if (!device) return 1;
  NotesCliUi ui(err, command);
  AnnotationModel model(device->Context(), ui, static_cast<platform::CEOID>(id));
  if (!model.Found()) {
    err << "qtitle " << command << ": there is no annotation " << id << "\n";
    return 1;
  }
  if (verb == "edit") {
    model.SetText(platform::Utf8ToUtf16(parsed.positional[1]));
    if (model.Text().empty()) {
      err << "qtitle annotation edit: an annotation needs a text\n";
      return 1;
    }
    // Without a chapter laid out the annotation keeps its place.
    if (!model.Ok()) {
      err << "qtitle annotation edit: cannot write annotation " << id << ": " << device->LastErrorText() << "\n";
      return 1;
    }
    return 0;
  }
  if (!model.Delete()) {
    err << "qtitle annotation delete: cannot delete annotation " << id << ": " << device->LastErrorText() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace quorvel::qtitle
