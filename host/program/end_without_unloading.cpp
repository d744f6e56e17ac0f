#include "host/program/end_without_unloading.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "host/datamgr/store_writer.h"

namespace zel {

// Unloading the plug-in would pull its code from under the thread that runs it, and neither may the destructors run
// under that thread: the process ends here.
void EndWithoutUnloading(const char* why, int exit_code) {
  std::cerr << why << ": ending without unloading the plug-in" << std::endl;
  FlushStoreEntries();
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(exit_code);
}

}  // namespace zel
