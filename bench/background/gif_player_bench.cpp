// CPU time per displayed frame and heap while the GIF player plays a generated 400 × 100 animation for 30 s of
// simulated timer ticks, against giflib's whole-file decode (DGifSlurp) of the same file.
// Usage: gif_player_bench [frames]   (default 500; the memory table always plays 100, 500 and 2000 frames)
#include <cairo.h>
#include <gif_lib.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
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
constexpr unsigned kPlayMs = 30000;

size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

double CpuMs(std::clock_t since) { return 1000.0 * static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC; }

double Mib(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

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

struct Measure {
  unsigned frames_shown = 0;
  double load_cpu_ms = 0;     // opening the file (and, for the player, composing the first frame)
  double compose_cpu_ms = 0;  // bringing the composition to each further frame
  double draw_cpu_ms = 0;     // drawing into the window (player only)
  size_t peak_heap = 0;       // above the heap in use before the run

  double PerFrameUs() const { return 1000.0 * (load_cpu_ms + compose_cpu_ms + draw_cpu_ms) / frames_shown; }
};

Measure PlayWithPlayer(const std::wstring& path) {
  Measure measure;
  const size_t heap_before = HeapInUse();
  RecordingGifHost host;
  CGifPlayer player(&host);
  std::clock_t start = std::clock();
  if (player.LoadGif(path) != GifResult::kOk) {
    std::fprintf(stderr, "LoadGif failed\n");
    return measure;
  }
  measure.load_cpu_ms = CpuMs(start);
  start = std::clock();
  player.Render();
  measure.draw_cpu_ms += CpuMs(start);
  measure.frames_shown = 1;
  measure.peak_heap = HeapInUse() - heap_before;
  // The timer's ticks, without waiting for them; periods below 10 ms run at 10 ms as the system's timers do.
  for (unsigned elapsed = 0; host.timer_running && elapsed < kPlayMs;) {
    elapsed += std::max(host.timer_periods.back(), 10u);
    host.timer_periods.clear();
    start = std::clock();
    player.AdvanceAnimation();
    measure.compose_cpu_ms += CpuMs(start);
    start = std::clock();
    player.Render();
    measure.draw_cpu_ms += CpuMs(start);
    ++measure.frames_shown;
    measure.peak_heap = std::max(measure.peak_heap, HeapInUse() - heap_before);
  }
  return measure;
}

// The same frames shown from giflib's decode of the whole file: palette lookup over the frame's rectangle.
Measure PlayWithSlurp(const std::string& path, unsigned frames_shown) {
  Measure measure;
  const size_t heap_before = HeapInUse();
  const std::clock_t start = std::clock();
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif || DGifSlurp(gif) == GIF_ERROR) {
    std::fprintf(stderr, "DGifSlurp failed\n");
    return measure;
  }
  measure.load_cpu_ms = CpuMs(start);
  std::vector<uint32_t> composition(static_cast<size_t>(gif->SWidth) * gif->SHeight);
  measure.peak_heap = HeapInUse() - heap_before;
  const std::clock_t compose_start = std::clock();
  for (unsigned shown = 0; shown < frames_shown; ++shown) {
    const SavedImage& image = gif->SavedImages[shown % static_cast<unsigned>(gif->ImageCount)];
    const ColorMapObject* colors = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    GraphicsControlBlock control{0, false, 0, NO_TRANSPARENT_COLOR};
    DGifSavedExtensionToGCB(gif, static_cast<int>(shown % static_cast<unsigned>(gif->ImageCount)), &control);
    const GifImageDesc& desc = image.ImageDesc;
    for (int y = 0; y < desc.Height && desc.Top + y < gif->SHeight; ++y) {
      for (int x = 0; x < desc.Width && desc.Left + x < gif->SWidth; ++x) {
        const int index = image.RasterBits[y * desc.Width + x];
        if (index == control.TransparentColor || index >= colors->ColorCount) continue;
        const GifColorType& c = colors->Colors[index];
        composition[static_cast<size_t>((desc.Top + y) * gif->SWidth + desc.Left + x)] =
            0xFF000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
      }
    }
  }
  measure.frames_shown = frames_shown;
  measure.compose_cpu_ms = CpuMs(compose_start);
  DGifCloseFile(gif, &error);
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
  std::printf("GIF player: %d x %d, %d ms a frame, %u ms of timer ticks\n\n", kWidth, kHeight, kDelayCentiseconds * 10,
              kPlayMs);

  const std::wstring main_path = folder.Write("main.gif", MakeAnimation(frames));
  const std::string main_narrow = (folder.path() / "main.gif").string();
  std::printf("%d frames, file %.1f MiB\n", frames, Mib(std::filesystem::file_size(main_narrow)));
  const Measure player = PlayWithPlayer(main_path);
  const Measure slurp = PlayWithSlurp(main_narrow, player.frames_shown);
  std::printf("%-20s %6s %9s %12s %9s %14s %10s\n", "", "shown", "load ms", "compose us", "draw us", "total us/frame",
              "peak heap");
  for (const auto& [name, m] : {std::pair{"player (on demand)", player}, std::pair{"DGifSlurp baseline", slurp}}) {
    std::printf("%-20s %6u %9.1f %12.1f %9.1f %14.1f %6.2f MiB\n", name, m.frames_shown, m.load_cpu_ms,
                1000.0 * m.compose_cpu_ms / m.frames_shown, 1000.0 * m.draw_cpu_ms / m.frames_shown, m.PerFrameUs(),
                Mib(m.peak_heap));
  }
  std::printf(
      "(CPU time; per frame = the whole run, load included, over the frames shown. The player decodes each\n"
      " frame when it is due; the baseline decodes them all at load and only looks colours up afterwards.\n"
      " Only the player draws, stretched into a %d x %d window with its close button.)\n\n",
      kWidth + 16, kHeight + 59);

  std::printf("peak heap while playing, by number of frames in the file\n");
  std::printf("%8s %14s %14s\n", "frames", "player", "DGifSlurp");
  for (int count : {100, 500, 2000}) {
    const std::wstring path = folder.Write("count.gif", MakeAnimation(count));
    const Measure p = PlayWithPlayer(path);
    const Measure s = PlayWithSlurp((folder.path() / "count.gif").string(), p.frames_shown);
    std::printf("%8d %10.2f MiB %10.2f MiB\n", count, Mib(p.peak_heap), Mib(s.peak_heap));
  }
  OverrideProgramFolder(L"");
  return 0;
}

}  // namespace
}  // namespace zel

int main(int argc, char** argv) { return zel::Run(argc > 1 ? std::max(1, std::atoi(argv[1])) : 500); }
