/*
 * Asks the kernel through uname and parses the release's leading numbers, so "6.8.0-generic" gives
 * 6 and 8; on failure `version` stays untouched.
 */
#include <sys/utsname.h>

#include <cstdio>

#include "platform/os/os_version.h"

namespace zel {

bool GetOsVersion(OsVersion& version) {
  struct utsname names {};
  if (::uname(&names) != 0) return false;
  int major = 0;
  int minor = 0;
  if (std::sscanf(names.release, "%d.%d", &major, &minor) != 2) return false;
  version.system = names.sysname;
  version.major = major;
  version.minor = minor;
  return true;
}

}  // namespace zel
