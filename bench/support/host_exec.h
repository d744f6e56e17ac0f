// Starting the real ZelHost from a benchmark's child process, and the wall clock the benchmarks time it with. The
// exec is for a freshly forked child only; the clock is for any thread.
#pragma once

#include <string>
#include <vector>

namespace zel {

// Replaces this (forked) process with `host`, given `arguments` and then `plugin`, its output dropped; exit code 127
// when it cannot start.
[[noreturn]] void ExecHostQuietly(const std::string& host, std::vector<std::string> arguments,
                                  const std::string& plugin);

// Seconds on the monotonic clock.
double WallSeconds();

}  // namespace zel
