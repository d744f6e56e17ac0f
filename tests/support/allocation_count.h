// What operator new hands out in a test program, for tests that check that a path keeps no copy of a large answer.
// Linking this replaces the program's global operator new and delete (the aligned forms excepted). Any thread.
#pragma once

#include <cstddef>

namespace zel {

// Bytes that operator new has handed to this thread since it started.
size_t BytesAllocatedOnThisThread();
// Bytes that operator new has handed out and delete not yet taken back, on every thread.
size_t LiveAllocatedBytes();

// While it lives, operator new refuses every block larger than `bytes` on every thread, as it does when memory runs
// out: a memory limit that a test sets without limiting the process (which the sanitizers would not survive).
class ScopedLargeBlockRefusal {
 public:
  explicit ScopedLargeBlockRefusal(size_t bytes);
  ~ScopedLargeBlockRefusal();
  ScopedLargeBlockRefusal(const ScopedLargeBlockRefusal&) = delete;
  ScopedLargeBlockRefusal& operator=(const ScopedLargeBlockRefusal&) = delete;
};

}  // namespace zel
