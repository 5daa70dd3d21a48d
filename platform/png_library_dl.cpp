/*
 * Finds the PNG library on disk, resolves its three entry points and hands them out inside a
 * decoder that owns the library handle. Picture data flows the other way: the library calls
 * ReadFromFile, which reads from the caller's IFile through the decoder's context. A failed
 * allocation in that callback is noted in the context and thrown once the library call has
 * returned. Init has to come before GetImageBits, since it sets up that context and stream.
 */
#include "platform/png_library_dl.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <exception>
#include <new>
#include <utility>
#include <vector>

#include "lpngce/lpngce.h"

namespace quorvel::platform {
namespace {

// What the library's read callback works on: the caller's file, and
// whether a read ran out of memory (which cannot be thrown through the
// library: it is thrown again once the library has returned).
struct ReadContext {
  IFile* file = nullptr;
  bool outOfMemory = false;
};

// Catches the standard exceptions a read may throw, so that they do not unwind through the
// library's frames; 0 bytes tells the library that the stream has ended.
size_t ReadFromFile(void* context, void* buf, size_t n) {
  auto* read = static_cast<ReadContext*>(context);
  try {
    return read->file->Read(buf, n);
  } catch (const std::bad_alloc&) {
    read->outOfMemory = true;
    return 0;
  } catch (const std::exception&) {
    return 0;  // a read error ends the stream; the library then refuses the picture
  }
}

class DlPngDecoder : public IPngDecoder {
 public:
  // Takes over handle: the destructor closes it, after which the three function pointers must not
  // be called.
  DlPngDecoder(void* handle, PNGInitFunction init, PNGGetImageBitsFunction bits, PNGUnInitFunction unInit)
      : handle_(handle), init_(init), bits_(bits), unInit_(unInit) {}
  ~DlPngDecoder() override { dlclose(handle_); }

  bool Init(IFile& file, int32_t& width, int32_t& height, int32_t& bitsPerPixel) override {
    // Context and stream are members, not locals, because the library goes on reading through them
    // during GetImageBits.
    context_ = {&file, false};
    stream_ = {&context_, &ReadFromFile};
    const bool ok = init_(&stream_, &width, &height, &bitsPerPixel) != 0;
    ThrowIfOutOfMemory();
    return ok;
  }
  bool GetImageBits(int32_t width, int32_t height, int32_t bitsPerPixel, std::span<uint8_t> buffer) override {
    const bool ok = bits_(width, height, bitsPerPixel, buffer.data(), buffer.size()) != 0;
    ThrowIfOutOfMemory();
    return ok;
  }
  void UnInit() override { unInit_(); }

 private:
  void* handle_;
  PNGInitFunction init_;
  PNGGetImageBitsFunction bits_;
  PNGUnInitFunction unInit_;
  void ThrowIfOutOfMemory() {
    // Taking the flag and clearing it in one step makes one failed read throw once, not again
    // after the next call.
    if (!std::exchange(context_.outOfMemory, false)) return;
    throw std::bad_alloc();
  }

  ReadContext context_;
  LpngceStream stream_{};  // the library keeps a copy; the file it names is the caller's
};

std::string LastDlError() {
  const char* e = dlerror();
  return e != nullptr ? e : "unknown error";
}

}  // namespace

std::string ProgramFolder() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string exe(path, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  // "/opt/app/bin/reader" gives "/opt/app/bin"; a program directly under "/" gives an empty
  // string, and Load then skips the folder search.
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

DlPngLibrary::DlPngLibrary(std::string fileName, std::string programFolder)
    : fileName_(std::move(fileName)), programFolder_(std::move(programFolder)) {}

PngLoad DlPngLibrary::Load() {
  PngLoad result;
  const std::string folder = programFolder_.empty() ? ProgramFolder() : programFolder_;
  void* handle = nullptr;
  if (!folder.empty()) {
    // Beside the program (a build), then in the installed private folder.
    std::vector<std::string> places{folder + "/" + fileName_};
#ifdef QUORVEL_PRIVATE_LIB_FROM_BIN
    places.push_back(folder + "/" + QUORVEL_PRIVATE_LIB_FROM_BIN + "/" + fileName_);
#endif
    for (const std::string& place : places) {
      if (handle != nullptr) break;
      handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
      // Failed places add up in detail, so a final kNoLibrary result carries the loader's message
      // for every path tried.
      if (handle == nullptr) result.detail += LastDlError() + "; ";
    }
  }
  if (handle == nullptr) {
    // A name without a slash makes dlopen search the system's library path.
    handle = dlopen(fileName_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      result.detail += LastDlError();
      result.status = PngLoadStatus::kNoLibrary;
      return result;
    }
  }
  // Messages from places that failed earlier no longer matter once a library is open.
  result.detail.clear();
  void* init = dlsym(handle, "PNGInit");
  void* bits = dlsym(handle, "PNGGetImageBits");
  void* unInit = dlsym(handle, "PNGUnInit");
  if (init == nullptr || bits == nullptr || unInit == nullptr) {
    // Names just the first missing entry point, in the order they were looked up.
    result.detail = fileName_ + " lacks " + (init == nullptr ? "PNGInit" : bits == nullptr ? "PNGGetImageBits" : "PNGUnInit");
    dlclose(handle);
    result.status = PngLoadStatus::kNoEntryPoints;
    return result;
  }
  result.status = PngLoadStatus::kLoaded;
  result.decoder = std::make_unique<DlPngDecoder>(handle, reinterpret_cast<PNGInitFunction>(init),
                                                  reinterpret_cast<PNGGetImageBitsFunction>(bits),
                                                  reinterpret_cast<PNGUnInitFunction>(unInit));
  return result;
}

}  // namespace quorvel::platform
