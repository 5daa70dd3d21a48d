// The discovery folder of the short-range link: what a receiving device
// announces, and how a sending device finds it.
//
// A listening device writes DEVICEID.json into the folder (DEVICEID in
// decimal), for example
//   {"deviceId": 3735928559, "deviceName": "Reader 1", "address": "127.0.0.1",
//    "services": {"VLReaderServer": 40123}, "ownerPid": 4711, "ownerHost": "desk"}
// to a temporary name first and renames it, and removes it when it stops
// listening. A listener killed before it could remove its file leaves it
// behind: the owner fields let a sender on the same host see that the
// process is gone, and a sender whose connection is refused removes the
// file too. Files are read defensively: anything damaged, oversized or out
// of range makes the file not a device; fields a reader does not know are
// skipped, so older readers read newer files and the other way round.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_folder.h"

namespace quorvel::platform {

// A discovery file is never longer than this.
inline constexpr size_t kMaxDiscoveryFileBytes = 4096;

struct DiscoveryEntry {
  uint32_t deviceId = 0;
  std::string deviceName;                    // UTF-8, at most 64 bytes
  std::string address;                       // a dotted IPv4 address
  std::map<std::string, uint16_t> services;  // service name -> TCP port (1-65535)
  // The announcing process and its host; 0 and empty when the file does
  // not say (an older reader's file).
  int64_t ownerPid = 0;
  std::string ownerHost;  // at most 64 bytes
  // The file the entry was read from (ReadDiscoveryFolder); not in the file.
  std::string file;
};

// $QUORVEL_IR_DIR when set and not empty, else $XDG_RUNTIME_DIR/quorvel-ir
// (an absolute one), else /tmp/quorvel-ir-UID.
std::string ChooseDiscoveryFolder(const EnvironmentLookup& environment = ProcessEnvironment());

// Makes the folder (mode 0700) when it is missing, and checks it: every
// use of the folder (announcing, listing devices, connecting) goes through
// here. Throws SocketError (kErrorNetworkDown) with a message that names
// the folder and what to do when it cannot be made, or when it is not a
// folder owned by owner (this user when not given) that others cannot
// write into: a folder another user controls could announce devices of
// theirs or take our announcements away.
void PrepareDiscoveryFolder(const std::string& folder, std::optional<uint32_t> owner = std::nullopt);

// The entry a discovery file holds; nullopt for anything else.
std::optional<DiscoveryEntry> ParseDiscoveryFile(std::string_view text);
std::string FormatDiscoveryFile(const DiscoveryEntry& entry);

// Whether text is a dotted IPv4 address (four numbers 0-255).
bool IsIpv4Address(std::string_view text);

// The entries of the folder's *.json files, oldest first (by modification
// time, then name), skipping those that cannot be read or parsed.
std::vector<DiscoveryEntry> ReadDiscoveryFolder(const std::string& folder);

// Whether the process that announced the entry is known to be gone: it
// ran on this host and no process of its number exists any more.
bool IsEntryOwnerGone(const DiscoveryEntry& entry);

// Removes the file an entry was read from, unless it has been replaced
// since by an announcement that differs (the device listening again).
// Never throws.
void WithdrawEntry(const DiscoveryEntry& entry);

// This host's name as announced in ownerHost.
std::string DiscoveryHostName();

// Writes DEVICEID.json for the entry (platform/file_replacement.h, so a
// reader never sees half of one; what a killed announcer left beside it
// goes first), with this process and host as its owner unless the entry
// names one; returns its path. Throws SocketError (kErrorNetworkDown) when
// it cannot be written.
std::string AnnounceDevice(const std::string& folder, const DiscoveryEntry& entry);

// A device identifier for a device folder: a hash of its absolute path,
// never 0.
uint32_t DeviceIdForFolder(const std::string& deviceFolder);

}  // namespace quorvel::platform
