// A folder inside a tree that other local programs may also write to: nothing below the tree's root is ever
// taken through a link, only regular files are read, and a read never blocks nor takes more than it is allowed.
// One thread per object; any number of objects, in any processes, may work on the same folder.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace zel {

class ContainedFolder {
 public:
  enum class Read {
    kRead,
    // The file, or a folder on the way to it, does not exist.
    kMissing,
    // Something else stands there: a link, a FIFO, a device, a folder, a file larger than allowed; or the system
    // refused.
    kRefused,
  };

  // `root` is taken as it is given; `below` (relative, possibly empty) is opened folder by folder without following
  // a link. With `create`, missing folders are created, the root's included. ok() is false when that fails; cause()
  // says why.
  ContainedFolder(const std::filesystem::path& root, const std::filesystem::path& below, bool create);
  ~ContainedFolder();
  ContainedFolder(const ContainedFolder&) = delete;
  ContainedFolder& operator=(const ContainedFolder&) = delete;

  bool ok() const { return descriptor_ >= 0; }
  // Whether the folder, or one on the way to it, was missing (and not created).
  bool missing() const { return missing_; }
  // Why the last operation failed, the file or folder that failed first ("ColumnDyna.data: not a regular file").
  std::string cause() const { return subject_ + ": " + reason_; }
  // The same without the name, for a caller that names the path itself ("not a regular file").
  const std::string& reason() const { return reason_; }

  // The whole regular file `name`, of at most `max_bytes`, into `bytes` (untouched unless kRead).
  Read ReadFile(std::string_view name, size_t max_bytes, std::string& bytes);

  // What a replacement leaves after the machine stops (a power cut); readers of the running system find the old
  // content or the new either way.
  enum class Durability {
    // The new content is on disk before it takes the name: the old content or the new.
    kOnDisk,
    // Nobody waits for the disk: the name may also be left empty or gone, for content made again when missing.
    kWholeOnly,
  };

  // Replaces the file `name` with `bytes`: written to a new file of a name no other writer uses
  // (".<name>.XXXXXX.tmp", readable by this user only), put on disk as `durability` asks, then renamed over `name`,
  // so that a reader finds the old content or the new one. False, with nothing left beside `name`, when the system
  // refuses.
  bool ReplaceFile(std::string_view name, std::string_view bytes, Durability durability = Durability::kOnDisk);

  // Removes the temporaries that ReplaceFile leaves when its process ends mid-write, once they are older than
  // `age`: a younger one may belong to a write under way in another process.
  void RemoveStaleTemporaries(std::chrono::seconds age);

 private:
  bool Fail(std::string what, int error);
  void Say(std::string subject, std::string reason);

  int descriptor_ = -1;
  bool missing_ = false;
  std::string subject_;
  std::string reason_;
};

}  // namespace zel
