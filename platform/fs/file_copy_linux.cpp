#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/file_copy.h"
#include "platform/fs/link_text_linux.h"

namespace zel {

namespace {

constexpr std::size_t kChunk = 1 << 20;
// Names taken by others are tried again, a few times at most.
constexpr int kNameAttempts = 16;

// Closes a descriptor and keeps errno as it was.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ < 0) return;
    const int saved = errno;
    ::close(fd_);
    errno = saved;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, where the close's own failure matters (a file just written).
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool Fail(int error) {
  errno = error;
  return false;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A name beside `destination` that no other writer uses: "." + its name + "." + six random letters + ".tmp", the
// name cut short where the whole would not fit a file name's bytes.
std::string TemporaryName(const std::string& destination) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static constexpr std::size_t kAddedBytes = 12;
  static std::atomic<std::uint64_t> counter{0};
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // Only the uniqueness suffers: a name taken is tried again with the next count.
    const std::uint64_t seed = static_cast<std::uint64_t>(::getpid()) * 1000003 + counter++;
    for (std::size_t i = 0; i < sizeof random; ++i) random[i] = static_cast<unsigned char>(seed >> (8 * i));
  }
  const std::size_t slash = destination.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::string temporary =
      destination.substr(0, start) + "." +
      destination.substr(start, std::min<std::size_t>(destination.size() - start, NAME_MAX - kAddedBytes)) + ".";
  for (unsigned char byte : random) temporary += kLetters[byte % (sizeof kLetters - 1)];
  return temporary + ".tmp";
}

bool SyncFolderOf(const std::string& path) {
  Descriptor folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return folder.get() >= 0 && ::fsync(folder.get()) == 0;
}

// Renames `temporary` over `destination` and puts the folder on disk; `temporary` is removed on failure.
bool TakeName(const std::string& temporary, const std::string& destination) {
  if (::rename(temporary.c_str(), destination.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return Fail(error);
  }
  return SyncFolderOf(destination);
}

bool CopyLinkWhole(const std::string& source, const std::string& destination) {
  struct stat info {};
  if (::lstat(source.c_str(), &info) != 0) return false;
  const std::optional<std::string> target = ReadLinkText(source);
  if (!target) return false;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temporary = TemporaryName(destination);
    if (::symlink(target->c_str(), temporary.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    // Its owner where this process may give it; otherwise the link is this process's, as any copy is.
    static_cast<void>(::lchown(temporary.c_str(), info.st_uid, info.st_gid));
    return TakeName(temporary, destination);
  }
  return Fail(EEXIST);
}

// A new file in `folder`, open for writing. Without a name (`temporary` empty) where the file system allows one,
// so that an interrupted copy leaves nothing behind; otherwise at `temporary`.
int OpenNewFile(const std::string& destination, std::string& temporary) {
  temporary.clear();
  const int fd = ::open(FolderOf(destination).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary = TemporaryName(destination);
    const int named = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (named >= 0 || errno != EEXIST) return named;
  }
  errno = EEXIST;
  return -1;
}

// Gives the file without a name at `fd` a temporary name beside `destination`.
bool NameNewFile(int fd, const std::string& destination, std::string& temporary) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary = TemporaryName(destination);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  temporary.clear();
  return Fail(error);
}

}  // namespace

bool CopyBytes(int from, int to) {
  for (;;) {
    const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, kChunk, 0);
    if (copied > 0) continue;
    if (copied == 0) return true;
    if (errno == EINTR) continue;
    // Not between these file systems: the plain loop below goes on from where the ranges stopped.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    break;
  }
  std::vector<char> buffer(kChunk);
  for (;;) {
    const ssize_t read = ::read(from, buffer.data(), buffer.size());
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return read == 0;
    for (std::size_t written = 0; written < static_cast<std::size_t>(read);) {
      const ssize_t count = ::write(to, buffer.data() + written, static_cast<std::size_t>(read) - written);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) return false;
      written += static_cast<std::size_t>(count);
    }
  }
}

bool CopyFileWhole(const std::string& source, const std::string& destination) {
  // Not blocking: a FIFO at the name must not hold the program; it is refused below.
  Descriptor in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (in.get() < 0) return errno == ELOOP ? CopyLinkWhole(source, destination) : false;
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) return Fail(EINVAL);

  std::string temporary;
  Descriptor out(OpenNewFile(destination, temporary));
  if (out.get() < 0) return false;
  // Owner first: a change of owner takes the set-ID bits away, which the mode then gives back.
  static_cast<void>(::fchown(out.get(), info.st_uid, info.st_gid));
  bool copied =
      CopyBytes(in.get(), out.get()) && ::fchmod(out.get(), info.st_mode & 07777) == 0 && ::fsync(out.get()) == 0;
  if (copied && temporary.empty()) copied = NameNewFile(out.get(), destination, temporary);
  int error = errno;
  if (!out.Close() && copied) {
    copied = false;
    error = errno;
  }
  if (!copied) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return Fail(error);
  }
  return TakeName(temporary, destination);
}

}  // namespace zel
