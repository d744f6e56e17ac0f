#include "host/program/thread_start_failure.h"

#include <iostream>
#include <string>

namespace zel {

void ReportThreadNotStarted(std::string_view what, const std::system_error& error) {
  // One write, so that what other threads report does not break into it.
  std::cerr << std::string(what) + " could not start: " + error.code().message() + "\n" << std::flush;
}

}  // namespace zel
