// What a process does when the display of its windows goes away (the X server ended, the connection broke): the
// window layer cannot go on, so the process ends, in the way the program chose at its start. Any thread.
#pragma once

#include <functional>
#include <string>

namespace zel {

// The exit code of the default ending, Xlib's own for a lost display.
inline constexpr int kDefaultDisplayLostExitCode = 1;

// Called once in the process, on the first thread whose connection to the display breaks, with the display's name
// as the connection gives it (":5"). It must end the process and never return; when it returns, the process ends
// as the default does. While it runs, that thread's windows are dead: the handler may post to queues and wait for
// other threads, but must not make, change or paint a window on its own thread. Every other thread whose connection
// breaks meanwhile waits for good inside the call that found it broken, and never calls the handler; threads that
// do not touch the display go on.
using DisplayLostHandler = std::function<void(const std::string& display_name)>;

// Installs the process's handler in place of the default (EndForLostDisplay with kDefaultDisplayLostExitCode).
// Meant for a program's start, before its first window; a plug-in leaves the choice to its host.
void SetDisplayLostHandler(DisplayLostHandler handler);

// Writes one line naming the display on standard error ("X display lost: :5") and ends the process at once with
// `exit_code`, without running a destructor under threads that may still use what it would destroy.
[[noreturn]] void EndForLostDisplay(const std::string& display_name, int exit_code);

}  // namespace zel
