// CPU time per displayed frame and peak resident memory while the GIF player plays a generated 400 × 100 animation,
// against giflib decoding the same frames one at a time, as the player does: records read in order, each frame's
// rows with DGifGetLine, its colours looked up into a composition, the file opened again when a loop ends.
// Usage: gif_player_bench [frames]   (default 500; the memory table plays files of 100, 2000 and 5000 frames)
#include <cairo.h>
#include <gif_lib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "background/player/gif_player.h"
#include "platform/app/program_folder.h"
#include "tests/support/gif_writer.h"
#include "tests/support/recording_gif_host.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 100;
constexpr uint16_t kDelayCentiseconds = 4;
// 30 s of the animation's timer ticks.
constexpr unsigned kFramesShown = 750;
constexpr int kRuns = 5;

double CpuUs(std::clock_t since) { return 1e6 * static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC; }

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
  std::clock_t start = std::clock();
  if (player.LoadGif(path) != GifResult::kOk) {
    std::fprintf(stderr, "LoadGif failed\n");
    return measure;
  }
  measure.open_us = CpuUs(start);
  start = std::clock();
  player.Render();
  measure.draw_us += CpuUs(start);
  for (measure.frames_shown = 1; measure.frames_shown < frames_shown && host.timer_running; ++measure.frames_shown) {
    start = std::clock();
    player.AdvanceAnimation();
    measure.compose_us += CpuUs(start);
    start = std::clock();
    player.Render();
    measure.draw_us += CpuUs(start);
  }
  measure.peak_resident = StatusBytes("VmHWM");
  return measure;
}

// giflib alone, frame after frame as the player reads them, into a composition of the logical screen.
class GiflibFrames {
 public:
  explicit GiflibFrames(const std::string& path) : path_(path) {}
  ~GiflibFrames() { Close(); }

  bool Open() {
    Close();
    int error = 0;
    gif_ = DGifOpenFileName(path_.c_str(), &error);
    if (!gif_) return false;
    composition_.assign(static_cast<size_t>(gif_->SWidth) * static_cast<size_t>(gif_->SHeight), 0);
    return true;
  }

  // Composes the next frame, starting the file again after its last one.
  bool NextFrame() {
    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
      GifRecordType type = UNDEFINED_RECORD_TYPE;
      if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return false;
      if (type == IMAGE_DESC_RECORD_TYPE) break;
      if (type == TERMINATE_RECORD_TYPE) {
        if (!Reopen()) return false;
        continue;
      }
      if (type != EXTENSION_RECORD_TYPE) return false;
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return false;
      GraphicsControlBlock control;
      if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        transparent = control.TransparentColor;
      }
      while (block) {
        if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return false;
      }
    }
    if (DGifGetImageDesc(gif_) == GIF_ERROR) return false;
    GifFreeSavedImages(gif_);
    gif_->ImageCount = 0;
    const GifImageDesc& image = gif_->Image;
    const ColorMapObject* colors = image.ColorMap ? image.ColorMap : gif_->SColorMap;
    uint32_t palette[256] = {};
    for (int i = 0; colors && i < std::min(colors->ColorCount, 256); ++i) {
      const GifColorType& c = colors->Colors[i];
      palette[i] = 0xFF000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
    }
    line_.resize(static_cast<size_t>(image.Width));
    const int visible_width = std::clamp(gif_->SWidth - image.Left, 0, image.Width);
    for (int y = 0; y < image.Height; ++y) {
      if (DGifGetLine(gif_, line_.data(), image.Width) == GIF_ERROR) return false;
      if (image.Top + y >= gif_->SHeight) continue;
      uint32_t* row = composition_.data() + static_cast<size_t>(image.Top + y) * gif_->SWidth + image.Left;
      const GifPixelType* indexes = line_.data();
      if (transparent == NO_TRANSPARENT_COLOR) {
        for (int x = 0; x < visible_width; ++x) row[x] = palette[indexes[x]];
      } else {
        for (int x = 0; x < visible_width; ++x) {
          if (indexes[x] != transparent) row[x] = palette[indexes[x]];
        }
      }
    }
    return true;
  }

 private:
  bool Reopen() {
    Close();
    int error = 0;
    gif_ = DGifOpenFileName(path_.c_str(), &error);
    return gif_ != nullptr;
  }
  void Close() {
    int error = 0;
    if (gif_) DGifCloseFile(gif_, &error);
    gif_ = nullptr;
  }

  std::string path_;
  GifFileType* gif_ = nullptr;
  std::vector<uint32_t> composition_;
  std::vector<GifPixelType> line_;
};

Measure PlayWithGiflib(const std::string& path, unsigned frames_shown) {
  Measure measure;
  ResetPeakResident();
  GiflibFrames frames(path);
  std::clock_t start = std::clock();
  if (!frames.Open()) {
    std::fprintf(stderr, "DGifOpenFileName failed\n");
    return measure;
  }
  measure.open_us = CpuUs(start);
  start = std::clock();
  for (; measure.frames_shown < frames_shown; ++measure.frames_shown) {
    if (!frames.NextFrame()) {
      std::fprintf(stderr, "giflib failed at frame %u\n", measure.frames_shown);
      break;
    }
  }
  measure.compose_us = CpuUs(start);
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

int Run(int frames) {
  TempFolder folder;
  WriteCloseImage(folder);
  std::printf("GIF player: %d x %d, %d ms a frame, %u frames shown (%u ms of timer ticks)\n\n", kWidth, kHeight,
              kDelayCentiseconds * 10, kFramesShown, kFramesShown * kDelayCentiseconds * 10);

  if (!WriteAnimation(folder, "main.gif", frames)) return 1;
  const std::string main_path = (folder.path() / "main.gif").string();
  std::printf("%d frames, file %.1f MiB\n", frames, Mib(std::filesystem::file_size(main_path)));
  // Each in turn, several times: the fastest run of each is the one least disturbed by the rest of the machine.
  Measure giflib;
  Measure player;
  for (int run = 0; run < kRuns; ++run) {
    const Measure g = PlayWithGiflib(main_path, kFramesShown);
    const Measure p = PlayWithPlayer(folder.Path("main.gif"), kFramesShown);
    if (run == 0 || g.PerFrameUs() < giflib.PerFrameUs()) giflib = g;
    if (run == 0 || p.PerFrameUs() < player.PerFrameUs()) player = p;
  }
  std::printf("%-22s %6s %9s %12s %9s %15s\n", "", "shown", "open us", "compose us", "draw us", "total us/frame");
  for (const auto& [name, m] : {std::pair{"player", player}, std::pair{"giflib frame by frame", giflib}}) {
    std::printf("%-22s %6u %9.0f %12.1f %9.1f %15.1f\n", name, m.frames_shown, m.open_us, m.compose_us / m.frames_shown,
                m.draw_us / m.frames_shown, m.PerFrameUs());
  }
  std::printf("player / giflib per displayed frame, drawing included: %.2f (target 1.20 at most)\n",
              player.PerFrameUs() / giflib.PerFrameUs());
  std::printf(
      "(CPU time, the fastest of %d runs each; per frame = the whole run, opening included, over the frames shown.\n"
      " Compose: decoding the frame and putting it on the composition. Draw: the player stretches the composition\n"
      " into a %d x %d image surface with its close button; the baseline draws nothing. Left out: the display\n"
      " itself (no X server: the window's surface is an image) and the timers (ticks come at once).)\n\n",
      kRuns, kWidth + 16, kHeight + 59);

  std::printf("peak resident memory of the process while playing one loop and the start of the next\n");
  std::printf("%8s %10s %14s %14s\n", "frames", "file", "player", "giflib");
  for (int count : {100, 2000, 5000}) {
    if (!WriteAnimation(folder, "count.gif", count)) return 1;
    const std::string path = (folder.path() / "count.gif").string();
    const Measure p = PlayWithPlayer(folder.Path("count.gif"), static_cast<unsigned>(count) + 10);
    const Measure g = PlayWithGiflib(path, static_cast<unsigned>(count) + 10);
    std::printf("%8d %6.1f MiB %10.2f MiB %10.2f MiB\n", count, Mib(std::filesystem::file_size(path)),
                Mib(p.peak_resident), Mib(g.peak_resident));
  }
  std::printf("(VmHWM, reset before each run: the program, its libraries and everything the run adds.)\n");
  OverrideProgramFolder(L"");
  return 0;
}

}  // namespace
}  // namespace zel

int main(int argc, char** argv) { return zel::Run(argc > 1 ? std::max(1, std::atoi(argv[1])) : 500); }
