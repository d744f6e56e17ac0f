/*
 * Runs the host program on an Xvfb of its own and watches each top-level window's DAMAGE reports.
 * Once the banner window has been drawn the requested number of times, it reads the CPU time of
 * host and server. PrepareHostFolder lays out the folder the host is launched from. HostProgram
 * spawns the host with the server's display, a pipe as its stdin and a file as its stdout. On
 * destruction it closes the pipe and waits up to 10 s before killing the host.
 */
#include "bench/background/window_play.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <unordered_map>
#include <vector>

#include "tests/support/xvfb_server.h"

extern char** environ;

namespace zel {

namespace {

using namespace std::chrono_literals;

constexpr char kBannerClass[] = "ZelGifWnd";
// Longer than any timer tick: the last frame's work is done, the next one not begun.
constexpr auto kSettle = 15ms;

// CPU time of a whole process, every thread it ever had included; -1 when it cannot be read.
int64_t ProcessCpuNs(pid_t pid) {
  clockid_t clock;
  timespec time{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &time) != 0) return -1;
  return int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

bool IsBanner(Display* display, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(display, window, &hint)) return false;
  // XGetClassHint allocates both strings; they are freed after the comparison either way.
  const bool banner = hint.res_class && std::strcmp(hint.res_class, kBannerClass) == 0;
  XFree(hint.res_name);
  XFree(hint.res_class);
  return banner;
}

// ZelHost with the display, a pipe as its standard input (closing it ends the program) and its output in a file.
class HostProgram {
 public:
  HostProgram(const std::filesystem::path& folder, const std::string& display, const std::string& gif) {
    int input[2];
    // On failure pid_ and input_ stay -1, so the destructor does nothing and PlayInWindow reports
    // that the host did not start.
    if (pipe2(input, O_CLOEXEC) != 0) return;
    const std::string program = (folder / "ZelHost").string();
    const std::string output = (folder / "ZelHost.out").string();
    std::vector<std::string> environment{"DISPLAY=" + display};
    for (char** entry = environ; *entry; ++entry) {
      // Any inherited DISPLAY is dropped so the child sees only the server's.
      if (std::strncmp(*entry, "DISPLAY=", 8) != 0) environment.emplace_back(*entry);
    }
    std::vector<char*> env;
    // These pointers point into environment's strings, which must outlive posix_spawn.
    for (std::string& entry : environment) env.push_back(entry.data());
    env.push_back(nullptr);
    std::vector<std::string> arguments{program, "--banner", gif, ZEL_BANNER_PLUGIN};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends are close-on-exec; only the dup2 copy survives exec, so the child never holds
    // the write end and sees end of input when it is closed.
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), env.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    input_ = input[1];
    output_path_ = output;
  }

  ~HostProgram() {
    // Closing the write end gives the child end of input.
    if (input_ >= 0) close(input_);
    if (pid_ <= 0) return;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(20ms);
    }
  }

  pid_t pid() const { return pid_; }
  // A child that has exited is reaped here, after which the destructor's waitpid no longer returns
  // 0.
  bool Running() const { return pid_ > 0 && kill(pid_, 0) == 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  std::string Output() const {
    std::ifstream file(output_path_);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  std::string output_path_;
};

}  // namespace

void PrepareHostFolder(const std::filesystem::path& host_folder) {
  std::filesystem::create_directories(host_folder / "res/common");
  std::filesystem::copy_file(ZEL_HOST_PROGRAM, host_folder / "ZelHost",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(host_folder / "ZelHost", std::filesystem::perms::owner_all);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_surface_write_to_png(image, (host_folder / "res/common/circle_close.png").c_str());
  cairo_surface_destroy(image);
}

WindowPlay PlayInWindow(const std::filesystem::path& host_folder, const std::string& gif, unsigned frames) {
  WindowPlay play;
  XvfbServer server;
  if (!server.ok()) return {.error = "Xvfb did not start"};
  Display* display = XOpenDisplay(server.display_name().c_str());
  if (!display) return {.error = "cannot connect to Xvfb"};
  int damage_event = 0;
  int damage_error = 0;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
    XCloseDisplay(display);
    return {.error = "Xvfb has no DAMAGE extension"};
  }
  const Window root = DefaultRootWindow(display);
  // CreateNotify for each top-level window lets damage be created before it draws; XSync makes the
  // selection take effect before the host starts.
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const int64_t server_start = ProcessCpuNs(server.pid());
  HostProgram host(host_folder, server.display_name(), gif);
  // Generous: a machine under load delays the ticks.
  const auto deadline = std::chrono::steady_clock::now() + frames * 160ms + 30s;
  std::unordered_map<Window, unsigned> shown;
  bool done = false;
  while (!done && host.pid() > 0) {
    while (!done && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
        XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
      } else if (event.type == damage_event + XDamageNotify) {
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        // One report for each rectangle a drawing request touched; the last has `more` false.
        if (!damage.more && ++shown[damage.drawable] >= frames && IsBanner(display, damage.drawable)) {
          // The banner check runs only once a window's count reaches frames; the pause lets that
          // frame's work finish before the clocks are read.
          std::this_thread::sleep_for(kSettle);
          const int64_t host_ns = ProcessCpuNs(host.pid());
          // Only the server's time since just before the host started; the host's is its whole
          // life.
          const int64_t server_ns = ProcessCpuNs(server.pid()) - server_start;
          play.frames_shown = shown[damage.drawable];
          play.host_us = static_cast<double>(host_ns) / 1000;
          play.server_us = static_cast<double>(server_ns) / 1000;
          done = true;
        }
      }
    }
    if (done) break;
    if (std::chrono::steady_clock::now() > deadline) {
      play.error = "the banner showed too few frames in time";
      break;
    }
    if (!host.Running()) {
      play.error = "ZelHost ended";
      break;
    }
    // Waits at most 100 ms, so the deadline and the host's liveness are checked at least that
    // often.
    pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
    poll(&descriptor, 1, 100);
  }
  if (host.pid() <= 0) play.error = "ZelHost did not start";
  // The host's stdout file is appended to help explain the failure.
  if (!play.error.empty()) play.error += ": " + host.Output();
  XCloseDisplay(display);
  return play;
}

}  // namespace zel
