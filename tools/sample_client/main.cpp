// Stands in for the installed client in the demo: writes its pid and release beside itself and
// runs until it is stopped.
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>

int main(int, char** argv) {
  std::error_code error;
  auto folder = std::filesystem::canonical("/proc/self/exe", error).parent_path();
  std::string release = "unknown";
  std::ifstream(folder / "release.txt") >> release;
  std::ofstream(folder / "client.pid") << getpid() << "\n";
  std::cout << argv[0] << " (release " << release << ") running as " << getpid() << std::endl;
  for (;;) pause();
}
