/*
 * Writes standard output in pieces of at most PIPE_BUF bytes. It polls the output together with
 * the end-request descriptor, so a reader that takes nothing holds the write only until an end
 * request arrives. With SIGPIPE ignored, a closed reader shows up as a failed write.
 */
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/app/end_requests_linux.h"
#include "platform/app/standard_output.h"
#include "platform/error/system_error.h"
#include "platform/text/wide_text.h"

namespace zel {

void KeepRunningWhenOutputCloses() { signal(SIGPIPE, SIG_IGN); }

OutputWrite WriteStandardOutput(std::string_view text) {
  while (!text.empty()) {
    // Until an EndRequestWatch exists, TakenEndRequests is -1, which poll skips, so only the
    // output can end the wait.
    std::array<pollfd, 2> descriptors{pollfd{STDOUT_FILENO, POLLOUT, 0}, pollfd{TakenEndRequests(), POLLIN, 0}};
    if (poll(descriptors.data(), descriptors.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return {OutputWrite::Outcome::kFailed, WideToUtf8(SystemErrorText(errno))};
    }
    // Ready, closed or broken: the write itself says which.
    if (descriptors[0].revents == 0) {
      // The output is not ready and an end request came: the text may be left partly written.
      if (descriptors[1].revents != 0) return {OutputWrite::Outcome::kGivenUp, {}};
      continue;
    }
    // A pipe that reports room takes this much without blocking.
    const ssize_t written = write(STDOUT_FILENO, text.data(), std::min<size_t>(text.size(), PIPE_BUF));
    if (written < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return {OutputWrite::Outcome::kFailed, WideToUtf8(SystemErrorText(errno))};
    }
    // For example, 10000 bytes with a PIPE_BUF of 4096 go out as 4096, 4096 and 1808.
    text.remove_prefix(static_cast<size_t>(written));
  }
  return {};
}

}  // namespace zel
