// Runs one replacement, or one start-up recovery, in a program folder and ends itself with SIGKILL just before
// its n-th change to the disk.
//   upgrade_crash_child commit|recover <program folder/> <n> <torn> [<trace file>]
// n = 0 never kills. torn = 1 makes a copy or a journal write stop half way before the kill, and a move across
// file systems stop after its copy took the name, before its source went. torn = 2 kills a copy, or a move across
// file systems, inside its own writing, once half the file is written. With n = 0 and a trace file, the kinds of
// all changes are written there, one a line.
// With ZEL_CRASH_REFUSED_MOVE set to a path, every move of that file fails (EIO).
// Exit: 0 the replacement or the recovery succeeded, 1 it failed, 2 wrong use.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/app/program_folder.h"
#include "platform/fs/file_copy.h"
#include "platform/fs/file_system.h"
#include "platform/text/wide_text.h"
#include "tests/platform/fs/fault_file_system.h"
#include "tests/support/paused_env.h"
#include "tests/updater/upgrade/crash_release.h"
#include "updater/log/updater_log.h"
#include "updater/upgrade/file_upgrade.h"

namespace {

using zel::FaultFileSystem;
using Operation = FaultFileSystem::Operation;

const char* KindName(Operation operation) {
  switch (operation) {
    case Operation::kCreateFolders:
      return "create";
    case Operation::kCopy:
      return "copy";
    case Operation::kMove:
      return "move";
    case Operation::kDelete:
      return "delete";
    case Operation::kDeleteFolder:
      return "delete-folder";
    case Operation::kReplace:
      return "journal";
    case Operation::kOverwrite:
      return "done-flag";
    default:
      return nullptr;
  }
}

// The device of the folder that holds `path`.
dev_t FolderDevice(const std::string& path) {
  struct stat info {};
  ::stat(path.substr(0, path.rfind('/')).c_str(), &info);
  return info.st_dev;
}

void KillNow(int) { ::raise(SIGKILL); }

// Lets the copy that a move across file systems or a copy makes run, and kills it once it has written half the
// file: the kernel signals a write past the file size limit. False where that operation writes nothing.
bool KillInsideCopy(Operation operation, const std::wstring& first, const std::wstring& second) {
  const std::string source = zel::WideToUtf8(first);
  const std::string destination = zel::WideToUtf8(second);
  const bool writes = operation == Operation::kCopy ||
                      (operation == Operation::kMove && FolderDevice(source) != FolderDevice(destination));
  struct stat info {};
  if (!writes || ::lstat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 2) return false;
  ::signal(SIGXFSZ, KillNow);
  const rlimit limit{static_cast<rlim_t>(info.st_size / 2), RLIM_INFINITY};
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Leaves what a copy, a journal write or a move across file systems interrupted half way leaves behind.
void Tear(Operation operation, const std::wstring& first, const std::wstring& second) {
  if (operation == Operation::kMove) {
    const std::string source = zel::WideToUtf8(first);
    const std::string destination = zel::WideToUtf8(second);
    if (FolderDevice(source) != FolderDevice(destination)) zel::CopyFileWhole(source, destination);
  } else if (operation == Operation::kCopy) {
    auto content = zel::ReadFile(zel::WideToUtf8(first)).value_or("");
    zel::WriteFile(zel::WideToUtf8(second), content.substr(0, content.size() / 2));
  } else if (operation == Operation::kReplace) {
    zel::WriteFile(zel::WideToUtf8(first) + ".tmp", "torn|journ");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const std::string mode = argv[1];
  const std::string program = argv[2];
  const long kill_at = std::atol(argv[3]);
  const int torn = std::atoi(argv[4]);
  std::ofstream trace;
  if (argc > 5) trace.open(argv[5], std::ios::trunc);

  zel::OverrideProgramFolder(zel::Utf8ToWide(program));
  zel::OpenUpdaterLog(zel::Utf8ToWide(program + "../Logs"));
  long changes = 0;
  const char* refused = std::getenv("ZEL_CRASH_REFUSED_MOVE");
  const std::wstring refused_move = refused ? zel::Utf8ToWide(refused) : std::wstring();
  FaultFileSystem killer([&](Operation operation, const std::wstring& first, const std::wstring& second) {
    const char* kind = KindName(operation);
    if (!kind) return 0;
    // Making a folder that is there already changes nothing on the disk.
    if (operation == Operation::kCreateFolders && zel::RealFileSystem().IsFolder(first)) return 0;
    if (operation == Operation::kMove && !refused_move.empty() && first == refused_move) return EIO;
    ++changes;
    if (trace.is_open()) trace << kind << "\n" << std::flush;
    if (changes == kill_at) {
      if (torn == 2 && KillInsideCopy(operation, first, second)) return 0;
      if (torn == 1) Tear(operation, first, second);
      ::raise(SIGKILL);
    }
    return 0;
  });

  // Retries' pauses pass at once.
  zel::PausedEnv quick;
  zel::FileUpgrade upgrade(quick);
  if (mode == "recover") {
    if (!zel::Files().Exists(zel::Utf8ToWide(program + "upgrade.txn"))) return 0;
    return upgrade.recover().ok() ? 0 : 1;
  }
  if (mode != "commit") return 2;
  if (!upgrade
           .prepare(zel::MakeUpdateList(program, zel::CrashTestRelease()), zel::Md5Hex(zel::kNewFileList),
                    zel::kCrashTestProcess)
           .ok())
    return 1;
  return upgrade.commit().ok() ? 0 : 1;
}
