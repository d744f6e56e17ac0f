#include "background/player/gif_decoder.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/text/wide_text.h"

namespace zel {

namespace {

int ReadFromFile(GifFileType* gif, GifByteType* bytes, int size) {
  return static_cast<int>(std::fread(bytes, 1, static_cast<size_t>(size), static_cast<std::FILE*>(gif->UserData)));
}

constexpr size_t kReadBuffer = 64 * 1024;

// giflib keeps a record of every image description it reads; dropping it keeps memory flat however many frames
// the file has.
void ForgetSavedImages(GifFileType* gif) {
  GifFreeSavedImages(gif);
  gif->ImageCount = 0;
}

bool TooLarge(int width, int height) {
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxGifPixels;
}

bool ScreenTooLarge(int width, int height) { return width > kMaxGifScreenSide || height > kMaxGifScreenSide; }

const char* ReasonOf(int giflib_error) {
  switch (giflib_error) {
    case D_GIF_ERR_NOT_GIF_FILE:
      return "not a GIF";
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_EOF_TOO_SOON:
      return "truncated";
    default:
      return "damaged";
  }
}

// Reads one extension; `blocks` (when given) receives each data block with its size byte first.
bool ReadExtension(GifFileType* gif, int& code, std::vector<std::vector<uint8_t>>* blocks) {
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return false;
  while (block) {
    if (blocks) blocks->emplace_back(block, block + 1 + block[0]);
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// Reads a file forward from a position in large pieces: walking a long GIF's blocks then costs a few reads, not
// a library call for each block of 255 bytes.
class ForwardReader {
 public:
  ForwardReader(int descriptor, off_t start) : descriptor_(descriptor), offset_(start), buffer_(kPiece) {}

  // Each false past the end of the file or when it cannot be read.
  bool Read(uint8_t* out, size_t count) {
    while (count > 0) {
      if (position_ == size_ && !Fill()) return false;
      const size_t taken = std::min(count, size_ - position_);
      std::copy_n(buffer_.data() + position_, taken, out);
      position_ += taken;
      out += taken;
      count -= taken;
    }
    return true;
  }
  bool Byte(uint8_t& value) { return Read(&value, 1); }
  // What is skipped past the end shows at the next read.
  void Skip(size_t count) {
    const size_t held = size_ - position_;
    if (count <= held) {
      position_ += count;
      return;
    }
    offset_ += static_cast<off_t>(count - held);
    position_ = size_ = 0;
  }

 private:
  static constexpr size_t kPiece = 256 * 1024;

  bool Fill() {
    ssize_t got;
    do {
      got = pread(descriptor_, buffer_.data(), buffer_.size(), offset_);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return false;
    offset_ += got;
    position_ = 0;
    size_ = static_cast<size_t>(got);
    return true;
  }

  int descriptor_;
  off_t offset_;
  std::vector<uint8_t> buffer_;
  size_t position_ = 0;
  size_t size_ = 0;
};

// The data sub-blocks up to their terminator; `blocks` (when given) receives each with its size byte first.
bool WalkSubBlocks(ForwardReader& reader, std::vector<std::vector<uint8_t>>* blocks) {
  for (;;) {
    uint8_t size = 0;
    if (!reader.Byte(size)) return false;
    if (size == 0) return true;
    if (blocks) {
      std::vector<uint8_t>& block = blocks->emplace_back(size_t{1} + size);
      block[0] = size;
      if (!reader.Read(block.data() + 1, size)) return false;
    } else {
      reader.Skip(size);
    }
  }
}

bool IsLoopIdentifier(const std::vector<uint8_t>& block) {
  static constexpr std::string_view kNetscape = "NETSCAPE2.0";
  static constexpr std::string_view kAnimExts = "ANIMEXTS1.0";
  if (block.size() != 1 + kNetscape.size()) return false;
  std::string_view identifier(reinterpret_cast<const char*>(block.data()) + 1, block.size() - 1);
  return identifier == kNetscape || identifier == kAnimExts;
}

}  // namespace

struct GifDecoder::Stream {
  std::vector<char> buffer;  // the file's, declared first so that it outlives the file
  std::FILE* file = nullptr;
  GifFileType* gif = nullptr;

  ~Stream() {
    Close();
    if (file) std::fclose(file);
  }
  void Close() {
    if (!gif) return;
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
    gif = nullptr;
  }
  // `error` receives giflib's error when it fails.
  bool OpenFromStart(int& error) {
    Close();
    error = D_GIF_ERR_READ_FAILED;
    if (std::fseek(file, 0, SEEK_SET) != 0) return false;
    gif = DGifOpen(file, ReadFromFile, &error);
    return gif != nullptr;
  }
};

GifDecoder::GifDecoder(std::unique_ptr<Stream> stream) : stream_(std::move(stream)) {}

GifDecoder::~GifDecoder() = default;

GifResult GifDecoder::Open(const std::wstring& path, std::unique_ptr<GifDecoder>& decoder, std::string* reason) {
  decoder.reset();
  const char* why = nullptr;
  auto fail = [&](GifResult result) {
    if (reason) *reason = why;
    return result;
  };
  // Without O_NONBLOCK, opening a FIFO waits for a writer; nothing is read before fstat says it is a file.
  const int descriptor = open(WideToUtf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    why = errno == ENOENT || errno == ENOTDIR ? "missing" : "unreadable";
    return fail(GifResult::kFileNotReadable);
  }
  auto stream = std::make_unique<Stream>();
  struct stat status {};
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    why = "not a regular file";
    return fail(GifResult::kFileNotReadable);
  }
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(descriptor);
    why = "unreadable";
    return fail(GifResult::kFileNotReadable);
  }
  stream->file = fdopen(descriptor, "rb");
  if (!stream->file) {
    close(descriptor);
    why = "unreadable";
    return fail(GifResult::kFileNotReadable);
  }
  // giflib asks for blocks of 255 bytes: a read for a few frames, not a few reads for each frame.
  stream->buffer.resize(kReadBuffer);
  std::setvbuf(stream->file, stream->buffer.data(), _IOFBF, stream->buffer.size());
  int error = 0;
  if (!stream->OpenFromStart(error)) {
    why = ReasonOf(error);
    return fail(GifResult::kBadImage);
  }
  std::unique_ptr<GifDecoder> opened(new GifDecoder(std::move(stream)));
  GifResult result = opened->Scan(why);
  if (result == GifResult::kOk) result = opened->Restart();
  if (result != GifResult::kOk) {
    if (!why) why = "damaged";
    return fail(result);
  }
  decoder = std::move(opened);
  return GifResult::kOk;
}

GifResult GifDecoder::Scan(const char*& reason) {
  auto fail = [&](GifResult result, const char* why) {
    reason = why;
    return result;
  };
  GifFileType* gif = stream_->gif;
  screen_.width = static_cast<uint16_t>(gif->SWidth);
  screen_.height = static_cast<uint16_t>(gif->SHeight);
  screen_.pixel_aspect = gif->AspectByte;
  screen_.background_index = static_cast<uint8_t>(gif->SBackGroundColor);
  if (gif->SColorMap) {
    screen_.has_global_colors = true;
    const ColorMapObject& map = *gif->SColorMap;
    for (int i = 0; i < std::min(map.ColorCount, 256); ++i) {
      screen_.global_colors.push_back({map.Colors[i].Red, map.Colors[i].Green, map.Colors[i].Blue});
    }
  }
  if (ScreenTooLarge(gif->SWidth, gif->SHeight)) return fail(GifResult::kTooLarge, "too large");

  // The records after the screen, as giflib reads them, with only their sizes looked at: the frames are counted and
  // a file that breaks off is found without decoding or copying a pixel.
  const off_t records = ftello(stream_->file);
  if (records < 0) return fail(GifResult::kBadImage, "unreadable");
  ForwardReader reader(fileno(stream_->file), records);
  unsigned frames = 0;
  bool next_frame_delayed = false;
  // Where a file that ends early breaks off: the frames before the end play, and a frame that it cuts fails where it
  // breaks off, as a frame that does not decode does.
  enum class Cut { kNone, kBetweenFrames, kInFrame } cut = Cut::kNone;
  while (cut == Cut::kNone) {
    uint8_t record = 0;
    if (!reader.Byte(record)) {
      cut = Cut::kBetweenFrames;
    } else if (record == ';') {
      break;
    } else if (record == ',') {
      // Left, top, width and height (little-endian), then the flags.
      uint8_t description[9];
      if (!reader.Read(description, sizeof description)) {
        cut = Cut::kInFrame;
        break;
      }
      if (description[8] & 0x80) reader.Skip(size_t{3} << ((description[8] & 0x07) + 1));
      uint8_t code_size = 0;
      if (!reader.Byte(code_size)) {
        cut = Cut::kInFrame;
        break;
      }
      // giflib refuses an image whose codes start wider than 8 bits.
      if (code_size > 8) return fail(GifResult::kBadImage, "damaged");
      if (TooLarge(description[4] | description[5] << 8, description[6] | description[7] << 8)) {
        return fail(GifResult::kTooLarge, "too large");
      }
      any_frame_delayed_ |= next_frame_delayed;
      next_frame_delayed = false;
      if (WalkSubBlocks(reader, nullptr)) {
        ++frames;
      } else {
        cut = Cut::kInFrame;
      }
    } else if (record == '!') {
      uint8_t code = 0;
      if (!reader.Byte(code)) {
        cut = Cut::kBetweenFrames;
        break;
      }
      // Only what stands before the first image belongs to the whole file.
      const bool loop_wanted = frames == 0 && !screen_.loop_extension && code == APPLICATION_EXT_FUNC_CODE;
      const bool control = code == GRAPHICS_EXT_FUNC_CODE;
      std::vector<std::vector<uint8_t>> blocks;
      if (!WalkSubBlocks(reader, loop_wanted || control ? &blocks : nullptr)) {
        cut = Cut::kBetweenFrames;
        break;
      }
      if (loop_wanted && !blocks.empty() && IsLoopIdentifier(blocks.front())) {
        std::vector<uint8_t> data;
        for (size_t i = 1; i < blocks.size(); ++i) data.insert(data.end(), blocks[i].begin(), blocks[i].end());
        screen_.loop_extension = std::move(data);
      }
      // Size byte 4, flags, the delay (little-endian) and the transparent index; the player ignores other sizes.
      if (control && !blocks.empty() && blocks.front().size() == 5) {
        next_frame_delayed = (blocks.front()[2] | blocks.front()[3]) != 0;
      }
    } else {
      return fail(GifResult::kBadImage, "damaged");
    }
  }
  if (cut != Cut::kNone && frames == 0) return fail(GifResult::kBadImage, "truncated");
  frame_count_ = frames + (cut == Cut::kInFrame ? 1 : 0);
  return GifResult::kOk;
}

GifResult GifDecoder::Restart() {
  next_index_ = 0;
  pixels_pending_ = false;
  int unused = 0;
  broken_ = !stream_->OpenFromStart(unused);
  return broken_ ? GifResult::kBadImage : GifResult::kOk;
}

GifResult GifDecoder::SkipImageData() {
  int code_size = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(stream_->gif, &code_size, &block) == GIF_ERROR) return GifResult::kBadImage;
  while (block) {
    if (DGifGetCodeNext(stream_->gif, &block) == GIF_ERROR) return GifResult::kBadImage;
  }
  return GifResult::kOk;
}

GifResult GifDecoder::ReadToImage(GifFrameInfo& info, int& transparent_index) {
  GifFileType* gif = stream_->gif;
  info = GifFrameInfo();
  transparent_index = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return GifResult::kBadImage;
    if (type == IMAGE_DESC_RECORD_TYPE) break;
    if (type != EXTENSION_RECORD_TYPE) return GifResult::kBadImage;
    std::vector<std::vector<uint8_t>> blocks;
    int code = 0;
    if (!ReadExtension(gif, code, &blocks)) return GifResult::kBadImage;
    GraphicsControlBlock control;
    // A control block of the wrong size is ignored, as if the frame had none.
    if (code == GRAPHICS_EXT_FUNC_CODE && !blocks.empty() &&
        DGifExtensionToGCB(blocks.front()[0], blocks.front().data() + 1, &control) == GIF_OK) {
      info.delay_centiseconds = static_cast<uint16_t>(control.DelayTime);
      info.disposal = static_cast<uint8_t>(control.DisposalMode);
      transparent_index = control.TransparentColor;
    }
  }
  if (DGifGetImageDesc(gif) == GIF_ERROR) return GifResult::kBadImage;
  ForgetSavedImages(gif);
  const GifImageDesc& image = gif->Image;
  if (TooLarge(image.Width, image.Height)) return GifResult::kTooLarge;
  info.left = static_cast<uint16_t>(image.Left);
  info.top = static_cast<uint16_t>(image.Top);
  info.width = static_cast<uint16_t>(image.Width);
  info.height = static_cast<uint16_t>(image.Height);
  return GifResult::kOk;
}

GifResult GifDecoder::SeekFrame(unsigned index, GifFrameInfo& info) {
  if (index >= frame_count_) return GifResult::kBadImage;
  if (broken_ || index < next_index_) {
    if (Restart() != GifResult::kOk) return GifResult::kBadImage;
  }
  GifResult result = GifResult::kOk;
  if (pixels_pending_) result = SkipImageData();
  pixels_pending_ = false;
  while (result == GifResult::kOk && next_index_ < index) {
    GifFrameInfo skipped;
    int unused = NO_TRANSPARENT_COLOR;
    result = ReadToImage(skipped, unused);
    if (result == GifResult::kOk) result = SkipImageData();
    ++next_index_;
  }
  if (result == GifResult::kOk) result = ReadToImage(info, transparent_index_);
  ++next_index_;
  pixels_pending_ = result == GifResult::kOk;
  broken_ = !pixels_pending_;
  return result;
}

GifResult GifDecoder::DecodePixels(uint8_t* pixels, int stride, int columns, int rows) {
  if (!pixels_pending_) return GifResult::kBadImage;
  pixels_pending_ = false;
  GifFileType* gif = stream_->gif;
  const GifImageDesc& image = gif->Image;
  const ColorMapObject* colors = image.ColorMap ? image.ColorMap : gif->SColorMap;
  if (!colors) {
    broken_ = true;
    return GifResult::kBadImage;
  }
  // Indexes past the colour table, like the transparent one, stay transparent black.
  uint32_t palette[256] = {};
  for (int i = 0; i < std::min(colors->ColorCount, 256); ++i) {
    const GifColorType& color = colors->Colors[i];
    palette[i] = 0xFF000000u | uint32_t{color.Red} << 16 | uint32_t{color.Green} << 8 | color.Blue;
  }
  if (transparent_index_ >= 0 && transparent_index_ < 256) palette[transparent_index_] = 0;

  const int width = image.Width;
  const int height = image.Height;
  if (width == 0 || height == 0) {
    broken_ = SkipImageData() != GifResult::kOk;
    return broken_ ? GifResult::kBadImage : GifResult::kOk;
  }
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  const int kept_columns = std::clamp(columns, 0, width);
  const int kept_rows = kept_columns > 0 ? rows : 0;
  auto decode_row = [&](int row) {
    if (DGifGetLine(gif, line.data(), width) == GIF_ERROR) return false;
    if (row >= kept_rows) return true;
    auto* out = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(row) * stride);
    for (int x = 0; x < kept_columns; ++x) out[x] = palette[line[static_cast<size_t>(x)]];
    return true;
  };
  bool ok = true;
  if (image.Interlace) {
    static constexpr int kPassStart[] = {0, 4, 2, 1};
    static constexpr int kPassStep[] = {8, 8, 4, 2};
    for (int pass = 0; ok && pass < 4; ++pass) {
      for (int row = kPassStart[pass]; ok && row < height; row += kPassStep[pass]) ok = decode_row(row);
    }
  } else {
    for (int row = 0; ok && row < height; ++row) ok = decode_row(row);
  }
  broken_ = !ok;
  return ok ? GifResult::kOk : GifResult::kBadImage;
}

}  // namespace zel
