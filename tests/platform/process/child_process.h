// Child processes for tests: started from a chosen executable, always ended and collected. One thread.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zel {

// Path of the test stand-in program (test_child.cpp).
std::string TestChildProgram();

// Copies an executable to `destination` (creating folders) and makes it runnable.
void CopyExecutable(const std::string& source, const std::string& destination);

// Waits at most `limit` for a file to appear (a started program's report); whether it did.
bool WaitForFile(const std::string& path, std::chrono::milliseconds limit);

class ChildProcess {
 public:
  // Starts `program` with `arguments` (argv[1] on); throws std::runtime_error when it cannot start.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments);
  // Kills the child when it still runs and collects it.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Waits at most `limit` for the child to end and collects it: its wait status, or nothing on timeout.
  std::optional<int> Wait(std::chrono::milliseconds limit);
  // The child has ended (collected or not).
  bool Ended();
  // Waits at most `limit` for the child to end, leaving it uncollected; whether it ended.
  bool WaitUntilEnded(std::chrono::milliseconds limit);
  void Kill();

 private:
  pid_t pid_ = 0;
  std::optional<int> status_;
};

}  // namespace zel
