// Writes the files of a download run and takes their MD5 on the way: a small file on the calling thread, a large
// one through a worker that the writer keeps for the whole run, so that unpacking overlaps digesting and writing.
// One thread calls a writer; its worker is internal.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/new_file.h"
#include "updater/common/status.h"
#include "updater/filelist/file_md5.h"
#include "updater/filelist/known_digests.h"

namespace zel {

class DigestingWriter {
 public:
  // Files of this size or more are digested and written on the worker.
  static constexpr std::uint64_t kOverlapFrom = 1 << 20;

  DigestingWriter();
  // Ends the worker; a file not finished is closed as it stands.
  ~DigestingWriter();
  DigestingWriter(const DigestingWriter&) = delete;
  DigestingWriter& operator=(const DigestingWriter&) = delete;

  // Starts the next file: creates or truncates `path`, never through a link. `expected_size` decides where its
  // bytes are digested and written. A file begun before and not finished is abandoned.
  Status Begin(const std::wstring& path, std::uint64_t expected_size);
  // Takes a piece of the file; false once a write failed, so that the caller stops. A bool, not a Status: a piece
  // handed to the worker may fail after this returned, so the cause is given once, by Finish() or Abandon().
  bool Write(const char* data, std::size_t size);
  // Waits until every byte is written, gives the file the permission bits `mode` (none when 0), starts putting
  // it on disk and closes it: the digest of every byte and the file's identity as the digest found it, or why the
  // file could not be written whole.
  StatusOr<KnownDigest> Finish(unsigned mode);
  // Closes the file as it stands, for the caller to remove; says why when a write failed.
  Status Abandon();

 private:
  using Batch = std::vector<char>;

  bool Hand(Batch batch);
  // Finish()'s work once every byte was handed to the file.
  StatusOr<KnownDigest> Written(unsigned mode);
  // Waits until the worker has taken and handled every batch; with `discard`, drops those not yet taken.
  void Drain(bool discard);
  void Work();

  std::wstring path_;
  std::optional<NewFile> file_;
  std::optional<Md5Digest> digest_;
  bool overlapped_ = false;
  Batch filling_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> waiting_;
  std::vector<Batch> spare_;
  bool busy_ = false;
  bool ending_ = false;
  // errno of the current file's first failed write; 0 while all succeeded.
  int write_error_ = 0;
  std::thread worker_;
};

}  // namespace zel
