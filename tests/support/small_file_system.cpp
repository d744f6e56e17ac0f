/*
 * Mounts a size-limited file system for disk-full tests: a tmpfs first, else an ext2 image built
 * and loop-mounted with shell tools. mounted_ and why_not_ record the outcome, and the destructor
 * unmounts only what was mounted.
 */
#include "tests/support/small_file_system.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zel {

namespace {

// Runs a shell command quietly; whether it succeeded.
bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace

SmallFileSystem::SmallFileSystem(const std::filesystem::path& mount_point, const std::filesystem::path& image_folder,
                                 std::uint64_t bytes)
    : mount_point_(mount_point) {
  std::filesystem::create_directories(mount_point);
  if (::geteuid() != 0) {
    why_not_ = "mounting a small file system needs root";
    return;
  }
  std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  // MS_NOSUID and MS_NODEV stop set-id bits and device files on this file system from taking
  // effect.
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
    mounted_ = true;
    return;
  }
  // Kept as the reason in case the fallback fails too.
  why_not_ = std::string("tmpfs: ") + std::strerror(errno);
  std::filesystem::path image = image_folder / "small.ext2";
  // Each step runs only after the one before succeeded: a sparse file of the size, ext2 on it with
  // no blocks reserved for root (-m 0), then a loop mount.
  if (Run("truncate -s " + std::to_string(bytes) + " " + Quoted(image)) &&
      Run("mkfs.ext2 -q -F -m 0 " + Quoted(image)) &&
      Run("mount -o loop " + Quoted(image) + " " + Quoted(mount_point))) {
    mounted_ = true;
    why_not_.clear();
    return;
  }
  why_not_ += "; a loop-mounted ext2 image could not be mounted either";
  std::error_code ignored;
  std::filesystem::remove(image, ignored);
}

std::string SmallFileSystem::UsePrivateMounts() {
  // The static runs the namespace switch once per process; later calls return the first result.
  static const std::string why_not = [] {
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    // Without this, mounts below a shared mount would still reach the other namespaces.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      return std::string("making mounts private: ") + std::strerror(errno);
    }
    return std::string();
  }();
  return why_not;
}

SmallFileSystem::~SmallFileSystem() {
  if (!mounted_) return;
  // A lazy unmount never fails on a busy mount; the loop device goes with it.
  if (::umount2(mount_point_.c_str(), 0) != 0) ::umount2(mount_point_.c_str(), MNT_DETACH);
}

std::uint64_t SmallFileSystem::Available() const {
  struct statvfs info {};
  if (::statvfs(mount_point_.c_str(), &info) != 0) return 0;
  // Blocks free to unprivileged writers times the block size, e.g. 256 × 4096 = 1048576; 0 when
  // statvfs fails.
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace zel
