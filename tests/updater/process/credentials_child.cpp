// Runs programs and the client stop under other credentials for the process tests, so that a client's
// executable link is really unreadable or its process really not ours to stop (the tests run as root).
//   credentials_child run-as <uid> <program> [args...]
//       takes user and group <uid> without supplementary groups, then runs <program>
//   credentials_child stop <program-folder> <process-name> <report-file> <client-pid> [--without-ptrace]
//       stops the client as the update program does and writes to <report-file> whether it could read the
//       client's executable link beforehand, then "ok" or "failed" and the cause; --without-ptrace first gives
//       up the right to inspect other users' processes (CAP_SYS_PTRACE), keeping the right to signal them
//   credentials_child stop-blind <program-folder> <process-name> <report-file> empty|unreadable [<log-folder>]
//       stops the client as "stop" does, in a mount namespace of its own where /proc is an empty folder, or for
//       "unreadable" one that it cannot read (it then runs as user 65534); writes "ok" or "failed" and the cause,
//       or "no namespace" and why not when the system gives it none; the log goes to <log-folder> when given
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app/program_folder.h"
#include "platform/process/process_list.h"
#include "platform/text/wide_text.h"
#include "updater/log/updater_log.h"
#include "updater/process/process_terminator.h"

namespace {

int RunAs(int argc, char** argv) {
  auto id = static_cast<uid_t>(std::atol(argv[2]));
  if (::setgroups(0, nullptr) != 0 || ::setresgid(id, id, id) != 0 || ::setresuid(id, id, id) != 0) {
    std::perror("credentials_child: cannot change credentials");
    return 3;
  }
  std::vector<char*> arguments(argv + 3, argv + argc);
  arguments.push_back(nullptr);
  ::execv(arguments[0], arguments.data());
  std::perror("credentials_child: cannot start the program");
  return 4;
}

bool DropPtrace() {
  if (::prctl(PR_CAPBSET_DROP, CAP_SYS_PTRACE, 0, 0, 0) != 0) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned bit = 1u << (CAP_SYS_PTRACE % 32);
  auto& word = data[CAP_SYS_PTRACE / 32];
  word.effective &= ~bit;
  word.permitted &= ~bit;
  word.inheritable &= ~bit;
  return ::syscall(SYS_capset, &header, data) == 0;
}

int Stop(int argc, char** argv) {
  if (argc > 6 && std::string(argv[6]) == "--without-ptrace" && !DropPtrace()) {
    std::perror("credentials_child: cannot give up CAP_SYS_PTRACE");
    return 3;
  }
  zel::OverrideProgramFolder(zel::Utf8ToWide(argv[2]));
  zel::OpenUpdaterLog(L"");
  std::wstring image;
  bool readable = zel::GetProcessImagePath(static_cast<std::uint32_t>(std::atol(argv[5])), image);
  zel::Status stopped = zel::ProcessTerminator::KillMainProcess(zel::Utf8ToWide(argv[3]));
  std::ofstream report(argv[4], std::ios::binary);
  report << "exe_readable=" << readable << "\n" << (stopped.ok() ? "ok" : "failed") << "\n" << stopped.cause() << "\n";
  return report ? 0 : 5;
}

int StopBlind(int argc, char** argv) {
  const bool unreadable = std::string(argv[5]) == "unreadable";
  std::ofstream report(argv[4], std::ios::binary);
  if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("none", "/proc", "tmpfs", 0, unreadable ? "mode=000" : "mode=755") != 0) {
    report << "no namespace\n" << std::strerror(errno) << "\n";
    return report ? 0 : 5;
  }
  constexpr uid_t kOtherUser = 65534;
  if (unreadable && (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
                     ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)) {
    std::perror("credentials_child: cannot change credentials");
    return 3;
  }
  zel::OverrideProgramFolder(zel::Utf8ToWide(argv[2]));
  zel::OpenUpdaterLog(argc > 6 ? zel::Utf8ToWide(argv[6]) : std::wstring());
  zel::Status stopped = zel::ProcessTerminator::KillMainProcess(zel::Utf8ToWide(argv[3]));
  report << (stopped.ok() ? "ok" : "failed") << "\n" << stopped.cause() << "\n";
  report.close();
  // Ends at once: what runs at a normal exit (the sanitizers' leak check) reads the /proc that is covered here.
  std::_Exit(report ? 0 : 5);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string(argv[1]) == "run-as") return RunAs(argc, argv);
  if (argc >= 6 && std::string(argv[1]) == "stop") return Stop(argc, argv);
  if ((argc == 6 || argc == 7) && std::string(argv[1]) == "stop-blind") return StopBlind(argc, argv);
  return 2;
}
