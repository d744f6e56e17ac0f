// The identity of a file from its status, shared by the platform's Linux files. Any thread.
#pragma once

#include <sys/stat.h>

#include "platform/fs/file_identity.h"

namespace zel {

inline std::int64_t Nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

inline FileIdentity IdentityOf(const struct stat& info) {
  return FileIdentity{
      .device = static_cast<std::uint64_t>(info.st_dev),
      .inode = static_cast<std::uint64_t>(info.st_ino),
      .size = static_cast<std::uint64_t>(info.st_size),
      .modified_ns = Nanoseconds(info.st_mtim),
      .changed_ns = Nanoseconds(info.st_ctim),
      .links = static_cast<std::uint64_t>(info.st_nlink),
  };
}

}  // namespace zel
