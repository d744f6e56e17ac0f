// A second user for tests in which the system itself must refuse something (root may do anything): user id 65534,
// and a folder it can enter wherever the clone lies. For tests; one thread.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace zel {

inline constexpr uid_t kOtherUserId = 65534;

// Takes kOtherUserId as user and group, without supplementary groups; for a child process after fork(), which
// ends there with _exit(). Whether it could.
bool BecomeOtherUser();

// Why a test cannot run a process as kOtherUserId here (not root, the id cannot be taken, no folder it reaches);
// empty when it can.
std::string WhyNoOtherUser();

// Where to make the folders whose programs and files kOtherUserId uses: the temporary folder when it can reach it,
// else /tmp (a clone under a private home keeps the build's temporary folder from it).
std::filesystem::path FolderOtherUserReaches();

}  // namespace zel
