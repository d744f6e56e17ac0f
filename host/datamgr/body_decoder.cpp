/*
 * Drops spaces and tabs from the encoding and lowers its case. gzip, x-gzip and deflate are
 * decoded with zlib's inflate, an empty or identity encoding passes bytes through unchanged, and
 * anything else leaves known() false with no stream. Feed pushes each piece through a 64 KiB
 * buffer into the sink.
 */
#include "host/datamgr/body_decoder.h"

#include <array>
#include <cctype>

namespace zel {

namespace {

// zlib's window bits for a zlib or gzip stream, whichever its header says.
constexpr int kZlibOrGzip = 15 + 32;

std::string Normalized(std::string_view encoding) {
  std::string text;
  for (char c : encoding) {
    if (c != ' ' && c != '\t') text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

}  // namespace

BodyDecoder::BodyDecoder(std::string_view encoding) {
  const std::string name = Normalized(encoding);
  if (name.empty() || name == "identity") return;
  // If inflateInit2 fails, the encoding counts as unknown and compressed_ stays false, so the
  // destructor never ends a stream that was not started.
  known_ = (name == "gzip" || name == "x-gzip" || name == "deflate") && inflateInit2(&stream_, kZlibOrGzip) == Z_OK;
  compressed_ = known_;
}

BodyDecoder::~BodyDecoder() {
  if (compressed_) inflateEnd(&stream_);
}

HostStatus BodyDecoder::Feed(std::string_view bytes, const Sink& sink) {
  if (!compressed_) return sink(bytes);
  std::array<Bytef, 64 * 1024> out;
  stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream_.avail_in = static_cast<uInt>(bytes.size());
  int result = Z_OK;
  // Until the piece is used up and zlib holds no more output, or the stream ends.
  do {
    stream_.next_out = out.data();
    stream_.avail_out = static_cast<uInt>(out.size());
    result = inflate(&stream_, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
      return HostStatus::Failure(std::string("the answer's compressed data is damaged: ") +
                                 (stream_.msg ? stream_.msg : "zlib error"));
    }
    const size_t made = out.size() - stream_.avail_out;
    if (made > 0) ZEL_HOST_RETURN_IF_FAILED(sink(std::string_view(reinterpret_cast<const char*>(out.data()), made)));
    ended_ = result == Z_STREAM_END;
  } while (!ended_ && result != Z_BUF_ERROR && (stream_.avail_in > 0 || stream_.avail_out == 0));
  return {};
}

}  // namespace zel
