/*
 * Test disks that exist only for the life of their object. `SmallDisk` mounts a size-limited tmpfs
 * at a folder and lazily unmounts it on destruction. `FailingDisk` builds a stack: an 8m
 * `SmallDisk` store, a sparse 64 MiB backing file in it, an ext2 file system made on that file by
 * mkfs.ext2, a loop device attached to the file, and a mount of the loop device. Each step stops
 * at the first failure and records why in `unavailable_`; the destructor undoes only the steps
 * recorded as done. `fill()` then exhausts the store, so that later ext2 writes needing new
 * backing pages fail while data already flushed stays readable.
 */
#include "support/disks.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

// The process environment, passed to `posix_spawnp` so the child sees the same PATH and variables
// as the test.
extern char** environ;

namespace wendrake::test {

namespace fs = std::filesystem;

SmallDisk::SmallDisk(const std::string& at, const std::string& size) : at_(at) {
  fs::create_directories(at);
  // The size option takes the caller's text as is, e.g. "8m" becomes "size=8m". On failure, errno
  // is kept in `error_` so that the owner can report it later.
  mounted_ = mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, ("size=" + size).c_str()) == 0;
  if (!mounted_) error_ = errno;
}

SmallDisk::~SmallDisk() {
  // `MNT_DETACH` unmounts lazily, so the file system goes away even if a file on it is still open.
  if (mounted_) umount2(at_.c_str(), MNT_DETACH);
}

int64_t SmallDisk::free() const {
  struct statvfs st {};
  // Free space is counted in blocks available to unprivileged users, times the fragment size. If
  // `statvfs` fails, the result is 0.
  return statvfs(at_.c_str(), &st) == 0 ? int64_t(st.f_bavail) * int64_t(st.f_frsize) : 0;
}

namespace {
// Runs a program of the system with `args`, its output dropped; whether it ran and succeeded.
bool runProgram(const std::vector<std::string>& args) {
  // `posix_spawnp` takes `char*` arguments and a null-terminated array. The strings stay owned by
  // `args`, which outlives the call.
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Both stdout and stderr of the child go to /dev/null.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int e = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // True only if the child started, was reaped, and exited normally with status 0. A signal or any
  // non-zero exit gives false.
  return e == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Attaches the file `backing` to a free loop device; its path, or empty (errno says why).
std::string attachLoop(const std::string& backing) {
  // The loop-control device hands out numbers of free loop devices. Without it, nothing can be
  // attached.
  const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) return {};
  const int file = ::open(backing.c_str(), O_RDWR | O_CLOEXEC);
  std::string device;
  // Another program may take the free device first: another is asked for.
  for (int attempt = 0; file >= 0 && device.empty() && attempt < 20; ++attempt) {
    const int number = ioctl(control, LOOP_CTL_GET_FREE);
    if (number < 0) break;
    const std::string path = "/dev/loop" + std::to_string(number);
    const int loop = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (loop < 0) continue;
    // `LOOP_SET_FD` fails when another process bound the device first; the loop then asks for
    // another free number.
    if (ioctl(loop, LOOP_SET_FD, file) == 0) device = path;
    ::close(loop);
  }
  // errno is saved before the `close` calls, which could overwrite it. The caller's `because()`
  // then reports the failing step.
  const int e = errno;
  if (file >= 0) ::close(file);
  ::close(control);
  errno = e;
  return device;
}

void detachLoop(const std::string& device) {
  // Retries for up to 50 x 20 ms, about one second, but only while the error is EBUSY.
  const int loop = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
  if (loop < 0) return;
  // The kernel may still hold it a moment after the unmount.
  for (int attempt = 0; attempt < 50 && ioctl(loop, LOOP_CLR_FD) != 0 && errno == EBUSY; ++attempt) usleep(20000);
  ::close(loop);
}

// Reads errno at call time, so it must come directly after the failing step, or after errno has
// been restored.
std::string because(const std::string& what) { return what + " (" + std::strerror(errno) + ")"; }
}  // namespace

FailingDisk::FailingDisk(const std::string& folder)
    : store_(folder + "/store", "8m"), root_(folder + "/disk") {
  fs::create_directories(root_);
  if (!store_.mounted()) {
    errno = store_.error();
    unavailable_ = because("no memory file system can be mounted here; it takes root's rights");
    return;
  }
  const std::string backing = store_.path() + "/backing";
  const int file = ::open(backing.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // 64 << 20 is 64 MiB. The file stays sparse and is far larger than the 8 MiB store, so the store
  // fills long before ext2 sees its own space run out.
  const bool made = file >= 0 && ftruncate(file, 64 << 20) == 0;
  if (file >= 0) ::close(file);
  if (!made) {
    unavailable_ = because("cannot make the backing file");
    return;
  }
  // Blocks of a memory page each: a write either finds its page in the store or is refused whole.
  if (!runProgram({"mkfs.ext2", "-q", "-F", "-b", "4096", "-E", "nodiscard", backing})) {
    unavailable_ = "mkfs.ext2 is missing or failed here";
    return;
  }
  device_ = attachLoop(backing);
  if (device_.empty()) {
    unavailable_ = because("no loop device can be had here");
    return;
  }
  // Set before mounting, so the destructor detaches the loop device even if the mount below fails.
  attached_ = true;
  // The ext4 driver is tried when mounting as ext2 fails, since it can also serve an ext2 file
  // system.
  mounted_ = mount(device_.c_str(), root_.c_str(), "ext2", 0, nullptr) == 0 ||
             mount(device_.c_str(), root_.c_str(), "ext4", 0, nullptr) == 0;
  if (!mounted_) unavailable_ = because("the loop device's file system cannot be mounted here");
}

FailingDisk::~FailingDisk() {
  // A plain unmount is tried first, falling back to a lazy one if the file system is busy.
  if (mounted_ && umount(root_.c_str()) != 0) umount2(root_.c_str(), MNT_DETACH);
  if (attached_) detachLoop(device_);
}

bool FailingDisk::fill() {
  // `syncfs` writes the disk's pending data into the backing file while the store still has room.
  // Without it, data written before `fill()` could be lost once the store is full.
  const int disk = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool flushed = disk >= 0 && syncfs(disk) == 0;
  if (disk >= 0) ::close(disk);
  if (!flushed) return false;
  const int filler = ::open((store_.path() + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (filler < 0) return false;
  const std::vector<char> page(4096, 0);
  // Writes zero pages until a write fails. Only ENOSPC counts as a full store; any other error
  // returns false.
  while (write(filler, page.data(), page.size()) > 0) {
  }
  const bool full = errno == ENOSPC;
  ::close(filler);
  return full;
}

bool FailingDisk::remount() {
  if (!mounted_) return false;
  mounted_ = false;
  if (umount(root_.c_str()) != 0) return false;
  // Reuses the same loop device; `mounted_` reflects only the outcome of this new mount.
  mounted_ = mount(device_.c_str(), root_.c_str(), "ext2", 0, nullptr) == 0 ||
             mount(device_.c_str(), root_.c_str(), "ext4", 0, nullptr) == 0;
  return mounted_;
}

}  // namespace wendrake::test
