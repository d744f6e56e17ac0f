/*
 * Decodes a GIF with giflib one frame per call and paints each frame into a screen-sized buffer of
 * opaque 0xAARRGGBB pixels that persists from frame to frame. Open must come first: it opens the
 * file and sizes the buffer to the logical screen. NextFrame then reads records up to the next
 * image descriptor, and opens the file again at the trailer so playing loops. Reopen closes any
 * open handle before opening the file again.
 */
#include "bench/background/giflib_frames.h"

#include <algorithm>

namespace zel {

bool GiflibFrames::Open() {
  if (!Reopen()) return false;
  // Zeroed once here and never cleared, so pixels that a later frame leaves transparent or does
  // not cover keep what earlier frames painted.
  composition_.assign(static_cast<size_t>(gif_->SWidth) * static_cast<size_t>(gif_->SHeight), 0);
  return true;
}

bool GiflibFrames::NextFrame() {
  // Set from the last graphics control extension read before this frame's descriptor; reset each
  // call so it never carries over.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    if (type == TERMINATE_RECORD_TYPE) {
      // At the trailer the file is opened again from its start, so the call after the last frame
      // yields the first one.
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
    // The remaining sub-blocks are drained until block is null; otherwise the next record-type
    // read would land inside extension data.
    while (block) {
      if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR) return false;
    }
  }
  if (DGifGetImageDesc(gif_) == GIF_ERROR) return false;
  // Freeing the images saved by DGifGetImageDesc keeps memory from growing with every frame of a
  // looping play.
  GifFreeSavedImages(gif_);
  gif_->ImageCount = 0;
  const GifImageDesc& image = gif_->Image;
  const ColorMapObject* colors = image.ColorMap ? image.ColorMap : gif_->SColorMap;
  // Entries past ColorCount, or all of them without a colour map, stay zero.
  uint32_t palette[256] = {};
  for (int i = 0; colors && i < std::min(colors->ColorCount, 256); ++i) {
    const GifColorType& c = colors->Colors[i];
    palette[i] = 0xFF000000u | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
  }
  line_.resize(static_cast<size_t>(image.Width));
  // Columns that fit on the screen, e.g. SWidth 100, Left 80, Width 40 gives 20.
  const int visible_width = std::clamp(gif_->SWidth - image.Left, 0, image.Width);
  for (int y = 0; y < image.Height; ++y) {
    // Every row is read, even off-screen ones, so the decoder stays at the next row.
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

bool GiflibFrames::Reopen() {
  Close();
  int error = 0;
  gif_ = DGifOpenFileName(path_.c_str(), &error);
  return gif_ != nullptr;
}

void GiflibFrames::Close() {
  int error = 0;
  if (gif_) DGifCloseFile(gif_, &error);
  gif_ = nullptr;
}

}  // namespace zel
