// Running a piece of a test on a read-only disk: a child process gets a
// private mount namespace (inside a user namespace, so no privilege is
// needed) in which a folder is mounted again read-only; the rest of the
// machine does not see it.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace quorvel::platform::testing {

// What a child process needs to mount folder read-only, made before the
// fork: after it, in a program with threads, the child only makes system
// calls.
struct ReadOnlyMountPlan {
  std::string folder;
  std::string uidMap;
  std::string gidMap;
};

inline ReadOnlyMountPlan PlanReadOnlyMount(const std::string& folder) {
  return {folder, "0 " + std::to_string(::geteuid()) + " 1\n", "0 " + std::to_string(::getegid()) + " 1\n"};
}

namespace read_only_mount_detail {

inline bool WriteProcFile(const char* path, const char* text, size_t size) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text, size) == static_cast<ssize_t>(size);
  ::close(fd);
  return ok;
}

}  // namespace read_only_mount_detail

// In a child process: a private mount namespace in which plan.folder is
// read-only. System calls only. False when this machine does not allow it.
inline bool MountReadOnly(const ReadOnlyMountPlan& plan) {
  using read_only_mount_detail::WriteProcFile;
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  WriteProcFile("/proc/self/setgroups", "deny", 4);
  if (!WriteProcFile("/proc/self/uid_map", plan.uidMap.data(), plan.uidMap.size())) return false;
  if (!WriteProcFile("/proc/self/gid_map", plan.gidMap.data(), plan.gidMap.size())) return false;
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const char* folder = plan.folder.c_str();
  if (::mount(folder, folder, nullptr, MS_BIND | MS_REC, nullptr) != 0) return false;
  return ::mount(nullptr, folder, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// Runs the program argv with the environment envp (both ending in null) in
// a child process that sees folder read-only. Returns its exit code, or
// nullopt when this machine cannot make such a mount; -1 when it did not
// exit normally.
inline std::optional<int> RunProgramOnReadOnlyMount(const std::string& folder, char* const argv[],
                                                    char* const envp[]) {
  constexpr int kCannotMount = 125;
  const ReadOnlyMountPlan plan = PlanReadOnlyMount(folder);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!MountReadOnly(plan)) ::_exit(kCannotMount);
    ::execve(argv[0], argv, envp);
    ::_exit(kCannotMount + 1);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  if (WEXITSTATUS(status) == kCannotMount) return std::nullopt;
  return WEXITSTATUS(status);
}

// Runs body in a child process that sees folder read-only. Returns what
// body returned (empty for success, else what went wrong), or nullopt when
// this machine cannot make such a mount. A body that crashes gives a text
// saying so. For programs without threads: the child runs on after the
// fork.
inline std::optional<std::string> RunOnReadOnlyMount(const std::string& folder,
                                                     const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return std::string("pipe failed");
  const ReadOnlyMountPlan plan = PlanReadOnlyMount(folder);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string result = "\x01";  // cannot mount
    if (MountReadOnly(plan)) {
      try {
        result = body();
      } catch (const std::exception& e) {
        result = std::string("threw: ") + e.what();
      }
    }
    (void)!::write(fds[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string result;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) result.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status)) return std::string("the child crashed");
  if (result == "\x01") return std::nullopt;
  return result;
}

}  // namespace quorvel::platform::testing
