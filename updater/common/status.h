// Why a step of the update program failed, carried as a value from where it happened up to the record that
// reports it: a code that callers decide by, beside the text that the log shows (libcurl's error text and the
// HTTP status, errno's text, the archive's fault). Plain values; any thread.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zel {

enum class StatusCode {
  kOk,
  // A file, a setting or a resource that is not there.
  kNotFound,
  // Content that cannot be read as what it claims to be: a damaged archive, a list that does not parse, a digest
  // that disagrees.
  kCorrupt,
  // The disk, the network or another process failed the step.
  kIoError,
  // Larger than its limit allows.
  kTooLarge,
  // Read whole but not acceptable: a list entry that cannot be installed, a lock held by another, a journal line
  // outside the program folder.
  kRefused,
};

class [[nodiscard]] Status {
 public:
  // Success.
  Status() = default;
  static Status NotFound(std::string cause) { return Status(StatusCode::kNotFound, std::move(cause)); }
  static Status Corrupt(std::string cause) { return Status(StatusCode::kCorrupt, std::move(cause)); }
  static Status IoError(std::string cause) { return Status(StatusCode::kIoError, std::move(cause)); }
  static Status TooLarge(std::string cause) { return Status(StatusCode::kTooLarge, std::move(cause)); }
  static Status Refused(std::string cause) { return Status(StatusCode::kRefused, std::move(cause)); }
  // "context: <errno's text>", e.g. "write /opt/app/Update/a.dll: No space left on device"; the code follows
  // errno (a missing file is kNotFound, a full disk kIoError).
  static Status PosixError(std::string_view context, int error_number);
  static Status PosixError(std::wstring_view context, int error_number);

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  // Empty on success; UTF-8.
  const std::string& cause() const { return cause_; }
  // The same failure with `context` before its cause ("context: cause"); a success stays one.
  Status WithContext(std::string_view context) const;

 private:
  Status(StatusCode code, std::string cause) : code_(code), cause_(std::move(cause)) {}

  StatusCode code_ = StatusCode::kOk;
  std::string cause_;
};

// A value, or the failure that kept it from being made.
template <typename T>
class [[nodiscard]] StatusOr {
 public:
  StatusOr(T value) : value_(std::move(value)) {}
  // `status` must be a failure.
  StatusOr(Status status) : status_(std::move(status)) { assert(!status_.ok()); }

  bool ok() const { return value_.has_value(); }
  const Status& status() const { return status_; }
  // Only when ok().
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  Status status_;
  std::optional<T> value_;
};

// What a record's own text is followed by: "，错误原因：" + the cause, or nothing for a success.
std::string Because(const Status& status);

}  // namespace zel

// Returns the failure of a Status expression from the enclosing function.
#define ZEL_RETURN_IF_ERROR(expression)                                                  \
  do {                                                                                   \
    if (::zel::Status zel_status_ = (expression); !zel_status_.ok()) return zel_status_; \
  } while (false)
