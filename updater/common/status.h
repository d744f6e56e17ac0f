// Why a step of the update program failed, carried as a value from where it happened up to the step that decides
// what happens next and records it: a code that callers decide by, beside the text of the cause (libcurl's error
// text and the HTTP status, errno's text, the archive's fault). How a record words a cause is the log's business
// (updater/log). Plain values; any thread.
#pragma once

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
  // outside the program folder, a link where a file or folder of ours should be.
  kRefused,
  // The system does not let this user do it (EACCES, EPERM).
  kPermissionDenied,
};

// "Ok", "NotFound", ... as ToString() shows the code.
std::string_view StatusCodeName(StatusCode code);

// The code of a failure that errno `error_number` describes: ENOENT and ENOTDIR kNotFound, EACCES and EPERM
// kPermissionDenied, ELOOP kRefused (a link where none may be), EFBIG kTooLarge, anything else kIoError. The one
// mapping of the update program.
StatusCode StatusCodeOfErrno(int error_number);

class [[nodiscard]] Status {
 public:
  // Success.
  Status() = default;
  // A failure with `code`; kOk makes a success and drops `cause`.
  Status(StatusCode code, std::string cause);
  static Status NotFound(std::string cause) { return Status(StatusCode::kNotFound, std::move(cause)); }
  static Status Corrupt(std::string cause) { return Status(StatusCode::kCorrupt, std::move(cause)); }
  static Status IoError(std::string cause) { return Status(StatusCode::kIoError, std::move(cause)); }
  static Status TooLarge(std::string cause) { return Status(StatusCode::kTooLarge, std::move(cause)); }
  static Status Refused(std::string cause) { return Status(StatusCode::kRefused, std::move(cause)); }
  // "context: <errno's text>", e.g. "write /opt/app/Update/a.dll: No space left on device"; the code follows
  // errno (StatusCodeOfErrno).
  static Status PosixError(std::string_view context, int error_number);
  static Status PosixError(std::wstring_view context, int error_number);

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  // Empty on success; UTF-8.
  const std::string& cause() const { return cause_; }
  // The same failure with `context` before its cause ("context: cause"); a success stays one.
  Status WithContext(std::string_view context) const;
  // "Ok", or the code's name and the cause: "NotFound: open /opt/app/a.dll: No such file or directory".
  std::string ToString() const;

  bool operator==(const Status&) const = default;

 private:
  StatusCode code_ = StatusCode::kOk;
  std::string cause_;
};

namespace status_internal {

// Ends the process, naming the misuse: a StatusOr made from a success, or the value of a failure read. Such a
// program is wrong in every build, not only where assertions are compiled in.
[[noreturn]] void DieOfMisuse(std::string_view what, const Status& status);

}  // namespace status_internal

// A value, or the failure that kept it from being made.
template <typename T>
class [[nodiscard]] StatusOr {
 public:
  StatusOr(T value) : value_(std::move(value)) {}
  // `status` must be a failure: a StatusOr made from a success has neither a value nor a cause.
  StatusOr(Status status) : status_(std::move(status)) {
    if (status_.ok()) status_internal::DieOfMisuse("StatusOr made from a success", status_);
  }

  bool ok() const { return value_.has_value(); }
  // Ok when there is a value.
  const Status& status() const& { return status_; }
  Status status() && { return std::move(status_); }
  // Only when ok(): the value of a failure ends the process.
  T& value() & { return Checked(); }
  const T& value() const& { return const_cast<StatusOr*>(this)->Checked(); }
  T&& value() && { return std::move(Checked()); }
  T value_or(T fallback) const& { return ok() ? *value_ : std::move(fallback); }
  T& operator*() & { return Checked(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(Checked()); }
  T* operator->() { return &Checked(); }
  const T* operator->() const { return &value(); }

 private:
  T& Checked() {
    if (!value_) status_internal::DieOfMisuse("value of a failed StatusOr read", status_);
    return *value_;
  }

  Status status_;
  std::optional<T> value_;
};

}  // namespace zel

#define ZEL_STATUS_CONCAT_INNER(a, b) a##b
#define ZEL_STATUS_CONCAT(a, b) ZEL_STATUS_CONCAT_INNER(a, b)

// Returns the failure of a Status expression from the enclosing function.
#define ZEL_RETURN_IF_ERROR(expression)                                                  \
  do {                                                                                   \
    if (::zel::Status zel_status_ = (expression); !zel_status_.ok()) return zel_status_; \
  } while (false)

// `lhs` (a declaration, or a variable to assign) takes the value of a StatusOr expression; its failure is returned
// from the enclosing function. One statement; not inside an unbraced if.
#define ZEL_ASSIGN_OR_RETURN(lhs, expression) \
  ZEL_ASSIGN_OR_RETURN_IMPL(ZEL_STATUS_CONCAT(zel_status_or_, __LINE__), lhs, expression)
#define ZEL_ASSIGN_OR_RETURN_IMPL(status_or, lhs, expression) \
  auto status_or = (expression);                              \
  if (!status_or.ok()) return std::move(status_or).status();  \
  lhs = std::move(status_or).value()
