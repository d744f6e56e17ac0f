#include "host/datamgr/store_writer.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "host/datamgr/answer_delivery.h"
#include "host/datamgr/data_store.h"

namespace zel {

namespace {

constexpr auto kRest = std::chrono::milliseconds(20);
// Entries are answers kept to be read again: one that a power cut leaves empty or loses is read as missing (an
// empty or cut answer does not parse) and fetched again, so no answer waits for the disk.
constexpr auto kCacheDurability = ContainedFolder::Durability::kWholeOnly;

// An entry: its folder and its name.
using EntryPlace = std::pair<StoreFolder, std::string>;

class StoreWriter {
 public:
  static StoreWriter& Get() {
    static StoreWriter writer;
    return writer;
  }

  ~StoreWriter() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Queue(EntryPlace path, SharedBytes bytes) {
    bool idle = false;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) {
        // The process is ending: nobody waits for this thread any more.
        WriteStoreEntry(path.first, path.second, bytes.bytes, kCacheDurability);
        return;
      }
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
      pending_[path] = std::move(bytes);
      ++queued_;
      idle = idle_;
    }
    // Only an idle writer needs waking; a busy or resting one finds the entry when it looks again, so that a run of
    // answers costs their thread no wake-up each.
    if (idle) changed_.notify_one();
  }

  bool ReadPending(const EntryPlace& path, std::string& bytes) {
    std::lock_guard lock(mutex_);
    if (auto found = pending_.find(path); found != pending_.end()) {
      bytes.assign(found->second.bytes);
      return true;
    }
    if (auto found = writing_.find(path); found != writing_.end()) {
      bytes.assign(found->second.bytes);
      return true;
    }
    return false;
  }

  void Flush() {
    std::unique_lock lock(mutex_);
    uint64_t target = queued_;
    ++flush_waiters_;
    changed_.notify_all();
    written_changed_.wait(lock, [&] { return written_ >= target; });
    --flush_waiters_;
  }

 private:
  StoreWriter() = default;

  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      idle_ = true;
      changed_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
      idle_ = false;
      if (pending_.empty()) return;
      // Rests a little first, so that the entries of a run of answers go in one batch; a flush or the end of the
      // process cuts the rest short.
      changed_.wait_for(lock, kRest, [&] { return stopping_ || flush_waiters_ > 0; });
      writing_ = std::move(pending_);
      pending_.clear();
      uint64_t batch_end = queued_;
      lock.unlock();
      for (const auto& [path, kept] : writing_) {
        WriteStoreEntry(path.first, path.second, kept.bytes, kCacheDurability);
      }
      lock.lock();
      // Written entries keep nothing in memory: an answer's body is let go as soon as it is on disk.
      writing_.clear();
      written_ = batch_end;
      written_changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable written_changed_;
  // Entries waiting for the writer, and the batch it writes now; both are read by readers.
  std::map<EntryPlace, SharedBytes> pending_;
  std::map<EntryPlace, SharedBytes> writing_;
  uint64_t queued_ = 0;
  uint64_t written_ = 0;
  // The writer waits for entries and must be woken.
  bool idle_ = false;
  int flush_waiters_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

bool QueueStoreEntry(const StoreFolder& folder, std::string_view name, std::string_view bytes) {
  if (folder.empty() || !IsStoreEntryName(name)) return false;
  // Copied, unless they are the answer being delivered on this thread, before the writer's lock is taken.
  StoreWriter::Get().Queue({folder, std::string(name)}, ShareBytes(bytes));
  return true;
}

bool ReadLatestStoreEntry(const StoreFolder& folder, std::string_view name, std::string& bytes) {
  if (folder.empty() || !IsStoreEntryName(name)) return false;
  if (StoreWriter::Get().ReadPending({folder, std::string(name)}, bytes)) return true;
  return ReadStoreEntry(folder, name, bytes);
}

void FlushStoreEntries() { StoreWriter::Get().Flush(); }

}  // namespace zel
