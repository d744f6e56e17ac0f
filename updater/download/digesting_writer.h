// Writes a file and its MD5 on a thread of its own while the caller produces the next bytes, so that
// unpacking, digesting and writing overlap. The object belongs to one thread; its worker is internal.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "updater/common/status.h"
#include "updater/filelist/file_md5.h"

namespace zel {

class DigestingWriter {
 public:
  // Creates or truncates `path` (UTF-8), never through a link; ok() says whether it could, opened() why not.
  explicit DigestingWriter(const std::string& path);
  // Stops the worker; what was not finished may be missing from the file.
  ~DigestingWriter();
  DigestingWriter(const DigestingWriter&) = delete;
  DigestingWriter& operator=(const DigestingWriter&) = delete;

  bool ok() const { return descriptor_ >= 0; }
  const Status& opened() const { return opened_; }

  // Takes a copy of the bytes; blocks while a few batches are still waiting for the worker.
  void Write(const char* data, std::size_t size);
  // Waits until every byte is written and closes the file. Ok with the digest of all bytes when every write
  // succeeded, else the first write's errno.
  Status Finish(std::wstring& md5);

 private:
  using Batch = std::vector<char>;

  void Hand(Batch batch);
  void Work();

  std::string path_;
  int descriptor_ = -1;
  Status opened_;
  Batch filling_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> waiting_;
  std::vector<Batch> spare_;
  bool closing_ = false;
  // errno of the first write that failed; 0 while all succeeded.
  int write_error_ = 0;
  Md5Digest digest_;
  std::thread worker_;
};

}  // namespace zel
