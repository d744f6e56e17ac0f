// Test helper: takes the named lock given as its argument, prints the result on one line and keeps the
// lock until its standard input reaches its end (or the process is killed).
#include <cstdio>

#include "platform/lock/named_lock.h"
#include "platform/text/wide_text.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  zel::NamedLock lock(zel::Utf8ToWide(argv[1]));
  switch (lock.TryAcquire()) {
    case zel::NamedLock::Result::kAcquired:
      std::puts("acquired");
      break;
    case zel::NamedLock::Result::kAlreadyExists:
      std::puts("already exists");
      break;
    case zel::NamedLock::Result::kUnavailable:
      std::puts("unavailable");
      break;
  }
  std::fflush(stdout);
  while (std::getchar() != EOF) {
  }
  return 0;
}
