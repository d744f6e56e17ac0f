#include "updater/upgrade/file_mover.h"

#include <cerrno>
#include <vector>

#include "platform/error/system_error.h"
#include "platform/fs/file_system.h"
#include "updater/common/folder_tools.h"
#include "updater/common/system_error_text.h"
#include "updater/log/updater_log.h"

namespace zel {

namespace {

constexpr int kAttempts = 3;

// Errors that another attempt may not meet: a file in use, a resource short for a moment. Any other (a read-only
// or failing disk, a full one, a refusal) meets every attempt alike, and waiting would only keep the client
// stopped longer.
bool MayPassLater(int error) {
  switch (error) {
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
    case EINTR:
    case ENFILE:
    case EMFILE:
    case ENOMEM:
      return true;
    default:
      return false;
  }
}

}  // namespace

FileMover::FileMover(std::wstring root, Env& env) : root_(std::move(root)), env_(env) {}

void FileMover::setBudget(std::optional<std::chrono::milliseconds> budget) {
  budget_ = budget;
  deadline_.reset();
  if (budget) deadline_ = env_.Now() + *budget;
}

bool FileMover::budgetSpent(std::chrono::milliseconds ahead) {
  if (!deadline_) return false;
  // A pause that would not end in time spends what is left: nothing is started after it either.
  if (env_.Now() + ahead > *deadline_) deadline_ = Env::Clock::time_point::min();
  return *deadline_ == Env::Clock::time_point::min();
}

template <typename Operation, typename Record>
Status FileMover::retry(Operation operation, Record record, const std::wstring& context) {
  auto pause = kFirstPause;
  int error = 0;
  for (int attempt = 1;; ++attempt) {
    if (operation()) {
      record(nullptr);
      return {};
    }
    error = LastSystemError();
    const std::wstring text = GetSystemErrorText(error);
    record(&text);
    // A pause after the last attempt, past the budget or before an error that stays would only delay the failure.
    if (attempt == kAttempts || !MayPassLater(error) || budgetSpent(pause)) break;
    env_.SleepFor(pause);
    pause *= 2;
  }
  return Status::PosixError(context, error);
}

Status FileMover::CopyFileRetry(const std::wstring& source, const std::wstring& destination) {
  return retry([&] { return Files().CopyFile(source, destination); },
               [&](const std::wstring* error) {
                 if (!error) {
                   ZLOG_INFO << "源文件：" << source << " 复制到目标文件：" << destination << " 成功！";
                 } else {
                   ZLOG_ERROR << "源文件：" << source << " 复制到目标文件：" << destination << " 错误，错误信息："
                              << *error;
                 }
               },
               L"copy " + source + L" to " + destination);
}

Status FileMover::MoveFileExRetry(const std::wstring& source, const std::wstring& destination) {
  return MoveFileExRetry(source, destination, true);
}

Status FileMover::MoveFileExRetry(const std::wstring& source, const std::wstring& destination, bool flushed) {
  return retry(
      [&] { return flushed ? Files().MoveFile(source, destination) : Files().RenameFile(source, destination); },
      [&](const std::wstring* error) {
        if (!error) {
          ZLOG_INFO << "源文件：" << source << " 移动到目标文件：" << destination << " 成功！";
        } else {
          ZLOG_ERROR << "源文件：" << source << " 移动到目标文件：" << destination << "错误，错误信息：" << *error;
        }
      },
      L"move " + source + L" to " + destination);
}

Status FileMover::DeleteFileExRetry(const std::wstring& path) {
  return retry([&] { return Files().DeleteFile(path); },
               [&](const std::wstring* error) {
                 if (!error) {
                   ZLOG_INFO << " 删除目标文件：" << path << " 成功！";
                 } else {
                   ZLOG_ERROR << " 删除目标文件：" << path << "错误，错误信息：" << *error;
                 }
               },
               L"delete " + path);
}

Status FileMover::CopyDeleteFileRetry(const std::wstring& source, const std::wstring& destination) {
  ZEL_RETURN_IF_ERROR(CopyFileRetry(source, destination));
  return DeleteFileExRetry(source);
}

Status FileMover::moveUnflushed(const std::wstring& source, const std::wstring& destination, bool new_content) {
  ZEL_RETURN_IF_ERROR(MoveFileExRetry(source, destination, false));
  if (new_content) unflushed_files_.insert(destination);
  unflushed_folders_.insert(ParentFolder(source));
  unflushed_folders_.insert(ParentFolder(destination));
  return {};
}

Status FileMover::makeFolder(const std::wstring& folder, FolderFlush when) {
  std::vector<std::wstring> created;
  if (!Files().CreateFoldersBelow(root_, folder, &created)) {
    return Status::PosixError(L"mkdir " + folder, LastSystemError());
  }
  for (const auto& made : created) {
    const std::wstring parent = ParentFolder(made);
    if (when == FolderFlush::kWithMoves) {
      unflushed_folders_.insert(parent);
    } else if (!Files().FlushFolder(parent)) {
      return Status::PosixError(L"fsync " + parent, LastSystemError());
    }
  }
  return {};
}

Status FileMover::flush() {
  // The files' content mostly went out while they were unpacked; their folders follow them.
  for (const auto& file : unflushed_files_) {
    if (!Files().FlushFile(file)) return Status::PosixError(L"fsync " + file, LastSystemError());
  }
  for (const auto& folder : unflushed_folders_) {
    if (!Files().FlushFolder(folder)) return Status::PosixError(L"fsync " + folder, LastSystemError());
  }
  unflushed_files_.clear();
  unflushed_folders_.clear();
  return {};
}

}  // namespace zel
