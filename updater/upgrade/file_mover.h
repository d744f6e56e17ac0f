// Copies, moves and deletes the replacement's files: three attempts each with growing pauses between them and a
// record for every attempt, folders made one level at a time below the program folder, never through a link, and
// what the moves changed kept until one flush puts it on disk. One object belongs to one thread (the upgrade
// worker, or start-up's recovery).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "updater/common/status.h"

namespace zel {

struct MoverSettings {
  using Clock = std::chrono::steady_clock;
  // The pause after the first failed attempt; each later one doubles it, and none follows the last.
  std::chrono::milliseconds first_pause{2000};
  // Waits out a pause; tells the time. Tests pass their own to see the pauses without waiting.
  std::function<void(std::chrono::milliseconds)> sleep = [](std::chrono::milliseconds pause) {
    std::this_thread::sleep_for(pause);
  };
  std::function<Clock::time_point()> now = &Clock::now;
};

class FileMover {
 public:
  using Clock = MoverSettings::Clock;

  // `root`: the program folder, below which folders are made.
  explicit FileMover(std::wstring root, MoverSettings settings = {});

  // A failure carries the last attempt's errno.
  Status CopyFileRetry(const std::wstring& source, const std::wstring& destination);
  // The move is on disk when it returns.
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
  bool outOfTime() { return budgetSpent(std::chrono::milliseconds(0)); }

 private:
  template <typename Operation, typename Record>
  Status retry(Operation operation, Record record, const std::wstring& context);
  Status MoveFileExRetry(const std::wstring& source, const std::wstring& destination, bool flushed);
  // Whether the budget ends within `ahead` from now; once it does, it stays spent.
  bool budgetSpent(std::chrono::milliseconds ahead);

  std::wstring root_;
  MoverSettings settings_;
  std::optional<Clock::time_point> deadline_;
  // Left for flush(): the new files, and the folders whose entries changed.
  std::set<std::wstring> unflushed_files_;
  std::set<std::wstring> unflushed_folders_;
};

}  // namespace zel
