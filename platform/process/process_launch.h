// Starting a program that lives on by itself: its own session, no standard streams of ours, nothing of
// ours inherited, never waited for by the caller. Any thread.
#pragma once

#include <string>
#include <vector>

namespace zel {

// Runs `program` (a path) with `arguments` (argv[1] on) in `working_folder`; false with errno when it could
// not be started.
bool LaunchDetached(const std::wstring& program, const std::vector<std::wstring>& arguments,
                    const std::wstring& working_folder);

}  // namespace zel
