// CPU time per displayed frame of the GIF player against giflib decoding the same frames one at a time, as the player
// does (giflib_frames.h), for a generated 400 × 120 animation of 100 and of 2000 frames: headless (the player in a
// window stand-in whose surface is an image) and in a real X11 window (ZelHost on Xvfb, the X server's CPU time
// counted). Within each pair the two sides run one after the other, and the side that runs first changes from one
// pair to the next; each goal is the median of the pairs' ratios, with their spread. Then the peak resident memory
// while files of 100, 2000 and 5000 frames play.
// Usage: gif_player_bench [--pairs N] [--shown FRAMES] [--headless-only]
#include <cairo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "background/player/gif_player.h"
#include "bench/background/giflib_frames.h"
#include "bench/background/window_play.h"
#include "bench/support/run_figures.h"
#include "platform/app/program_folder.h"
#include "tests/support/gif_writer.h"
#include "tests/support/recording_gif_host.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 120;
constexpr uint16_t kDelayCentiseconds = 4;
constexpr double kGoal = 1.50;
constexpr int kFileFrames[] = {100, 2000};

struct Options {
  int pairs = 5;
  // 30 s of the animation's timer ticks.
  unsigned shown = 750;
  bool headless_only = false;
};

double CpuUs() {
  timespec time{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) * 1e6 + static_cast<double>(time.tv_nsec) / 1e3;
}

double Mib(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM").
size_t StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key + ":", 0) == 0) return std::stoul(line.substr(key.size() + 1)) * 1024;
  }
  return 0;
}

// The peak resident size starts again from the present one.
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A moving gradient, a square that crosses the banner and sparse noise: every frame differs everywhere.
std::string MakeAnimation(int frames) {
  std::vector<GifColor> palette;
  for (int i = 0; i < 256; ++i) {
    palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
  }
  GifWriter writer(kWidth, kHeight, palette);
  writer.AddLoopCount(0);
  uint32_t noise = 12345;
  for (int f = 0; f < frames; ++f) {
    GifWriterFrame frame = SolidFrame(0, 0, kWidth, kHeight, 0);
    frame.delay_centiseconds = kDelayCentiseconds;
    frame.disposal = 1;
    const int square_left = (f * 3) % (kWidth - 40);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        noise = noise * 1103515245u + 12345u;
        uint8_t index = static_cast<uint8_t>((x / 4 + f) % 128);
        if (x >= square_left && x < square_left + 40 && y >= 30 && y < 70) index = 200;
        if ((noise >> 16) % 16 == 0) index = static_cast<uint8_t>(128 + (noise >> 24) % 64);
        frame.pixels[static_cast<size_t>(y * kWidth + x)] = index;
      }
    }
    writer.AddFrame(frame);
  }
  return writer.Finish();
}

// Written by a child process, so that making the file leaves nothing in this process's memory.
bool WriteAnimation(const TempFolder& folder, const std::string& name, int frames) {
  const pid_t child = fork();
  if (child == 0) {
    folder.Write(name, MakeAnimation(frames));
    _exit(0);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Measure {
  unsigned frames_shown = 0;
  double open_us = 0;     // opening the file
  double compose_us = 0;  // bringing the composition to each displayed frame, decoding included
  double draw_us = 0;     // drawing the composition into the window (player only)
  size_t peak_resident = 0;

  double PerFrameUs() const { return (open_us + compose_us + draw_us) / frames_shown; }
};

// The player in a window stand-in whose surface is an image; the timer's ticks come at once.
Measure PlayWithPlayer(const std::wstring& path, unsigned frames_shown) {
  Measure measure;
  ResetPeakResident();
  RecordingGifHost host;
  CGifPlayer player(&host);
  double start = CpuUs();
  if (player.LoadGif(path) != GifResult::kOk) {
    std::fprintf(stderr, "LoadGif failed\n");
    return measure;
  }
  measure.open_us = CpuUs() - start;
  start = CpuUs();
  player.Render();
  measure.draw_us += CpuUs() - start;
  for (measure.frames_shown = 1; measure.frames_shown < frames_shown && host.timer_running; ++measure.frames_shown) {
    start = CpuUs();
    player.AdvanceAnimation();
    measure.compose_us += CpuUs() - start;
    start = CpuUs();
    player.Render();
    measure.draw_us += CpuUs() - start;
  }
  measure.peak_resident = StatusBytes("VmHWM");
  return measure;
}

// `paced`: one frame each animation tick, as the window shows them; else one right after another.
Measure PlayWithGiflib(const std::string& path, unsigned frames_shown, bool paced = false) {
  Measure measure;
  ResetPeakResident();
  GiflibFrames frames(path);
  double start = CpuUs();
  if (!frames.Open()) {
    std::fprintf(stderr, "DGifOpenFileName failed\n");
    return measure;
  }
  measure.open_us = CpuUs() - start;
  auto tick = std::chrono::steady_clock::now();
  for (; measure.frames_shown < frames_shown; ++measure.frames_shown) {
    start = CpuUs();
    const bool decoded = frames.NextFrame();
    measure.compose_us += CpuUs() - start;
    if (!decoded) {
      std::fprintf(stderr, "giflib failed at frame %u\n", measure.frames_shown);
      break;
    }
    if (paced) std::this_thread::sleep_until(tick += std::chrono::milliseconds(kDelayCentiseconds * 10));
  }
  measure.peak_resident = StatusBytes("VmHWM");
  return measure;
}

void WriteCloseImage(const TempFolder& folder) {
  std::filesystem::create_directories(folder.path() / "res/common");
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_surface_write_to_png(image, (folder.path() / "res/common/circle_close.png").c_str());
  cairo_surface_destroy(image);
  OverrideProgramFolder(folder.Path());
}

void PrintHeader() {
  std::printf("%-9s %6s %8s %11s %11s %11s %14s %12s  %s\n", "case", "file", "shown", "player us", "(X server)",
              "giflib us", "ratio median", "spread", "goal");
}

// `goal`: whether the ratios are held to the goal, or only shown.
void PrintGoal(const char* name, int file_frames, unsigned shown, const std::vector<double>& player_us,
               const std::vector<double>& server_us, const std::vector<double>& giflib_us,
               const std::vector<double>& ratios, bool goal = true) {
  const Spread summary = SpreadOf(ratios);
  char server[32] = "";
  if (!server_us.empty()) std::snprintf(server, sizeof server, "(%.1f)", Median(server_us));
  char verdict[32] = "(shown only)";
  if (goal) std::snprintf(verdict, sizeof verdict, "<= %.2f %s", kGoal, summary.median <= kGoal ? "met" : "MISSED");
  std::printf("%-9s %6d %8u %11.1f %11s %11.1f %14.2f %5.2f-%-6.2f  %s\n", name, file_frames, shown, Median(player_us),
              server, Median(giflib_us), summary.median, summary.low, summary.high, verdict);
}

void RunHeadless(const TempFolder& folder, const Options& options) {
  for (int file_frames : kFileFrames) {
    const std::string name = "play" + std::to_string(file_frames) + ".gif";
    const std::string path = (folder.path() / name).string();
    std::vector<double> player_us, giflib_us, ratios;
    for (int pair = 0; pair < options.pairs; ++pair) {
      Measure g;
      Measure p;
      if (pair % 2 == 0) {
        g = PlayWithGiflib(path, options.shown);
        p = PlayWithPlayer(folder.Path(name), options.shown);
      } else {
        p = PlayWithPlayer(folder.Path(name), options.shown);
        g = PlayWithGiflib(path, options.shown);
      }
      if (g.frames_shown != options.shown || p.frames_shown != options.shown) return;
      player_us.push_back(p.PerFrameUs());
      giflib_us.push_back(g.PerFrameUs());
      ratios.push_back(p.PerFrameUs() / g.PerFrameUs());
    }
    PrintGoal("headless", file_frames, options.shown, player_us, {}, giflib_us, ratios);
  }
}

bool RunInWindow(const TempFolder& folder, const Options& options) {
  const std::filesystem::path host_folder = folder.path() / "host";
  PrepareHostFolder(host_folder);
  for (int file_frames : kFileFrames) {
    const std::string name = "play" + std::to_string(file_frames) + ".gif";
    const std::string path = (folder.path() / name).string();
    std::vector<double> host_us, with_server_us, server_us, giflib_us, ratios, with_server_ratios;
    for (int pair = 0; pair < options.pairs; ++pair) {
      // The window shows about as many frames as asked for; giflib decodes as many as it showed, or as asked for
      // when it runs first.
      Measure g;
      if (pair % 2 == 0) g = PlayWithGiflib(path, options.shown, true);
      const WindowPlay p = PlayInWindow(host_folder, path, options.shown);
      if (!p.error.empty()) {
        std::fprintf(stderr, "real window: %s\n", p.error.c_str());
        return false;
      }
      if (pair % 2 == 1) g = PlayWithGiflib(path, p.frames_shown, true);
      const double host = p.host_us / p.frames_shown;
      const double server = p.server_us / p.frames_shown;
      host_us.push_back(host);
      with_server_us.push_back(host + server);
      server_us.push_back(server);
      giflib_us.push_back(g.PerFrameUs());
      ratios.push_back(host / g.PerFrameUs());
      with_server_ratios.push_back((host + server) / g.PerFrameUs());
    }
    PrintGoal("X11", file_frames, options.shown, host_us, {}, giflib_us, ratios);
    PrintGoal("X11+Xvfb", file_frames, options.shown, with_server_us, server_us, giflib_us, with_server_ratios, false);
  }
  return true;
}

void RunMemory(const TempFolder& folder) {
  std::printf("\npeak resident memory of the process while playing one loop and the start of the next (headless)\n");
  std::printf("%8s %10s %14s %14s\n", "frames", "file", "player", "giflib");
  for (int count : {100, 2000, 5000}) {
    if (!WriteAnimation(folder, "count.gif", count)) return;
    const std::string path = (folder.path() / "count.gif").string();
    const Measure p = PlayWithPlayer(folder.Path("count.gif"), static_cast<unsigned>(count) + 10);
    const Measure g = PlayWithGiflib(path, static_cast<unsigned>(count) + 10);
    std::printf("%8d %6.1f MiB %10.2f MiB %10.2f MiB\n", count, Mib(std::filesystem::file_size(path)),
                Mib(p.peak_resident), Mib(g.peak_resident));
  }
  std::printf("(VmHWM, reset before each run: the program, its libraries and everything the run adds.)\n");
}

int Run(const Options& options) {
  TempFolder folder;
  WriteCloseImage(folder);
  for (int file_frames : kFileFrames) {
    if (!WriteAnimation(folder, "play" + std::to_string(file_frames) + ".gif", file_frames)) return 1;
  }
  std::printf("GIF player against giflib: %d x %d, %d ms a frame, %u frames shown from files of %d and %d frames\n",
              kWidth, kHeight, kDelayCentiseconds * 10, options.shown, kFileFrames[0], kFileFrames[1]);
  std::printf("load average at the start: %s\n\n", LoadAverages().c_str());
  PrintHeader();
  RunHeadless(folder, options);
  const bool window_ran = options.headless_only || RunInWindow(folder, options);
  std::printf("load average at the end: %s\n", LoadAverages().c_str());
  std::printf(
      "(CPU time per displayed frame: each run's whole time, opening included, over the frames it showed; %d pairs,\n"
      " giflib first in the first pair, the player first in the next, and so on; spread: lowest-highest ratio.\n"
      " giflib decodes the frames into a composition and\n"
      " draws nothing.\n"
      " headless: the player stretches the composition into a %d x %d image surface with its close button; left\n"
      " out: the display, the window layer and the timers (ticks come at once).\n"
      " X11: ZelHost shows the banner on an Xvfb of its own; player us = ZelHost, every thread (the main thread's\n"
      " loading of the plug-in and its own display connection; the banner's thread: its display connection, window,\n"
      " opening and frames); X11+Xvfb adds the X server (its share in brackets), shown only; both from\n"
      " ZelHost's start until the server's damage reports on the banner window count the frames shown (the window's\n"
      " first paint is one of them). giflib decodes one frame each %d ms as the window shows them: a frame decoded\n"
      " after such a pause costs it about twice one decoded right after another. Left out: the program's start\n"
      " before its first instruction; counted in the X server's time: the benchmark's damage reports.)\n",
      options.pairs, kWidth + 16, kHeight + 59, kDelayCentiseconds * 10);
  RunMemory(folder);
  OverrideProgramFolder(L"");
  return window_ran ? 0 : 1;
}

}  // namespace
}  // namespace zel

int main(int argc, char** argv) {
  zel::Options options;
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--pairs") == 0 && has_value) {
      options.pairs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--shown") == 0 && has_value) {
      options.shown = static_cast<unsigned>(std::max(2, std::atoi(argv[++i])));
    } else if (std::strcmp(argv[i], "--headless-only") == 0) {
      options.headless_only = true;
    } else {
      std::fprintf(stderr, "usage: gif_player_bench [--pairs N] [--shown FRAMES] [--headless-only]\n");
      return 2;
    }
  }
  return zel::Run(options);
}
