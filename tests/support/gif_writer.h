// Writes small GIF files with giflib's encoder, for tests and benchmarks. One thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "background/player/gif_decoder.h"

namespace zel {

struct GifWriterFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // colour indexes, row after row
  // Graphic control extension; none when delay_centiseconds is empty.
  std::optional<uint16_t> delay_centiseconds;
  uint8_t disposal = 0;
  int transparent_index = -1;
  std::vector<GifColor> local_colors;  // empty: the global colour table
  bool interlaced = false;
};

class GifWriter {
 public:
  // An empty `global_colors` writes no global colour table; tables are padded to a power of two.
  GifWriter(int width, int height, std::vector<GifColor> global_colors, uint8_t background_index = 0,
            uint8_t pixel_aspect = 0);
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // An application extension with one data sub-block.
  void AddApplication(const std::string& identifier, const std::vector<uint8_t>& data);
  // The usual looping block: "NETSCAPE2.0" with sub-block 1 and the count.
  void AddLoopCount(uint16_t count, const std::string& identifier = "NETSCAPE2.0");
  void AddFrame(const GifWriterFrame& frame);
  // A frame whose image data (code size byte, sub-blocks, terminator) is given as is, for files the encoder
  // would never write; a graphic control extension when `delay_centiseconds` is set.
  void AddRawFrame(int left, int top, int width, int height, const std::string& image_data,
                   std::optional<uint16_t> delay_centiseconds = std::nullopt, uint8_t disposal = 0);
  // The file's bytes, with its trailer.
  std::string Finish();

 private:
  void AddControl(uint16_t delay_centiseconds, uint8_t disposal, int transparent_index);

  void* gif_;  // GifFileType
  std::string bytes_;
};

// Image data that ends (clear code, end code) before its first pixel.
inline const std::string kImageDataWithoutPixels("\x02\x01\x2C\x00", 4);

// A frame of one colour index.
GifWriterFrame SolidFrame(int left, int top, int width, int height, uint8_t index);

}  // namespace zel
