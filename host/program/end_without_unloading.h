// ZelHost's end while the plug-in's code may still run on another thread (a callback that did not return, a window
// thread that did not end): the process ends without unloading the plug-in. The host's thread.
#pragma once

namespace zel {

// Says `why` on standard error, waits until the stores have written what they were given and the output is out, and
// ends the process with `exit_code`.
[[noreturn]] void EndWithoutUnloading(const char* why, int exit_code);

}  // namespace zel
