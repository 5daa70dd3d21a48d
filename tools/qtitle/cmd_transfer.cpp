// qtitle send --device DIR FILE [--to DEVICEID] [--timeout SECONDS]
// qtitle receive --device DIR [--overwrite yes|no] [--folder DEVICEPATH] [--timeout SECONDS]
//
// The reader's Send and Receive over the short-range link, with the same
// protocol code. Without --to, send tries the devices in range oldest
// first until one takes the connection (a refusing one is gone, and its
// announcement is removed); a busy one ends it ("busy"). Status and progress go to standard error; one JSON
// summary goes to standard output at the end.
#include <charconv>
#include <memory>
#include <optional>

#include "exchange/transfer_run.h"
#include "library/title_folders.h"
#include "platform/code_page.h"
#include "platform/device_file_system.h"
#include "platform/device_folder.h"
#include "platform/device_path.h"
#include "platform/host_file_system.h"
#include "platform/registry_sqlite.h"
#include "platform/system_db.h"
#include "platform/tcp_ir_link.h"
#include "tools/qtitle/chapter_loader.h"
#include "tools/qtitle/commands.h"
#include "platform/json_writer.h"

namespace quorvel::qtitle {
namespace {

constexpr const char* kSendUsage = "usage: qtitle send --device DIR FILE [--to DEVICEID] [--timeout SECONDS]";
constexpr const char* kReceiveUsage =
    "usage: qtitle receive --device DIR [--overwrite yes|no] [--folder DEVICEPATH] [--timeout SECONDS]";
constexpr int kDefaultTimeoutSeconds = 60;

// Tells the terminal what the transfer tells the reader's dialog, and
// answers the overwrite question as the command line says.
class CliEvents : public exchange::ITransferEvents {
 public:
  CliEvents(const std::string& command, std::ostream& err, bool overwrite)
      : command_(command), err_(err), overwrite_(overwrite) {}

  void Status(const std::string& text) override { err_ << "qtitle " << command_ << ": " << text << "\n"; }
  void Progress(int64_t done, int64_t size) override {
    const int percent = size == 0 ? 100 : static_cast<int>(done * 100 / size);
    if (done != 0 && percent == lastPercent_) return;
    lastPercent_ = percent;
    err_ << "qtitle " << command_ << ": " << done << " of " << size << " bytes\n";
  }
  void Message(const std::string& text) override {
    messages.push_back(text);
    err_ << "qtitle " << command_ << ": " << text << "\n";
  }
  bool AskYesNo(const std::string& text) override {
    Message(text + (overwrite_ ? " Yes" : " No"));
    return overwrite_;
  }
  bool IsCancelled() override { return false; }

  std::vector<std::string> messages;

 private:
  std::string command_;
  std::ostream& err_;
  bool overwrite_;
  int lastPercent_ = -1;
};

int Summarise(const std::string& command, const exchange::TransferResult& r, CliEvents& events,
              std::ostream& out, std::ostream& err) {
  // A real time-out says so (the answer to the name has none: the
  // receiver's user may be deciding).
  if (r.outcome == exchange::TransferOutcome::kTimeout && r.connected) events.Message(exchange::kStoppedAnsweringText);
  platform::JsonWriter json(out);
  json.BeginObject()
      .Field("result", exchange::OutcomeName(r.outcome))
      .Field("name", r.name)
      .Field("size", r.size < 0 ? 0 : r.size)
      .Field("bytes", r.bytes)
      .Field("blocks", r.blocks)
      .Field("file", r.file);
  json.Key("messages").BeginArray();
  for (const std::string& m : events.messages) json.String(m);
  json.EndArray().EndObject();
  if (r.IsOk()) return 0;
  err << "qtitle " << command << ": the transfer ended: " << exchange::OutcomeName(r.outcome) << "\n";
  return 1;
}

// The --timeout option as the transfer's limits; false after an error.
bool Limits(const ParsedArgs& parsed, const std::string& command, const char* usage, exchange::TransferLimits& limits,
            std::ostream& err) {
  int seconds = kDefaultTimeoutSeconds;
  if (parsed.Has("--timeout") && (!ParseInt(parsed.options.at("--timeout"), seconds) || seconds < 1 ||
                                  seconds > 24 * 3600)) {
    err << "qtitle " << command << ": --timeout must be a number of seconds from 1 to 86400 (" << usage << ")\n";
    return false;
  }
  limits.idle = platform::Wait(seconds * 1000LL);
  limits.accept = limits.idle;
  return true;
}

platform::TcpIrLink LinkFor(const platform::DeviceFolder& device) {
  return platform::TcpIrLink(platform::TcpIrLinkOptionsFor(device.Root()));
}

}  // namespace

int CmdSend(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {"--device", "--to", "--timeout"}, {}, "send", kSendUsage, parsed, err)) return 2;
  exchange::TransferLimits limits;
  if (!parsed.Has("--device") || parsed.positional.size() != 1) {
    err << "qtitle send: expected --device DIR and FILE (" << kSendUsage << ")\n";
    return 2;
  }
  if (!Limits(parsed, "send", kSendUsage, limits, err)) return 2;
  std::optional<uint32_t> to;
  if (parsed.Has("--to")) {
    const std::string& text = parsed.options["--to"];
    uint32_t id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
      err << "qtitle send: --to must be a device identifier, not '" << text << "'\n";
      return 2;
    }
    to = id;
  }
  const platform::DeviceFolder device = platform::DeviceFolder::Open(platform::ChooseDeviceFolder(parsed.options["--device"]));
  platform::TcpIrLink link = LinkFor(device);
  // A device path names a title on the device; anything else is a host
  // file, sent under its file name alone.
  const std::string& file = parsed.positional[0];
  platform::DeviceFileSystem deviceFiles(device);
  platform::HostFileSystem hostFiles;
  const bool onDevice = !file.empty() && file[0] == '\\';
  const std::string wireName = onDevice ? std::string() : "\\" + file.substr(file.find_last_of('/') + 1);
  CliEvents events("send", err, false);
  const exchange::TransferResult result =
      exchange::RunSendTitle(link, onDevice ? static_cast<platform::IFileSystem&>(deviceFiles) : hostFiles, file,
                             events, limits, to, wireName);
  return Summarise("send", result, events, out, err);
}

int CmdReceive(const Args& args, std::ostream& out, std::ostream& err) {
  ParsedArgs parsed;
  if (!ParseArgs(args, {"--device", "--overwrite", "--folder", "--timeout"}, {}, "receive", kReceiveUsage, parsed,
                 err)) {
    return 2;
  }
  exchange::TransferLimits limits;
  if (!parsed.Has("--device") || !parsed.positional.empty()) {
    err << "qtitle receive: expected --device DIR (" << kReceiveUsage << ")\n";
    return 2;
  }
  if (!Limits(parsed, "receive", kReceiveUsage, limits, err)) return 2;
  const std::string overwrite = parsed.Has("--overwrite") ? parsed.options["--overwrite"] : "no";
  if (overwrite != "yes" && overwrite != "no") {
    err << "qtitle receive: --overwrite is yes or no (" << kReceiveUsage << ")\n";
    return 2;
  }
  std::string folder;
  if (parsed.Has("--folder")) {
    folder = parsed.options["--folder"];
    try {
      platform::SplitDevicePath(folder);
    } catch (const platform::FileError&) {
      err << "qtitle receive: --folder must be a device path such as \\My Documents, not '" << folder << "'\n";
      return 2;
    }
  }
  const platform::DeviceFolder device = platform::DeviceFolder::Open(platform::ChooseDeviceFolder(parsed.options["--device"]));
  if (folder.empty()) {
    // The first title folder of the device, as the reader's Path Picker
    // offers it first.
    platform::SystemDb db(device.SystemDbPath());
    platform::SqliteRegistry registry(db);
    for (const std::u16string& f : ReadTitleFolders(registry)) {
      if (!f.empty()) {
        folder = platform::Utf16ToUtf8(f);
        break;
      }
    }
    if (folder.empty()) folder = platform::Utf16ToUtf8(kMyDocumentsFolder);
  }
  platform::TcpIrLink link = LinkFor(device);
  platform::DeviceFileSystem files(device);
  CliEvents events("receive", err, overwrite == "yes");
  const exchange::TransferResult result = exchange::RunReceiveTitle(link, files, folder, events, limits);
  return Summarise("receive", result, events, out, err);
}

}  // namespace quorvel::qtitle
