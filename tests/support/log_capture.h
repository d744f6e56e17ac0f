// The update program's log for tests: opened once per test process in a temporary folder (the log opens
// only once per process), read back from where a test started. One thread.
#pragma once

#include <string>

namespace zel {

class LogCapture {
 public:
  // Opens the process's log on first use and remembers where it ends now.
  LogCapture();

  // Everything written to the log since construction (UTF-8, CRLF line ends).
  std::string Text() const;
  // How often `text` occurs in Text().
  int Count(const std::string& text) const;

 private:
  size_t start_ = 0;
};

}  // namespace zel
