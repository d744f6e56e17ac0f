// An answer's body decoded as its Content-Encoding says, piece by piece as it arrives, so that a compressed stream
// that stops before its end is seen as cut. One exchange's, on the thread that runs its transfer.
#pragma once

#include <zlib.h>

#include <functional>
#include <string_view>

#include "host/host_status.h"

namespace zel {

class BodyDecoder {
 public:
  // Decoded text as it comes; a failure stops the decoding.
  using Sink = std::function<HostStatus(std::string_view piece)>;

  // For a body in `encoding`, the Content-Encoding header's value (empty: none). known() is false for an encoding
  // that is not read here (only gzip and deflate are asked for).
  explicit BodyDecoder(std::string_view encoding);
  ~BodyDecoder();
  BodyDecoder(const BodyDecoder&) = delete;
  BodyDecoder& operator=(const BodyDecoder&) = delete;

  bool known() const { return known_; }
  // Decodes `bytes` into `sink`; the sink's failure, or the bytes' when they are not of the encoding. Bytes after
  // the end of a compressed stream are ignored.
  HostStatus Feed(std::string_view bytes, const Sink& sink);
  // Whether a compressed stream reached its end; always true for a body without encoding.
  bool Complete() const { return !compressed_ || ended_; }

 private:
  bool known_ = true;
  bool compressed_ = false;
  bool ended_ = false;
  z_stream stream_{};
};

}  // namespace zel
