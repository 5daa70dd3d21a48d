// The title library's folder scan on a device folder holding 100, 1,000
// and 10,000 titles, against two floors in the same run:
// - BM_LibraryScanPosixFloor, the plain POSIX walk the scan cannot beat:
//   readdir of the folder, then open, one 78-byte read and close of each
//   .pdb file, with no device mapping, no link checks and no sorting. The
//   scan is to stay within 1.5x of it at 10,000 titles.
// - BM_LibraryScanFloor, the same walk through the device file service as
//   the scan makes it (the folder held, listing with its sorting and link
//   checks, opening below the held folder): the service's own cost, which the scan adds the title
//   headers and the catalogue to. The scan is to stay within twice it.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "bench/fixture_cache.h"
#include "library/library_context.h"
#include "library/open_title_model.h"
#include "library/settings_store.h"
#include "maker/title_writer.h"
#include "platform/device_file_system.h"
#include "platform/registry_memory.h"
#include "titles/pdb_container.h"

namespace quorvel {
namespace {

// A device folder whose "\My Documents" holds count titles, made once per
// size and removed at exit.
class LibraryDevice {
 public:
  explicit LibraryDevice(int count) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorvel-bench-XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    std::filesystem::create_directories(root_ + "/files/My Documents");
    maker::TitleDescription d;
    d.format = 2;
    d.contents = {maker::ContentsNode::Chapter(0, "One")};
    d.chapters = {"A chapter of a title in a large library."};
    for (int i = 0; i < count; ++i) {
      d.name = "Title " + std::to_string(i);
      d.titleId = static_cast<uint32_t>(1000 + i);
      const maker::Bytes file = maker::WriteTitle(d).file;
      std::ofstream(root_ + "/files/My Documents/t" + std::to_string(i) + ".pdb", std::ios::binary)
          .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    fs_ = std::make_unique<platform::DeviceFileSystem>(root_ + "/files");
    WriteSettingText(registry_, kTitlePathsSection, u"Path1", u"\\My Documents");
    WriteSettingNumber(registry_, kTitlePathsSection, kNumPathsValue, 1);
  }
  ~LibraryDevice() {
    fs_.reset();
    std::filesystem::remove_all(root_);
  }

  platform::DeviceFileSystem& FileSystem() { return *fs_; }
  std::string TitleFolder() const { return root_ + "/files/My Documents"; }
  platform::MemoryRegistry& Registry() { return registry_; }

 private:
  std::string root_;
  std::unique_ptr<platform::DeviceFileSystem> fs_;
  platform::MemoryRegistry registry_;
};

LibraryDevice& Device(int count) {
  return bench::CachedFixture<LibraryDevice>(count);
}

void BM_LibraryScan(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  LibraryDevice& device = Device(count);
  LibraryContext context(device.FileSystem(), device.Registry(), nullptr);
  for (auto _ : state) {
    OpenTitleModel model(context, "");
    model.ScanTitleFolders();
    if (model.Items().size() != static_cast<size_t>(count)) state.SkipWithError("titles missing");
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LibraryScan)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LibraryScanFloor(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  platform::DeviceFileSystem& fs = Device(count).FileSystem();
  uint8_t header[kDatabaseHeaderSize];
  for (auto _ : state) {
    size_t read = 0;
    const auto hold = fs.HoldFolder("\\My Documents\\");
    for (const platform::FindData& file : fs.FindFilesWithoutSizes("\\My Documents\\*.pdb")) {
      auto f = fs.OpenRead("\\My Documents\\" + file.name);
      read += f->Read(header, sizeof header) == sizeof header;
    }
    if (read != static_cast<size_t>(count)) state.SkipWithError("titles missing");
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LibraryScanFloor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_LibraryScanPosixFloor(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string folder = Device(count).TitleFolder();
  uint8_t header[kDatabaseHeaderSize];
  for (auto _ : state) {
    size_t read = 0;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
      state.SkipWithError("no folder");
      break;
    }
    while (const dirent* e = ::readdir(dir)) {
      const size_t n = std::strlen(e->d_name);
      if (n < 4 || std::strcmp(e->d_name + n - 4, ".pdb") != 0) continue;
      const int fd = ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      read += ::read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header);
      ::close(fd);
    }
    ::closedir(dir);
    if (read != static_cast<size_t>(count)) state.SkipWithError("titles missing");
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LibraryScanPosixFloor)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
