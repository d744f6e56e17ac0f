// The log's file: records appended to it until it would pass its size limit, then the files move one name on
// ("ZelUpdater.log" to "ZelUpdater.1.log", that one to "ZelUpdater.2.log", the oldest dropped) and a new file
// begins; each file starts with a UTF-8 byte-order mark. Other local users may write to the log's folder: the
// file is never written through a link at its name nor while it has another name (a hard link), either of which
// is replaced by a new file. Any thread: spdlog's mutex guards each record.
#pragma once

#include <spdlog/sinks/base_sink.h>

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "platform/fs/new_file.h"

namespace zel {

class RotatingLogSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Opens `path` (the rotated files take their number before its extension), keeping `rotated_files` files
  // beside it; throws spdlog::spdlog_ex, with errno, when it cannot.
  RotatingLogSink(std::wstring path, std::size_t max_size, std::size_t rotated_files);

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override;
  // Every record is written through to the file at once.
  void flush_() override {}

 private:
  void Open(NewFile::Start start);
  void Rotate();
  // "ZelUpdater.<index>.log".
  std::wstring RotatedPath(std::size_t index) const;

  const std::wstring path_;
  const std::size_t max_size_;
  const std::size_t rotated_files_;
  std::optional<NewFile> file_;
  std::size_t size_ = 0;
};

}  // namespace zel
