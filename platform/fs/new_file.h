// A file that this process writes, in a folder that other local users may also write to: never through a link
// at its path nor into a file that has another name (a hard link), whose other names would change with it; it is
// written through its own descriptor, so that its mode and identity are those of the file written. One thread
// per object.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/fs/file_identity.h"

namespace zel {

class NewFile {
 public:
  enum class Start {
    // Whatever stands at the path is removed first (a link itself, never what it leads to), then the file is
    // made new in its place.
    kFresh,
    // An existing plain file with no other name is written on at its end; anything else at the path (a link, a
    // file with another name, a FIFO) is replaced as kFresh does.
    kAppend,
  };

  // Opens `path` (mode 0666 less the umask for a new file); ok() is false when it cannot, error() says why. A
  // folder at `path` is never removed (EISDIR).
  explicit NewFile(const std::wstring& path, Start start = Start::kFresh);
  // Closes the file when Close() was not called.
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  bool ok() const { return descriptor_ >= 0; }
  // errno of the failed open or of the last failed operation.
  int error() const { return error_; }

  // Appends all `size` bytes; false when they could not all be written.
  bool Write(const void* data, std::size_t size);
  // Sets the permission bits (07777).
  bool SetMode(unsigned mode);
  // Starts putting the content on disk without waiting for it, so that a later flush finds little left to do.
  void StartFlush();
  // The file as it stands.
  std::optional<FileIdentity> Identity();
  // False when the system reports that the content could not be kept whole.
  bool Close();

 private:
  bool Fail();

  int descriptor_ = -1;
  int error_ = 0;
};

}  // namespace zel
