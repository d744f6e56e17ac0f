/*
 * Builds GIF files in memory with giflib's encoder, whose output function appends every byte it
 * writes to bytes_. The constructor writes the header and the logical screen descriptor;
 * extensions and frames then follow in call order, and Finish writes the trailer and returns the
 * bytes. AddFrame encodes frames through giflib. AddRawFrame writes its own descriptor and image
 * data straight into bytes_, so it can produce image data the encoder would never write. Finish
 * must come last, because it sets gif_ to null.
 */
#include "tests/support/gif_writer.h"

#include <gif_lib.h>

#include <stdexcept>

namespace zel {

namespace {

GifFileType* Gif(void* gif) { return static_cast<GifFileType*>(gif); }

// Output function for EGifOpen: UserData is bytes_. Returning the full size tells giflib that
// every byte was taken.
int AppendBytes(GifFileType* gif, const GifByteType* bytes, int size) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
  return size;
}

// Null for no colours; the caller frees the map.
ColorMapObject* MakeColorMap(const std::vector<GifColor>& colors) {
  if (colors.empty()) return nullptr;
  // Tables are padded to a power of two of at least 2, for example 1 colour to 2, 3 to 4 and 5 to
  // 8; the extra entries stay black.
  int count = 2;
  while (count < static_cast<int>(colors.size())) count *= 2;
  std::vector<GifColorType> padded(static_cast<size_t>(count));
  for (size_t i = 0; i < colors.size(); ++i) padded[i] = {colors[i].red, colors[i].green, colors[i].blue};
  return GifMakeMapObject(count, padded.data());
}

// giflib reports failure through a GIF_ERROR status; this turns it into an exception that carries
// `what`.
void Check(int status, const char* what) {
  if (status == GIF_ERROR) throw std::runtime_error(what);
}

}  // namespace

GifWriter::GifWriter(int width, int height, std::vector<GifColor> global_colors, uint8_t background_index,
                     uint8_t pixel_aspect) {
  int error = 0;
  // From here on, every byte the encoder writes lands in bytes_, and AddRawFrame relies on that.
  GifFileType* gif = EGifOpen(&bytes_, AppendBytes, &error);
  if (!gif) throw std::runtime_error("EGifOpen failed");
  gif_ = gif;
  // Requests a GIF89 header, which the graphic control and application extensions need.
  EGifSetGifVersion(gif, true);
  gif->AspectByte = pixel_aspect;
  ColorMapObject* map = MakeColorMap(global_colors);
  // Colour resolution 8; the map is freed right after the call, before the status is checked, so a
  // failure does not leak it.
  int status = EGifPutScreenDesc(gif, width, height, 8, background_index, map);
  GifFreeMapObject(map);
  Check(status, "EGifPutScreenDesc failed");
}

// Finish sets gif_ to null, so a file that was already closed is not closed a second time here.
GifWriter::~GifWriter() {
  if (gif_) {
    int error = 0;
    EGifCloseFile(Gif(gif_), &error);
  }
}

void GifWriter::AddApplication(const std::string& identifier, const std::vector<uint8_t>& data) {
  GifFileType* gif = Gif(gif_);
  Check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE), "extension leader");
  Check(EGifPutExtensionBlock(gif, static_cast<int>(identifier.size()), identifier.data()), "identifier");
  Check(EGifPutExtensionBlock(gif, static_cast<int>(data.size()), data.data()), "data");
  Check(EGifPutExtensionTrailer(gif), "extension trailer");
}

void GifWriter::AddLoopCount(uint16_t count, const std::string& identifier) {
  // The count is written little-endian after sub-block id 1; for example, 300 (0x012C) gives {1,
  // 0x2C, 0x01}.
  AddApplication(identifier, {1, static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>(count >> 8)});
}

void GifWriter::AddControl(uint16_t delay_centiseconds, uint8_t disposal, int transparent_index) {
  // Field order is disposal, user input flag, delay, transparent index; -1 is giflib's value for
  // no transparent colour.
  GraphicsControlBlock control{disposal, false, delay_centiseconds, transparent_index};
  GifByteType bytes[4];
  EGifGCBToExtension(&control, bytes);
  Check(EGifPutExtension(Gif(gif_), GRAPHICS_EXT_FUNC_CODE, 4, bytes), "graphic control extension");
}

void GifWriter::AddRawFrame(int left, int top, int width, int height, const std::string& image_data,
                            std::optional<uint16_t> delay_centiseconds, uint8_t disposal) {
  if (delay_centiseconds) AddControl(*delay_centiseconds, disposal, -1);
  // The encoder has written everything so far: the bytes go straight after it.
  const uint8_t descriptor[] = {0x2C,
                                static_cast<uint8_t>(left),
                                static_cast<uint8_t>(left >> 8),
                                static_cast<uint8_t>(top),
                                static_cast<uint8_t>(top >> 8),
                                static_cast<uint8_t>(width),
                                static_cast<uint8_t>(width >> 8),
                                static_cast<uint8_t>(height),
                                static_cast<uint8_t>(height >> 8),
                                0};
  // The descriptor is the 0x2C separator, then left, top, width and height, each as 16 bits
  // little-endian (a width of 300 gives 0x2C 0x01). The packed byte is 0: no local table, not
  // interlaced. image_data must supply the code size byte, the sub-blocks and the terminator.
  bytes_.append(reinterpret_cast<const char*>(descriptor), sizeof(descriptor));
  bytes_ += image_data;
}

void GifWriter::AddFrame(const GifWriterFrame& frame) {
  GifFileType* gif = Gif(gif_);
  if (frame.delay_centiseconds) AddControl(*frame.delay_centiseconds, frame.disposal, frame.transparent_index);
  ColorMapObject* map = MakeColorMap(frame.local_colors);
  int status = EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced, map);
  GifFreeMapObject(map);
  Check(status, "EGifPutImageDesc failed");
  std::vector<int> rows;
  // EGifPutLine takes rows in file order, so interlaced frames are fed in the four GIF passes. For
  // a height of 5 that is rows 0, 4, 2, 1, 3.
  if (frame.interlaced) {
    static constexpr int kPassStart[] = {0, 4, 2, 1};
    static constexpr int kPassStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
      for (int row = kPassStart[pass]; row < frame.height; row += kPassStep[pass]) rows.push_back(row);
    }
  } else {
    for (int row = 0; row < frame.height; ++row) rows.push_back(row);
  }
  std::vector<GifPixelType> line(static_cast<size_t>(frame.width));
  // pixels is row-major, so row r starts at r * width; it must hold at least width * height
  // indexes.
  for (int row : rows) {
    for (int x = 0; x < frame.width; ++x)
      line[static_cast<size_t>(x)] = frame.pixels[static_cast<size_t>(row * frame.width + x)];
    Check(EGifPutLine(gif, line.data(), frame.width), "EGifPutLine failed");
  }
}

std::string GifWriter::Finish() {
  int error = 0;
  int status = EGifCloseFile(Gif(gif_), &error);
  // Cleared before the status check, so the destructor skips the close even when this one failed.
  gif_ = nullptr;
  Check(status, "EGifCloseFile failed");
  return bytes_;
}

GifWriterFrame SolidFrame(int left, int top, int width, int height, uint8_t index) {
  GifWriterFrame frame;
  frame.left = left;
  frame.top = top;
  frame.width = width;
  frame.height = height;
  // Other fields keep their defaults: no control extension, the global table, not interlaced.
  frame.pixels.assign(static_cast<size_t>(width * height), index);
  return frame;
}

}  // namespace zel
