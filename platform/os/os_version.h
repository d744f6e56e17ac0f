// The running operating system's name and release numbers. Any thread.
#pragma once

#include <string>

namespace zel {

struct OsVersion {
  // The kernel's own name for itself ("Linux").
  std::string system;
  int major = 0;
  int minor = 0;
};

// False when the system cannot be asked or its release does not start with "major.minor".
bool GetOsVersion(OsVersion& version);

}  // namespace zel
