#include "updater/log/rotating_log_sink.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/text/wide_text.h"

namespace zel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

RotatingLogSink::RotatingLogSink(std::wstring path, std::size_t max_size, std::size_t rotated_files)
    : path_(std::move(path)), max_size_(max_size), rotated_files_(rotated_files) {
  Open(NewFile::Start::kAppend);
}

void RotatingLogSink::Open(NewFile::Start start) {
  file_.emplace(path_, start);
  std::optional<FileIdentity> identity;
  if (file_->ok()) identity = file_->Identity();
  if (identity && (identity->size > 0 || file_->Write(kByteOrderMark.data(), kByteOrderMark.size()))) {
    size_ = identity->size > 0 ? static_cast<std::size_t>(identity->size) : kByteOrderMark.size();
    return;
  }
  const int error = file_->error();
  file_.reset();
  spdlog::throw_spdlog_ex("Failed opening file " + WideToUtf8(path_) + " for writing", error);
}

void RotatingLogSink::sink_it_(const spdlog::details::log_msg& message) {
  spdlog::memory_buf_t formatted;
  formatter_->format(message, formatted);
  // A file that could not be opened again after a rotation is tried again with each record.
  if (!file_) Open(NewFile::Start::kAppend);
  if (size_ + formatted.size() > max_size_ && size_ > kByteOrderMark.size()) Rotate();
  if (!file_->Write(formatted.data(), formatted.size())) {
    spdlog::throw_spdlog_ex("Failed writing to file " + WideToUtf8(path_), file_->error());
  }
  size_ += formatted.size();
}

void RotatingLogSink::Rotate() {
  file_.reset();
  // A name that is missing is skipped; one that cannot move leaves the next file to start the log anew, so that
  // it never grows past its limit.
  for (std::size_t index = rotated_files_; index > 0; --index) {
    std::error_code error;
    std::filesystem::rename(WideToUtf8(index == 1 ? path_ : RotatedPath(index - 1)), WideToUtf8(RotatedPath(index)),
                            error);
  }
  Open(NewFile::Start::kFresh);
}

std::wstring RotatingLogSink::RotatedPath(std::size_t index) const {
  const std::size_t slash = path_.rfind(L'/');
  std::size_t dot = path_.rfind(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) dot = path_.size();
  return path_.substr(0, dot) + L"." + std::to_wstring(index) + path_.substr(dot);
}

}  // namespace zel
