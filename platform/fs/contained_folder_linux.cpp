/*
 * Implements ContainedFolder on Linux around one held folder descriptor. The constructor walks
 * from the root one folder at a time with openat and O_NOFOLLOW, and later reads, replacements and
 * listings all work relative to that descriptor, so no path below the root is looked up again by
 * name. A failure in the constructor closes the descriptor through Fail, so ok() turns false. Say
 * records the subject and reason that cause() joins. ReplaceFile names its temporaries with
 * RandomPart, and RemoveStaleTemporaries recognises that shape with IsTemporaryName.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>
#include <system_error>

#include "platform/error/system_error.h"
#include "platform/fs/contained_folder.h"
#include "platform/fs/file_replace.h"
#include "platform/fs/regular_file_linux.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";
// Generation and recognition share this length and alphabet, so changing either changes which
// names RemoveStaleTemporaries removes.
constexpr size_t kRandomLength = 6;
constexpr std::string_view kRandomCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Names taken by other writers at once; far more than any folder sees.
constexpr int kNameAttempts = 100;

std::string ErrorText(int error) { return WideToUtf8(SystemErrorText(error)); }

std::string RandomPart() {
  // Seeded once per thread, so objects on different threads share no generator state.
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, kRandomCharacters.size() - 1);
  std::string part(kRandomLength, ' ');
  for (char& c : part) c = kRandomCharacters[pick(generator)];
  return part;
}

// ".<name>.XXXXXX.tmp", as ReplaceFile names its temporaries.
bool IsTemporaryName(std::string_view name) {
  // kTail is 1 + 6 + 4 = 11 for ".XXXXXX.tmp". The check below also demands a leading dot and at
  // least one name character, so ".a.Ab3xYz.tmp" (13 bytes) is the shortest name accepted.
  constexpr size_t kTail = 1 + kRandomLength + kTemporarySuffix.size();
  if (name.size() < 2 + kTail || name.front() != '.' || !name.ends_with(kTemporarySuffix)) return false;
  std::string_view tail = name.substr(name.size() - kTail);
  if (tail.front() != '.') return false;
  // Only the six random characters are checked against the alphabet; the name between the dots may
  // be anything.
  return tail.substr(1, kRandomLength).find_first_not_of(kRandomCharacters) == std::string_view::npos;
}

}  // namespace

ContainedFolder::ContainedFolder(const std::filesystem::path& root, const std::filesystem::path& below, bool create) {
  // O_DIRECTORY makes anything but a folder at the root fail, but links in the root path are
  // followed.
  descriptor_ = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ < 0 && errno == ENOENT && create) {
    // The root is taken as given, links and all.
    std::error_code error;
    // The error is ignored: the open that follows reports any failure.
    std::filesystem::create_directories(root, error);
    descriptor_ = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (descriptor_ < 0) {
    missing_ = errno == ENOENT;
    Fail(root.string(), errno);
    return;
  }
  // A path's parts come one folder name each; an empty `below` leaves the root itself open.
  for (const std::filesystem::path& part : below) {
    const std::string name = part.string();
    // ".." would climb above the folder just opened, and "." or an empty part names no new folder.
    if (name.empty() || name == "." || name == "..") {
      Say(name, "no folder name");
      ::close(descriptor_);
      descriptor_ = -1;
      return;
    }
    int next = ::openat(descriptor_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && create) {
      // EEXIST is accepted because another process may create the same folder at that moment; the
      // open that follows still refuses a link or a non-folder.
      if (::mkdirat(descriptor_, name.c_str(), 0777) != 0 && errno != EEXIST) {
        Fail(name, errno);
        return;
      }
      next = ::openat(descriptor_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0) {
      int error = errno;
      missing_ = error == ENOENT;
      // A link fails as ELOOP, anything else but a folder as ENOTDIR.
      Fail(name + (error == ELOOP || error == ENOTDIR ? ": a link or no folder" : ""), error);
      return;
    }
    ::close(descriptor_);
    descriptor_ = next;
  }
}

ContainedFolder::~ContainedFolder() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void ContainedFolder::Say(std::string subject, std::string reason) {
  subject_ = std::move(subject);
  reason_ = std::move(reason);
}

// Returns false so that a caller can end with it.
bool ContainedFolder::Fail(std::string what, int error) {
  Say(std::move(what), ErrorText(error));
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  return false;
}

ContainedFolder::Read ContainedFolder::ReadFile(std::string_view name, size_t max_bytes, std::string& bytes) {
  const std::string file(name);
  int error = 0;
  int fd = OpenRegularFileAt(descriptor_, file.c_str(), error);
  if (fd < 0) {
    // A failure with no error number, or EISDIR, is reported as not a regular file.
    const bool not_regular = error == 0 || error == EISDIR;
    Say(file, error == ELOOP ? "a link" : not_regular ? "not a regular file" : ErrorText(error));
    // Only ENOENT counts as missing; a link, another kind of file or any other error is refused.
    return error == ENOENT ? Read::kMissing : Read::kRefused;
  }
  struct stat info {};
  std::string read;
  Read result = Read::kRefused;
  if (::fstat(fd, &info) != 0) {
    Say(file, ErrorText(errno));
  } else if (static_cast<uint64_t>(info.st_size) > max_bytes) {
    Say(file, std::to_string(info.st_size) + " bytes, larger than " + std::to_string(max_bytes));
  } else {
    // The file may grow while it is read: never more than the bound is taken.
    // One byte more than the file holds, so that its end is seen without growing the text.
    read.resize(std::min(static_cast<size_t>(info.st_size) + 1, max_bytes + 1));
    size_t filled = 0;
    result = Read::kRead;
    // With max_bytes 10 and a 4-byte file, the buffer is 5 bytes: 4 are read, the next read
    // returns 0, and the 4 bytes are kept. If the file grows to 20, the 5 bytes fill, the buffer
    // grows to min(4101, 11) = 11, and those 11 fill. Since 11 > 10, the loop stops and the read
    // is refused.
    while (true) {
      if (filled == read.size()) {
        if (read.size() > max_bytes) break;
        read.resize(std::min(read.size() + 4096, max_bytes + 1));
      }
      ssize_t got = ::read(fd, read.data() + filled, read.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        Say(file, ErrorText(errno));
        result = Read::kRefused;
        break;
      }
      if (got == 0) break;
      filled += static_cast<size_t>(got);
    }
    read.resize(filled);
    if (result == Read::kRead && filled > max_bytes) {
      Say(file, "grew larger than " + std::to_string(max_bytes) + " bytes");
      result = Read::kRefused;
    }
  }
  ::close(fd);
  // `bytes` is left untouched unless the read succeeded.
  if (result == Read::kRead) bytes = std::move(read);
  return result;
}

bool ContainedFolder::ReplaceFile(std::string_view name, std::string_view bytes, Durability durability) {
  std::string temporary;
  int fd = -1;
  // O_EXCL makes a taken name fail with EEXIST, and only then is another name tried. Any other
  // error stops the loop at once.
  for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
    temporary = "." + std::string(name) + "." + RandomPart() + std::string(kTemporarySuffix);
    fd = ::openat(descriptor_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    Say(temporary, ErrorText(errno));
    return false;
  }
  // Written whole before it takes the name, so that no reader finds the name with part of the bytes; on disk first
  // when a crash must not find that either.
  bool written = WriteAll(fd, bytes) && (durability == Durability::kWholeOnly || ::fsync(fd) == 0);
  // errno is taken before close can change it. A failed close counts only when writing itself
  // succeeded, so the first error is the one reported.
  int error = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  const std::string target(name);
  if (written && ::renameat(descriptor_, temporary.c_str(), descriptor_, target.c_str()) == 0) return true;
  if (written) error = errno;
  ::unlinkat(descriptor_, temporary.c_str(), 0);
  Say(target, ErrorText(error));
  return false;
}

void ContainedFolder::RemoveStaleTemporaries(std::chrono::seconds age) {
  // A second descriptor is opened for the listing because closedir closes the one given to
  // fdopendir, and descriptor_ must stay open.
  int listing = ::openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* folder = ::fdopendir(listing);
  if (!folder) {
    ::close(listing);
    return;
  }
  const auto now = std::chrono::system_clock::now();
  while (const dirent* entry = ::readdir(folder)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    struct stat info {};
    // Not following links, and keeping only regular files, means a link or folder with a
    // temporary's name is never removed.
    if (::fstatat(descriptor_, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
    // Only whole seconds are compared. With an age of 60 seconds, a temporary last written 61
    // seconds ago is removed and one written 59 seconds ago is kept.
    const auto modified = std::chrono::system_clock::time_point(std::chrono::seconds(info.st_mtim.tv_sec));
    if (now - modified > age) ::unlinkat(descriptor_, entry->d_name, 0);
  }
  ::closedir(folder);
}

}  // namespace zel
