// Reads a GIF file with giflib a frame at a time: the file's global data at once, each frame's pixels only when
// asked for, so memory does not depend on the number of frames. One thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "background/player/gif_result.h"

namespace zel {

// Logical screens wider or higher than this are refused: each player keeps up to three surfaces of its screen.
inline constexpr int kMaxGifScreenSide = 4096;
// Frames above this many pixels are refused: decoding one would keep the thread too long.
inline constexpr uint64_t kMaxGifPixels = uint64_t{1} << 25;

struct GifColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

// The logical screen descriptor and what stands before the first image.
struct GifScreen {
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t pixel_aspect = 0;
  bool has_global_colors = false;
  uint8_t background_index = 0;
  std::vector<GifColor> global_colors;
  // Data of the first "NETSCAPE2.0" or "ANIMEXTS1.0" application extension before the first image: its
  // sub-blocks, each with its size byte first.
  std::optional<std::vector<uint8_t>> loop_extension;
};

struct GifFrameInfo {
  uint16_t left = 0;
  uint16_t top = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  // From the frame's graphic control extension, when it has one.
  std::optional<uint16_t> delay_centiseconds;
  std::optional<uint8_t> disposal;
};

class GifDecoder {
 public:
  // Opens `path`, a regular file (nothing else is read, so that no FIFO or device can block the caller), and checks
  // the whole file's structure from its block sizes, without decoding pixels. A file that ends before its first frame
  // is whole fails ("truncated"); one that ends later, its trailer missing or a frame cut short, opens with the frames
  // before the end, and a frame cut short counts as one that fails to decode. On failure
  // `reason` (when given) receives why: "missing", "unreadable", "not a regular file", "not a GIF", "too large",
  // "truncated" or "damaged".
  static GifResult Open(const std::wstring& path, std::unique_ptr<GifDecoder>& decoder, std::string* reason = nullptr);
  ~GifDecoder();
  GifDecoder(const GifDecoder&) = delete;
  GifDecoder& operator=(const GifDecoder&) = delete;

  const GifScreen& screen() const { return screen_; }
  unsigned frame_count() const { return frame_count_; }
  // Whether any frame's graphic control extension asks for a delay.
  bool any_frame_delayed() const { return any_frame_delayed_; }

  // Moves to frame `index` (starting the file again when it lies behind) and reads its description.
  GifResult SeekFrame(unsigned index, GifFrameInfo& info);
  // Decodes the frame found by SeekFrame into `pixels` as premultiplied 32-bit ARGB in native byte order; its
  // transparent colour becomes transparent black. Only its first `columns` × `rows` pixels are kept (rows `stride`
  // bytes apart): what lies beyond the logical screen is never shown.
  GifResult DecodePixels(uint8_t* pixels, int stride, int columns, int rows);

 private:
  struct Stream;
  explicit GifDecoder(std::unique_ptr<Stream> stream);
  GifResult Restart();
  // Fills in the screen and the frame count; on failure names why in `reason`.
  GifResult Scan(const char*& reason);
  // Reads records up to the next image description; collects its graphic control extension.
  GifResult ReadToImage(GifFrameInfo& info, int& transparent_index);
  GifResult SkipImageData();

  std::unique_ptr<Stream> stream_;
  GifScreen screen_;
  unsigned frame_count_ = 0;
  bool any_frame_delayed_ = false;
  unsigned next_index_ = 0;  // frame whose description comes next in the stream
  bool pixels_pending_ = false;
  bool broken_ = false;  // an error left the stream somewhere unknown
  int transparent_index_ = -1;
};

}  // namespace zel
