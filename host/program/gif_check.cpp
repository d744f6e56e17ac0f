#include "host/program/gif_check.h"

#include <gif_lib.h>

#include <cstdint>
#include <vector>

namespace zel {

namespace {

std::string ReasonOf(int giflib_error) {
  switch (giflib_error) {
    case D_GIF_ERR_OPEN_FAILED:
    case D_GIF_ERR_NOT_READABLE:
      return "unreadable";
    case D_GIF_ERR_NOT_GIF_FILE:
      return "not a GIF";
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_EOF_TOO_SOON:
      return "truncated";
    case D_GIF_ERR_NOT_ENOUGH_MEM:
      return "too large";
    default:
      return "damaged";
  }
}

// The banner plug-in plays no GIF whose logical screen or a frame has more pixels than this.
constexpr uint64_t kPlayerMaxPixels = uint64_t{1} << 25;

bool TooLarge(int width, int height) {
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kPlayerMaxPixels;
}

// Decodes every frame of an opened file, up to its trailer.
std::string CheckFrames(GifFileType* gif) {
  if (TooLarge(gif->SWidth, gif->SHeight)) return "too large";
  std::vector<GifPixelType> line;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return ReasonOf(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) return "";
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return ReasonOf(gif->Error);
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return ReasonOf(gif->Error);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) == GIF_ERROR) return ReasonOf(gif->Error);
    // giflib keeps every image description it reads; a long animation need not pile them up here.
    GifFreeSavedImages(gif);
    gif->ImageCount = 0;
    const GifImageDesc& image = gif->Image;
    if (TooLarge(image.Width, image.Height)) return "too large";
    if (!image.ColorMap && !gif->SColorMap) return "damaged";
    if (image.Width == 0 || image.Height == 0) {
      // No pixels to decode: the image data is skipped as it stands.
      int code_size = 0;
      GifByteType* block = nullptr;
      if (DGifGetCode(gif, &code_size, &block) == GIF_ERROR) return ReasonOf(gif->Error);
      while (block) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return ReasonOf(gif->Error);
      }
      continue;
    }
    line.resize(static_cast<size_t>(image.Width));
    for (int row = 0; row < image.Height; ++row) {
      if (DGifGetLine(gif, line.data(), image.Width) == GIF_ERROR) return ReasonOf(gif->Error);
    }
  }
}

}  // namespace

std::string WhyGifWouldNotPlay(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::exists(path, error)) return "missing";
  if (std::filesystem::is_directory(path, error)) return "unreadable";
  int open_error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &open_error);
  if (!gif) return ReasonOf(open_error);
  std::string reason = CheckFrames(gif);
  int close_error = 0;
  DGifCloseFile(gif, &close_error);
  return reason;
}

}  // namespace zel
