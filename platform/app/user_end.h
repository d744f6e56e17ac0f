// Waiting for the user to end an interactive program that has nothing else to do on its main thread. The main
// thread only, once.
#pragma once

namespace zel {

// Blocks until the user ends the program: its standard input ends, when that is a terminal or a pipe (Ctrl-D, or
// the writer closing it), or an interrupt (Ctrl-C) or termination request arrives. Input that is no terminal or
// pipe, such as /dev/null for a program started in the background, never ends the wait. The two requests are
// taken for this wait: arriving later, they end the program as they would have.
void WaitForUserEnd();

}  // namespace zel
