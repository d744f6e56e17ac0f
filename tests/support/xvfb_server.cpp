/*
 * Runs a private Xvfb display for GUI tests and drives it through Xlib and XTest. The constructor
 * spawns Xvfb, learns its display number through a pipe and opens display_, which every later call
 * uses; Stop closes all connections and ends the process. Window events reach display_ only after
 * WatchWindowMaps, and windows_mapped_ counts the MapNotify events read by CloseNextCreatedWindow
 * and WindowsMapped.
 */
#include "tests/support/xvfb_server.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/text/wide_text.h"

// The current environment, passed to posix_spawnp so that Xvfb inherits this process's variables.
extern char** environ;

namespace zel {

namespace {

constexpr int kStartLimitMs = 15000;

// Reads the display number that Xvfb writes once it accepts connections.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartLimitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd descriptor{fd, POLLIN, 0};
    if (poll(&descriptor, 1, 100) <= 0) continue;
    char c;
    // End of file means Xvfb closed the pipe before finishing the line, for example because it
    // exited.
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return number;
    number += c;
  }
  return {};
}

}  // namespace

XvfbServer::XvfbServer(Size screen) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  std::string fd_text = std::to_string(pipe_fds[1]);
  std::string geometry = std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24";
  // -displayfd makes Xvfb pick a free display number and write it with a newline to that
  // descriptor, e.g. "1\n", giving ":1"; -nolisten tcp keeps it to local sockets and -noreset
  // stops a reset when the last client leaves.
  const char* argv[] = {"Xvfb",           "-displayfd", fd_text.c_str(), "-screen",  "0",
                        geometry.c_str(), "-nolisten",  "tcp",           "-noreset", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end lets ReadDisplayNumber see end of file if Xvfb dies, instead of
  // waiting out the full 15 s.
  close(pipe_fds[1]);
  if (spawned != 0) {
    pid_ = -1;
    close(pipe_fds[0]);
    return;
  }
  std::string number = ReadDisplayNumber(pipe_fds[0]);
  close(pipe_fds[0]);
  if (number.empty()) return;
  display_name_ = ":" + number;
  // Called before the display is opened, as Xlib requires, so that display_ may be used from
  // several threads.
  XInitThreads();
  display_ = XOpenDisplay(display_name_.c_str());
}

XvfbServer::~XvfbServer() { Stop(); }

void XvfbServer::Stop() {
  for (Display* taker : slot_takers_) XCloseDisplay(taker);
  slot_takers_.clear();
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  if (pid_ <= 0) return;
  // SIGTERM first, polled every 20 ms for up to 10 s, then SIGKILL and a blocking wait, so the
  // child is reaped either way.
  kill(pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
}

bool XvfbServer::Screenshot(const std::string& png_path) const {
  if (!ok()) return false;
  // timeout bounds the pipeline at 60 s; xwd dumps the root window and convert writes it out as a
  // PNG.
  std::string command = "timeout 60 sh -c 'xwd -root -silent -display " + display_name_ +
                        " | convert xwd:- png:" + png_path + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

SurfacePtr XvfbServer::Capture(const std::string& png_path) const {
  if (!Screenshot(png_path)) return nullptr;
  return LoadPng(Utf8ToWide(png_path));
}

SurfacePtr XvfbServer::CaptureWhen(const std::string& png_path,
                                   const std::function<bool(cairo_surface_t*)>& ready) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  SurfacePtr screen;
  // Captures at least once; when ready never holds within about 20 s, the last capture, possibly
  // null, is returned.
  do {
    screen = Capture(png_path);
    if (screen && ready(screen.get())) return screen;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return screen;
}

void XvfbServer::MovePointer(Point screen) {
  // Screen -1 is the current screen; XSync waits until the server has the event.
  XTestFakeMotionEvent(display_, -1, screen.x, screen.y, CurrentTime);
  XSync(display_, False);
}

void XvfbServer::PressButton() {
  XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
  XSync(display_, False);
}

void XvfbServer::ReleaseButton() {
  XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
  XSync(display_, False);
}

void XvfbServer::Click(Point screen) {
  MovePointer(screen);
  PressButton();
  ReleaseButton();
}

void XvfbServer::CloseWindows() {
  const Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
  const Atom close = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  ::Window root = DefaultRootWindow(display_);
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) {
    Atom* taken = nullptr;
    int taken_count = 0;
    // Only windows that list WM_DELETE_WINDOW are sent a close, since others would not act on it.
    if (!XGetWMProtocols(display_, children[i], &taken, &taken_count)) continue;
    const bool closes = std::find(taken, taken + taken_count, close) != taken + taken_count;
    XFree(taken);
    if (!closes) continue;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = children[i];
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(close);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, children[i], False, NoEventMask, &event);
  }
  if (children) XFree(children);
  XSync(display_, False);
}

void XvfbServer::WatchWindowMaps() {
  // Makes CreateNotify and MapNotify of top-level windows reach display_; CloseNextCreatedWindow
  // and WindowsMapped rely on this.
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XSync(display_, False);
}

bool XvfbServer::CloseNextCreatedWindow() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    // With nothing queued, polls the socket for 20 ms rather than blocking in XNextEvent past the
    // deadline.
    if (XPending(display_) == 0) {
      pollfd descriptor{ConnectionNumber(display_), POLLIN, 0};
      poll(&descriptor, 1, 20);
      continue;
    }
    XEvent event;
    XNextEvent(display_, &event);
    // Maps seen while waiting are counted too, so WindowsMapped does not miss them.
    if (event.type == MapNotify) ++windows_mapped_;
    if (event.type != CreateNotify) continue;
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = event.xcreatewindow.window;
    close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, event.xcreatewindow.window, False, NoEventMask, &close);
    XSync(display_, False);
    return true;
  }
  return false;
}

// Holds connections until Xvfb refuses one or 2048 are open, then closes `left` of them; true when
// the server refused, so after a refusal left = 1 frees one slot.
bool XvfbServer::TakeClientSlots(int left) {
  // Xvfb takes at most 2048 clients.
  constexpr int kMostClients = 2048;
  bool refused = false;
  while (static_cast<int>(slot_takers_.size()) < kMostClients) {
    Display* taker = XOpenDisplay(display_name_.c_str());
    if (!taker) {
      refused = true;
      break;
    }
    slot_takers_.push_back(taker);
  }
  for (int i = 0; i < left && !slot_takers_.empty(); ++i) {
    XCloseDisplay(slot_takers_.back());
    slot_takers_.pop_back();
  }
  // The server frees a slot once it has seen the connection close; a round trip of its own lets it get there.
  XSync(display_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return refused;
}

int XvfbServer::WindowsMapped() {
  // XSync first, so events the server has already generated are queued before the queue is
  // drained.
  XSync(display_, False);
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == MapNotify) ++windows_mapped_;
  }
  return windows_mapped_;
}

}  // namespace zel
