// The release that the crash test replaces, shared by the test and its child program.
#pragma once

#include "tests/updater/upgrade/release_fixture.h"

namespace zel {

// The running client's executable goes the copy-and-delete way; "plugins/new.dll" has no predecessor.
inline std::vector<ReleaseFile> CrashTestRelease() {
  return SampleRelease({"ZelClient.exe", "a.dll", "bin/b.dll", "bin/sub/c.dat", "config/中文 名.xml"},
                       {"plugins/new.dll"});
}

inline constexpr wchar_t kCrashTestProcess[] = L"ZelClient.exe";

}  // namespace zel
