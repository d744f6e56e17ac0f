// Waiting for the user to end an interactive program that has nothing else to do on its main thread, and hearing
// of the user's request to end a program that is busy. The main thread only, but for RequestEnd.
#pragma once

#include <functional>
#include <memory>

namespace zel {

// Blocks until the user ends the program: its standard input ends, when that is a terminal or a pipe (Ctrl-D, or
// the writer closing it), or an interrupt (Ctrl-C), a hang-up (its terminal closed) or a termination request
// arrives. Input that is no terminal or pipe, such as /dev/null for a program started in the background, never ends
// the wait; a hang-up that the program was started to ignore (nohup) stays ignored. The requests are taken for this
// wait: arriving later, they end the program as they would have. Once an EndRequestWatch has taken
// them, a request that came before the wait ends it at once.
void WaitForUserEnd();

// Any thread: asks the program to end as an interrupt does, for a cause that the program found itself. Nobody
// hears of it unless an EndRequestWatch took the requests or WaitForUserEnd waits.
void RequestEnd();

// From its first construction to the end of the process, an interrupt, a hang-up or a termination request no longer
// ends the program at once but asks it to end in order: the program finishes what must not be left half done.
class EndRequestWatch {
 public:
  // Runs `on_end` once, on a thread of the watch's own, at the first request (at once when one came before). Throws
  // std::system_error when that thread cannot start; the requests are taken all the same.
  explicit EndRequestWatch(std::function<void()> on_end);
  // Requests that come later are kept for WaitForUserEnd and tell nobody.
  ~EndRequestWatch();
  EndRequestWatch(const EndRequestWatch&) = delete;
  EndRequestWatch& operator=(const EndRequestWatch&) = delete;

 private:
  struct Watcher;
  std::unique_ptr<Watcher> watcher_;
};

}  // namespace zel
