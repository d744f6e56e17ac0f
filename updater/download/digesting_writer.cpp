#include "updater/download/digesting_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zel {

namespace {

constexpr std::size_t kBatchSize = 256 * 1024;
// Batches handed over and not yet written; bounds the memory at a few batches.
constexpr std::size_t kMaxWaiting = 4;

// 0, or the errno of the write that failed.
int WriteAll(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(descriptor, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return 0;
}

}  // namespace

DigestingWriter::DigestingWriter(const std::string& path)
    : path_(path), descriptor_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666)) {
  if (descriptor_ < 0) {
    opened_ = Status::PosixError("open " + path, errno);
    return;
  }
  filling_.reserve(kBatchSize);
  worker_ = std::thread(&DigestingWriter::Work, this);
}

DigestingWriter::~DigestingWriter() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    waiting_.clear();
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
  if (descriptor_ >= 0) ::close(descriptor_);
}

void DigestingWriter::Write(const char* data, std::size_t size) {
  while (size > 0) {
    std::size_t taken = std::min(size, kBatchSize - filling_.size());
    filling_.insert(filling_.end(), data, data + taken);
    data += taken;
    size -= taken;
    if (filling_.size() == kBatchSize) Hand(std::move(filling_));
  }
}

void DigestingWriter::Hand(Batch batch) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.size() < kMaxWaiting; });
  waiting_.push_back(std::move(batch));
  if (spare_.empty()) {
    filling_ = Batch();
    filling_.reserve(kBatchSize);
  } else {
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  }
  changed_.notify_all();
}

void DigestingWriter::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    Batch batch = std::move(waiting_.front());
    waiting_.pop_front();
    changed_.notify_all();
    lock.unlock();
    digest_.Update(batch.data(), batch.size());
    int error = write_error_ == 0 ? WriteAll(descriptor_, batch.data(), batch.size()) : 0;
    batch.clear();
    lock.lock();
    if (write_error_ == 0) write_error_ = error;
    spare_.push_back(std::move(batch));
  }
}

Status DigestingWriter::Finish(std::wstring& md5) {
  if (!ok()) return opened_;
  if (!filling_.empty()) Hand(std::move(filling_));
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  worker_.join();
  int close_error = ::close(descriptor_) == 0 ? 0 : errno;
  descriptor_ = -1;
  if (write_error_ != 0) return Status::PosixError("write " + path_, write_error_);
  if (close_error != 0) return Status::PosixError("close " + path_, close_error);
  md5 = digest_.Hex();
  return md5.empty() ? Status::Error("MD5 digest failed") : Status();
}

}  // namespace zel
