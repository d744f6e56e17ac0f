// The benchmark's baseline: giflib decoding a GIF's frames one at a time, as the player reads them (records in
// order, each frame's rows with DGifGetLine, its colours looked up into a composition of the logical screen, the
// file opened again when a loop ends). One thread.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

class GiflibFrames {
 public:
  explicit GiflibFrames(const std::string& path) : path_(path) {}
  ~GiflibFrames() { Close(); }
  GiflibFrames(const GiflibFrames&) = delete;
  GiflibFrames& operator=(const GiflibFrames&) = delete;

  bool Open();
  // Composes the next frame, starting the file again after its last one.
  bool NextFrame();

 private:
  bool Reopen();
  void Close();

  std::string path_;
  GifFileType* gif_ = nullptr;
  std::vector<uint32_t> composition_;
  std::vector<GifPixelType> line_;
};

}  // namespace zel
