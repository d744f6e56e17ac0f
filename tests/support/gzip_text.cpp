/*
 * Produces gzip bodies with zlib's deflate. GzipStream owns one deflate stream and appends its
 * output to a string as pieces are fed; Finish feeds the last piece with Z_FINISH and returns the
 * whole member. GzipJsonList builds its array in chunks of about a megabyte and then pads it with
 * blanks to the exact length.
 */
#include "tests/support/gzip_text.h"

#include <zlib.h>

#include <stdexcept>

namespace zel {

namespace {

// Compresses what it is fed into one gzip member.
class GzipStream {
 public:
  GzipStream() {
    // A windowBits of 15 + 16 asks zlib for a gzip header and trailer instead of a zlib wrapper.
    if (deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("deflateInit2 failed");
    }
  }
  ~GzipStream() { deflateEnd(&stream_); }
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;

  void Feed(std::string_view piece, int flush) {
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    stream_.avail_in = static_cast<uInt>(piece.size());
    char out[1 << 16];
    // A full output buffer may mean deflate has more to give, so the loop runs again until some
    // room is left over.
    do {
      stream_.next_out = reinterpret_cast<Bytef*>(out);
      stream_.avail_out = sizeof(out);
      deflate(&stream_, flush);
      compressed_.append(out, sizeof(out) - stream_.avail_out);
    } while (stream_.avail_out == 0);
  }

  std::string Finish(std::string_view last_piece) {
    Feed(last_piece, Z_FINISH);
    return std::move(compressed_);
  }

 private:
  z_stream stream_{};
  std::string compressed_;
};

}  // namespace

std::string Gzip(std::string_view bytes) { return GzipStream().Finish(bytes); }

std::string GzipJsonList(std::string_view element, size_t length) {
  GzipStream gzip;
  // Count copies take count * (size + 1) + 1 bytes. For element "1" and length 10, count is 4,
  // "[1,1,1,1]" is 9 bytes, and one blank pads it to 10.
  const size_t count = (length - 2) / (element.size() + 1);
  std::string piece;
  size_t written = 0;
  for (size_t i = 0; i < count; ++i) {
    piece += i ? "," : "[";
    piece += element;
    // Chunks of over 1 MiB are compressed and dropped, so the whole text is never held at once.
    if (piece.size() > (1 << 20)) {
      written += piece.size();
      gzip.Feed(piece, Z_NO_FLUSH);
      piece.clear();
    }
  }
  piece += "]";
  written += piece.size();
  // written counts every byte produced so far, so the blanks bring the text to exactly `length`.
  piece += std::string(length - written, ' ');
  return gzip.Finish(piece);
}

}  // namespace zel
