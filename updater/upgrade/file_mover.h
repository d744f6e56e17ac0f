// Copies, moves and deletes the replacement's files: up to three attempts each, with growing pauses between them
// while the error is one that may pass (a file in use; none after the last attempt, none past the time a rollback
// may take), and a record for every attempt; folders made one level at a time below the program folder, never
// through a link; and what the moves changed kept until one flush puts it on disk. One object belongs to one
// thread (the upgrade worker, or start-up's recovery).
#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>

#include "platform/clock/env.h"
#include "updater/common/status.h"

namespace zel {

// The names of the retrying operations are the ones that the log's records carry ("[FileMover::MoveFileExRetry@"):
// readers of the log find each step by them, so these names stay as they are.
class FileMover {
 public:
  // The pause after the first failed attempt; each later one doubles it, and none follows the last.
  static constexpr std::chrono::milliseconds kFirstPause{2000};

  // `root`: the program folder, below which folders are made. Pauses and the budget go by `env`.
  FileMover(std::wstring root, Env& env);

  // Copies, replacing the destination. A failure carries the last attempt's errno.
  Status CopyFileRetry(const std::wstring& source, const std::wstring& destination);
  // Renames, replacing the destination; the move is on disk when it returns.
  Status MoveFileExRetry(const std::wstring& source, const std::wstring& destination);
  Status DeleteFileExRetry(const std::wstring& path);
  // CopyFileRetry, then DeleteFileExRetry of the source.
  Status CopyDeleteFileRetry(const std::wstring& source, const std::wstring& destination);
  // MoveFileExRetry without waiting for the disk: flush() puts the move there, and with `new_content` the file's
  // data too.
  Status moveUnflushed(const std::wstring& source, const std::wstring& destination, bool new_content);

  enum class FolderFlush { kWithMoves, kNow };
  // Makes `folder` and its missing parents below the root. A folder is only as lasting as its entry in its
  // parent: each parent is flushed with the moves (flush()), or at once where no flush follows.
  Status makeFolder(const std::wstring& folder, FolderFlush when);
  // Puts what moveUnflushed() and makeFolder() left on disk: only those files and folders, so that what other
  // programs wrote never makes the replacement wait.
  Status flush();

  // With a `budget`, no pause ends past it from now on and outOfTime() tells once it is spent; without, no limit.
  void setBudget(std::optional<std::chrono::milliseconds> budget);
  // The budget set last, while there is one.
  std::optional<std::chrono::milliseconds> budget() const { return budget_; }
  bool outOfTime() { return budgetSpent(std::chrono::milliseconds(0)); }

 private:
  template <typename Operation, typename Record>
  Status retry(Operation operation, Record record, const std::wstring& context);
  Status MoveFileExRetry(const std::wstring& source, const std::wstring& destination, bool flushed);
  // Whether the budget ends within `ahead` from now; once it does, it stays spent.
  bool budgetSpent(std::chrono::milliseconds ahead);

  std::wstring root_;
  Env& env_;
  std::optional<std::chrono::milliseconds> budget_;
  std::optional<Env::Clock::time_point> deadline_;
  // Left for flush(): the new files, and the folders whose entries changed.
  std::set<std::wstring> unflushed_files_;
  std::set<std::wstring> unflushed_folders_;
};

}  // namespace zel
