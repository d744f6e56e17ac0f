/*
 * Tests GifDecoder against files built by GifWriter and written to a temporary folder. Open reads
 * the screen and counts frames up front, refusing what is unreadable with a result and a reason
 * string; SeekFrame then DecodePixels fill an ARGB buffer for one frame. The tests cover decoding
 * in any order, interlacing, transparency, local colours, files cut at every length, size limits,
 * non-regular files and per-frame failures.
 */
#include "background/player/gif_decoder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/text/wide_text.h"
#include "tests/support/gif_writer.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

// Index 1, 2 and 3 are the frames' red, green and blue; the constants below are those colours as
// opaque 0xAARRGGBB pixels.
const std::vector<GifColor> kColors = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// The first `frames` of three frames, red, green and blue, with the trailer.
std::string FirstFrames(unsigned frames) {
  // A 3 x 2 screen with background index 2 and pixel aspect 49, the values the screen test
  // expects.
  GifWriter writer(3, 2, kColors, 2, 49);
  // Loop count 2 is stored as the sub-block {3, 1, 2, 0}: length 3, id 1, then the count as two
  // little-endian bytes.
  writer.AddLoopCount(2);
  for (uint8_t index = 1; index <= frames; ++index) {
    GifWriterFrame frame = SolidFrame(0, 0, 3, 2, index);
    // Frame index 0, 1 and 2 get delays 10, 20 and 30, which the any-order test checks as 10 *
    // (index + 1).
    frame.delay_centiseconds = uint16_t{10} * index;
    writer.AddFrame(frame);
  }
  return writer.Finish();
}

std::string ThreeFrameGif() { return FirstFrames(3); }

struct DecodedFrame {
  GifResult result = GifResult::kOk;
  GifFrameInfo info;
  std::vector<uint32_t> pixels;
};

// Seeks, then decodes into a buffer with a stride of width * 4 bytes; the buffer is prefilled with
// 0x12345678 so any pixel the decoder leaves unwritten shows up as a mismatch.
DecodedFrame Decode(GifDecoder& decoder, unsigned index) {
  DecodedFrame frame;
  frame.result = decoder.SeekFrame(index, frame.info);
  if (frame.result != GifResult::kOk) return frame;
  frame.pixels.assign(size_t{frame.info.width} * frame.info.height, 0x12345678);
  frame.result = decoder.DecodePixels(reinterpret_cast<uint8_t*>(frame.pixels.data()), frame.info.width * 4,
                                      frame.info.width, frame.info.height);
  return frame;
}

TEST(GifDecoderTest, ReadsTheScreenAndCountsFramesOnOpen) {
  TempFolder folder;
  std::unique_ptr<GifDecoder> decoder;
  ASSERT_EQ(GifDecoder::Open(folder.Write("a.gif", ThreeFrameGif()), decoder), GifResult::kOk);
  const GifScreen& screen = decoder->screen();
  EXPECT_EQ(screen.width, 3);
  EXPECT_EQ(screen.height, 2);
  EXPECT_EQ(screen.pixel_aspect, 49);
  EXPECT_TRUE(screen.has_global_colors);
  EXPECT_EQ(screen.background_index, 2);
  ASSERT_EQ(screen.global_colors.size(), 4u);
  EXPECT_EQ(screen.global_colors[1].red, 255);
  ASSERT_TRUE(screen.loop_extension);
  EXPECT_EQ(*screen.loop_extension, (std::vector<uint8_t>{3, 1, 2, 0}));
  EXPECT_EQ(decoder->frame_count(), 3u);
}

TEST(GifDecoderTest, DecodesFramesInAnyOrder) {
  TempFolder folder;
  std::unique_ptr<GifDecoder> decoder;
  ASSERT_EQ(GifDecoder::Open(folder.Write("a.gif", ThreeFrameGif()), decoder), GifResult::kOk);
  const uint32_t expected[] = {kRed, kGreen, kBlue};
  // The order seeks backwards, forwards and to the same frame twice, so no frame may depend on the
  // one decoded before it.
  for (unsigned index : {2u, 0u, 1u, 1u, 2u, 0u}) {
    DecodedFrame frame = Decode(*decoder, index);
    ASSERT_EQ(frame.result, GifResult::kOk) << index;
    EXPECT_EQ(frame.info.delay_centiseconds, 10 * (index + 1));
    EXPECT_EQ(frame.pixels, std::vector<uint32_t>(6, expected[index])) << index;
  }
  GifFrameInfo info;
  // Index 3 equals frame_count, one past the last frame.
  EXPECT_EQ(decoder->SeekFrame(3, info), GifResult::kBadImage);
  // A frame sought but not decoded is skipped on the way to the next one.
  ASSERT_EQ(decoder->SeekFrame(0, info), GifResult::kOk);
  EXPECT_EQ(Decode(*decoder, 2).pixels, std::vector<uint32_t>(6, kBlue));
}

TEST(GifDecoderTest, DecodesInterlacedRowsInPlaceAndTransparencyAndLocalColours) {
  // Ten rows reach all four interlace passes (rows 0 and 8, then 4, then 2 and 6, then the odd
  // rows), so a wrong row mapping moves a row away from its row % 4 or row % 3 pattern.
  GifWriter writer(2, 10, kColors);
  GifWriterFrame frame;
  frame.width = 2;
  frame.height = 10;
  frame.interlaced = true;
  frame.delay_centiseconds = 0;
  // Index 0 is transparent, so it decodes to 0 rather than to the local colour's opaque black.
  frame.transparent_index = 0;
  frame.local_colors = {{0, 0, 0}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  for (int row = 0; row < 10; ++row) {
    frame.pixels.push_back(static_cast<uint8_t>(row % 4));
    frame.pixels.push_back(static_cast<uint8_t>(row % 3));
  }
  writer.AddFrame(frame);
  TempFolder folder;
  std::unique_ptr<GifDecoder> decoder;
  ASSERT_EQ(GifDecoder::Open(folder.Write("i.gif", writer.Finish()), decoder), GifResult::kOk);
  DecodedFrame decoded = Decode(*decoder, 0);
  ASSERT_EQ(decoded.result, GifResult::kOk);
  // The local table replaces the global one: {10, 20, 30} becomes 0xFF0A141E.
  const uint32_t colour[] = {0, 0xFF0A141E, 0xFF28323C, 0xFF46505A};
  for (int row = 0; row < 10; ++row) {
    EXPECT_EQ(decoded.pixels[static_cast<size_t>(row * 2)], colour[row % 4]) << row;
    EXPECT_EQ(decoded.pixels[static_cast<size_t>(row * 2 + 1)], colour[row % 3]) << row;
  }
}

TEST(GifDecoderTest, AFileThatEndsEarlyOpensWithTheFramesBeforeItsEnd) {
  const std::string whole = ThreeFrameGif();
  // Where each frame's records end in the file (the encoder writes the same bytes for the frames before), and its
  // image description starts 8 bytes later, after its control extension.
  std::vector<size_t> frame_end;
  for (unsigned frames = 0; frames <= 3; ++frames) {
    // Minus one because the last byte of each file is the trailer; frame_end[0] is where the
    // header, colours and loop extension end.
    frame_end.push_back(FirstFrames(frames).size() - 1);
    ASSERT_EQ(whole.substr(0, frame_end.back()), FirstFrames(frames).substr(0, frame_end.back()));
  }
  TempFolder folder;
  const uint32_t colours[] = {kRed, kGreen, kBlue};
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(length);
    unsigned whole_frames = 0;
    while (whole_frames < 3 && frame_end[whole_frames + 1] <= length) ++whole_frames;
    // A cut more than 8 bytes past a whole frame has reached the next frame's image description,
    // which Open counts as a frame although it cannot decode.
    const bool in_frame = whole_frames < 3 && length > frame_end[whole_frames] + 8;
    std::unique_ptr<GifDecoder> decoder;
    const GifResult opened = GifDecoder::Open(folder.Write("cut.gif", whole.substr(0, length)), decoder);
    // Without a single whole frame Open fails and leaves the pointer empty.
    if (whole_frames == 0) {
      EXPECT_EQ(opened, GifResult::kBadImage);
      EXPECT_FALSE(decoder);
      continue;
    }
    ASSERT_EQ(opened, GifResult::kOk);
    ASSERT_EQ(decoder->frame_count(), whole_frames + (in_frame ? 1 : 0));
    for (unsigned index = 0; index < whole_frames; ++index) {
      EXPECT_EQ(Decode(*decoder, index).pixels, std::vector<uint32_t>(6, colours[index])) << index;
    }
    if (in_frame) {
      // The cut frame fails while frame 0 still decodes afterwards.
      EXPECT_EQ(Decode(*decoder, whole_frames).result, GifResult::kBadImage);
      EXPECT_EQ(Decode(*decoder, 0).pixels, std::vector<uint32_t>(6, kRed));
    }
  }
}

TEST(GifDecoderTest, RefusesFilesThatAreNoGifOrMalformedAndSaysWhy) {
  // Between them, 4096 x 4096 is accepted and 8192 x 4096, 65535 x 512 and 60000 x 60000 are
  // refused as too large.
  GifWriter oversized_screen(60000, 60000, kColors);
  GifWriter wide_screen(65535, 512, kColors);
  GifWriter screen_of_the_limit(4096, 4096, kColors);
  GifWriter screen_past_the_limit(8192, 4096, kColors);
  GifWriter oversized_frame(4, 4, kColors);
  // A 60000 x 60000 frame on a 4 x 4 screen is refused too, so the limit holds for frames as well
  // as the screen.
  oversized_frame.AddRawFrame(0, 0, 60000, 60000, kImageDataWithoutPixels);
  std::string bad_record = GifWriter(4, 4, kColors).Finish();
  bad_record.back() = '!' + 1;  // no record starts with this byte
  const struct {
    const char* name;
    std::string bytes;
    GifResult expected;
    const char* reason;
  } cases[] = {
      {"empty", "", GifResult::kBadImage, "truncated"},
      {"png", "\x89PNG\r\n\x1a\n0000000000000000", GifResult::kBadImage, "not a GIF"},
      {"bad record", bad_record, GifResult::kBadImage, "damaged"},
      {"cut in the first frame", FirstFrames(1).substr(0, FirstFrames(1).size() - 3), GifResult::kBadImage,
       "truncated"},
      {"no frame and no trailer", FirstFrames(0).substr(0, FirstFrames(0).size() - 1), GifResult::kBadImage,
       "truncated"},
      {"oversized screen", oversized_screen.Finish(), GifResult::kTooLarge, "too large"},
      {"65535 x 512 screen", wide_screen.Finish(), GifResult::kTooLarge, "too large"},
      {"8192 x 4096 screen", screen_past_the_limit.Finish(), GifResult::kTooLarge, "too large"},
      {"4096 x 4096 screen", screen_of_the_limit.Finish(), GifResult::kOk, ""},
      {"oversized frame", oversized_frame.Finish(), GifResult::kTooLarge, "too large"},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GifDecoder> decoder;
    std::string reason;
    EXPECT_EQ(GifDecoder::Open(folder.Write("bad.gif", c.bytes), decoder, &reason), c.expected);
    // A decoder is handed back exactly when the result is kOk.
    EXPECT_EQ(decoder != nullptr, c.expected == GifResult::kOk);
    if (c.expected != GifResult::kOk) {
      EXPECT_EQ(reason, c.reason);
    }
  }
}

TEST(GifDecoderTest, ReadsNothingButRegularFiles) {
  TempFolder folder;
  const std::string fifo = WideToUtf8(folder.Path("fifo.gif"));
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A writer that holds a whole GIF in the pipe: a reader would neither wait to open it nor to read it.
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const std::string gif = ThreeFrameGif();
  // The whole GIF sits in the pipe, so reading it would succeed; failing with kFileNotReadable
  // shows the file type is checked before any read.
  ASSERT_EQ(write(writer, gif.data(), gif.size()), static_cast<ssize_t>(gif.size()));
  const struct {
    const char* name;
    std::wstring path;
    const char* reason;
  } cases[] = {
      {"missing", folder.Path("missing.gif"), "missing"},
      {"below a file", folder.Write("file", "x") + L"/a.gif", "missing"},
      {"folder", folder.Path(), "not a regular file"},
      {"FIFO", folder.Path("fifo.gif"), "not a regular file"},
      {"device", L"/dev/zero", "not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<GifDecoder> decoder;
    std::string reason;
    // Each case fails the same way, and only the reason tells "missing" from "not a regular file";
    // a path below a file also reads as missing.
    EXPECT_EQ(GifDecoder::Open(c.path, decoder, &reason), GifResult::kFileNotReadable);
    EXPECT_FALSE(decoder);
    EXPECT_EQ(reason, c.reason);
  }
  close(writer);
}

TEST(GifDecoderTest, KnowsWhetherAnyFrameHasADelay) {
  const struct {
    const char* name;
    std::vector<std::optional<uint16_t>> delays;
    bool delayed;
  } cases[] = {
      {"none", {0, 0, std::nullopt}, false},
      {"the last", {0, 0, 1}, true},
      {"the first", {7, 0}, true},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GifWriter writer(1, 1, kColors);
    for (auto delay : c.delays) {
      GifWriterFrame frame = SolidFrame(0, 0, 1, 1, 1);
      // std::nullopt leaves the frame's delay unset, which counts as undelayed in the "none" case.
      frame.delay_centiseconds = delay;
      writer.AddFrame(frame);
    }
    std::unique_ptr<GifDecoder> decoder;
    ASSERT_EQ(GifDecoder::Open(folder.Write("a.gif", writer.Finish()), decoder), GifResult::kOk);
    // True as soon as any one frame, first or last, has a nonzero delay.
    EXPECT_EQ(decoder->any_frame_delayed(), c.delayed);
  }
}

TEST(GifDecoderTest, AFrameThatDoesNotDecodeLeavesTheOthersReadable) {
  GifWriter writer(1, 1, kColors);
  GifWriterFrame first = SolidFrame(0, 0, 1, 1, 1);
  writer.AddFrame(first);
  // Open still counts this frame, so a frame's data is only checked when it is decoded.
  writer.AddRawFrame(0, 0, 1, 1, kImageDataWithoutPixels);
  // The encoder refuses frames without colours: clear code, index 1, end code by hand.
  const std::string index_one("\x02\x02\x4C\x01\x00", 5);
  GifWriter with_colours(1, 1, kColors);
  with_colours.AddRawFrame(0, 0, 1, 1, index_one);
  // Neither a global nor a local table, so index 1 has no colour to map to.
  GifWriter no_colours(1, 1, {});
  no_colours.AddRawFrame(0, 0, 1, 1, index_one);
  TempFolder folder;
  std::unique_ptr<GifDecoder> decoder;
  ASSERT_EQ(GifDecoder::Open(folder.Write("a.gif", writer.Finish()), decoder), GifResult::kOk);
  ASSERT_EQ(decoder->frame_count(), 2u);
  EXPECT_EQ(Decode(*decoder, 1).result, GifResult::kBadImage);
  EXPECT_EQ(Decode(*decoder, 0).pixels, std::vector<uint32_t>{kRed});
  // Failing again after frame 0 succeeded shows the failure left the decoder's state usable and
  // unchanged.
  EXPECT_EQ(Decode(*decoder, 1).result, GifResult::kBadImage);

  // Open on the same pointer replaces the previous decoder.
  ASSERT_EQ(GifDecoder::Open(folder.Write("b.gif", with_colours.Finish()), decoder), GifResult::kOk);
  EXPECT_EQ(Decode(*decoder, 0).pixels, std::vector<uint32_t>{kRed});
  ASSERT_EQ(GifDecoder::Open(folder.Write("c.gif", no_colours.Finish()), decoder), GifResult::kOk);
  // Opens fine but fails on decode, like the frame without pixels.
  EXPECT_EQ(Decode(*decoder, 0).result, GifResult::kBadImage);
}

}  // namespace
}  // namespace zel
