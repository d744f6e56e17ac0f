// ZelHost's standard output as a stream buffer for std::cout: what is written goes out at each flush, through the
// platform's writer. Once a write fails or is given up nothing more goes out and the stream goes bad, so that the
// host can tell whether everything it printed reached its reader. Any thread (one lock).
#pragma once

#include <functional>
#include <mutex>
#include <streambuf>
#include <string>

namespace zel {

class OutputBuffer : public std::streambuf {
 public:
  // `on_failure` runs once, on the thread whose write failed, with the cause of a failure of the output itself (its
  // reader closed it); not when a write is given up because the program is asked to end.
  explicit OutputBuffer(std::function<void(const std::string& cause)> on_failure);

 protected:
  int_type overflow(int_type character) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  // Writes what is pending; false once the output is lost.
  bool WriteOut(std::unique_lock<std::mutex>& lock);

  std::function<void(const std::string& cause)> on_failure_;
  std::mutex mutex_;
  std::string pending_;
  bool lost_ = false;
};

}  // namespace zel
