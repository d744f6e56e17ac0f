// Feeds each input as a GIF file to the player, the way a window plays it: the decoder opens the file, the player
// composes its first frame, then a bounded number of timer ticks advance the animation, each followed by a draw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "background/player/gif_player.h"
#include "tests/support/recording_gif_host.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

// Enough ticks to pass the end of a short loop and start it again.
constexpr int kTicks = 12;

const TempFolder& Folder() {
  static const TempFolder folder;
  return folder;
}

}  // namespace
}  // namespace zel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring path =
      zel::Folder().Write("input.gif", std::string_view(reinterpret_cast<const char*>(data), size));
  zel::RecordingGifHost host;
  zel::CGifPlayer player(&host);
  if (player.LoadGif(path) != zel::GifResult::kOk) return 0;
  player.Render();
  for (int tick = 0; tick < zel::kTicks && host.timer_running; ++tick) {
    player.AdvanceAnimation();
    player.Render();
  }
  return 0;
}
