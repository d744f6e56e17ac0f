// A stand-in for the client's programs in process tests.
//   test_child sleep <ms>                 lives for at most <ms>, then exits 0
//   test_child report <file> [args...]    writes what it sees of its start to <file>, then exits 0
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

int Report(const char* file, int argc, char** argv) {
  int open_above_stdio = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    if (std::stoi(entry.path().filename().string()) > 2) ++open_above_stdio;
  }
  std::string temporary = std::string(file) + ".part";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << "cwd=" << std::filesystem::current_path().string() << "\n";
    out << "session_leader=" << (getsid(0) == getpid() ? 1 : 0) << "\n";
    out << "stdin=" << std::filesystem::read_symlink("/proc/self/fd/0", error).string() << "\n";
    // The listing itself held one descriptor.
    out << "inherited_fds=" << open_above_stdio - 1 << "\n";
    for (int i = 0; i < argc; ++i) out << "arg=" << argv[i] << "\n";
  }
  return std::rename(temporary.c_str(), file) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "sleep") {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[2])));
    return 0;
  }
  if (argc >= 3 && std::string(argv[1]) == "report") return Report(argv[2], argc - 3, argv + 3);
  return 2;
}
