// A small file system for tests that fill a disk: a tmpfs of the given size mounted on a folder, else (where
// tmpfs mounts are refused) an ext2 image of that size on a loop device; unmounted when destroyed. Needs root;
// where neither can be mounted, why_not() says why, for the test to skip with. One thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace zel {

class SmallFileSystem {
 public:
  // `mount_point` is created when missing; `image_folder` holds the loop image when one is needed.
  SmallFileSystem(const std::filesystem::path& mount_point, const std::filesystem::path& image_folder,
                  std::uint64_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  // Puts this process (while it has one thread) in a mount namespace of its own, once, so that the mounts it and
  // its children make are seen by nobody else and go with it. Empty when it is in one; otherwise why not.
  static std::string UsePrivateMounts();

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  // Bytes that an unprivileged writer may still use.
  std::uint64_t Available() const;

 private:
  std::filesystem::path mount_point_;
  bool mounted_ = false;
  std::string why_not_;
};

}  // namespace zel
