/*
 * Feeds each file's bytes to an MD5 digest and to the file, either inline or as 256 KiB batches
 * that one worker thread takes from a queue. Write() fills a batch, Hand() queues it under the
 * mutex, and Work() digests and writes it with the lock released, then returns the emptied batch
 * through spare_ for reuse. Finish() and Abandon() wait for the worker to go idle before touching
 * file_ or digest_.
 */
#include "updater/download/digesting_writer.h"

#include <algorithm>

namespace zel {

namespace {

constexpr std::size_t kBatchSize = 256 * 1024;
// Batches handed over and not yet written; bounds the memory at a few batches.
constexpr std::size_t kMaxWaiting = 2;

}  // namespace

DigestingWriter::DigestingWriter() = default;

DigestingWriter::~DigestingWriter() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
    // Queued batches are dropped here, but a batch the worker has already taken is still written
    // before join returns.
    waiting_.clear();
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

Status DigestingWriter::Begin(const std::wstring& path, std::uint64_t expected_size) {
  // A piece that was never finished is of no use, whatever stopped it.
  if (file_) static_cast<void>(Abandon());
  path_ = path;
  file_.emplace(path);
  if (!file_->ok()) {
    Status failure = Status::PosixError(L"open " + path, file_->error());
    file_.reset();
    return failure;
  }
  digest_.emplace();
  write_error_ = 0;
  // At 1 MiB or more the bytes go through the worker, and once started the worker serves every
  // later file of the run.
  overlapped_ = expected_size >= kOverlapFrom;
  if (overlapped_ && !worker_.joinable()) worker_ = std::thread(&DigestingWriter::Work, this);
  return {};
}

bool DigestingWriter::Write(const char* data, std::size_t size) {
  if (!overlapped_) {
    digest_->Update(data, size);
    if (file_->Write(data, size)) return true;
    write_error_ = file_->error();
    return false;
  }
  while (size > 0) {
    if (filling_.capacity() < kBatchSize) filling_.reserve(kBatchSize);
    // A 600 KiB piece into an empty batch hands over two full batches and leaves 88 KiB in
    // filling_ for the next call or for Finish().
    std::size_t taken = std::min(size, kBatchSize - filling_.size());
    filling_.insert(filling_.end(), data, data + taken);
    data += taken;
    size -= taken;
    if (filling_.size() == kBatchSize && !Hand(std::move(filling_))) return false;
  }
  return true;
}

bool DigestingWriter::Hand(Batch batch) {
  std::unique_lock lock(mutex_);
  // Blocks while two batches wait, so memory holds at most the filling batch, two queued ones and
  // the one being written.
  changed_.wait(lock, [this] { return waiting_.size() < kMaxWaiting; });
  waiting_.push_back(std::move(batch));
  filling_ = Batch();
  if (!spare_.empty()) {
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  }
  changed_.notify_all();
  // This reports the failure of an earlier batch; the outcome of this one is known only later.
  return write_error_ == 0;
}

void DigestingWriter::Drain(bool discard) {
  std::unique_lock lock(mutex_);
  if (discard) waiting_.clear();
  changed_.wait(lock, [this] { return waiting_.empty() && !busy_; });
}

void DigestingWriter::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
    if (waiting_.empty()) return;
    Batch batch = std::move(waiting_.front());
    waiting_.pop_front();
    busy_ = true;
    // After the first failed write, later batches are still digested but no longer written.
    const bool writing = write_error_ == 0;
    changed_.notify_all();
    lock.unlock();
    // The caller touches the file and the digest only once the worker is idle again.
    digest_->Update(batch.data(), batch.size());
    int error = writing && !file_->Write(batch.data(), batch.size()) ? file_->error() : 0;
    batch.clear();
    lock.lock();
    busy_ = false;
    if (write_error_ == 0) write_error_ = error;
    // The batch is cleared but keeps its capacity, so Hand() can reuse it as the next filling
    // batch.
    spare_.push_back(std::move(batch));
    changed_.notify_all();
  }
}

StatusOr<KnownDigest> DigestingWriter::Finish(unsigned mode) {
  if (overlapped_) {
    // The result is ignored because Written() checks write_error_ once the drain is done.
    if (!filling_.empty()) Hand(std::move(filling_));
    Drain(false);
  }
  StatusOr<KnownDigest> written = Written(mode);
  file_.reset();
  digest_.reset();
  return written;
}

StatusOr<KnownDigest> DigestingWriter::Written(unsigned mode) {
  if (write_error_ != 0) return Status::PosixError(L"write " + path_, write_error_);
  if (mode != 0 && !file_->SetMode(mode)) return Status::PosixError(L"chmod " + path_, file_->error());
  // Unpacked files are installed only after the user's answer: their content reaches the disk meanwhile.
  file_->StartFlush();
  std::optional<FileIdentity> identity = file_->Identity();
  if (!identity) return Status::PosixError(L"stat " + path_, file_->error());
  if (!file_->Close()) return Status::PosixError(L"close " + path_, file_->error());
  ZEL_ASSIGN_OR_RETURN(std::wstring md5, digest_->Hex());
  return KnownDigest{std::move(md5), *identity};
}

Status DigestingWriter::Abandon() {
  if (overlapped_) {
    filling_.clear();
    Drain(true);
  }
  file_.reset();
  digest_.reset();
  return write_error_ != 0 ? Status::PosixError(L"write " + path_, write_error_) : Status();
}

}  // namespace zel
