/*
 * Implements Status: the names of the codes, the errno mapping and the wording of causes. A cause
 * is kept only for a failure, so any success equals Status(). PosixError puts the context before
 * the system's text, and WithContext and ToString use the same "x: y" form.
 */
#include "updater/common/status.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/error/system_error.h"
#include "platform/text/wide_text.h"

namespace zel {

std::string_view StatusCodeName(StatusCode code) {
  switch (code) {
    case StatusCode::kOk:
      return "Ok";
    case StatusCode::kNotFound:
      return "NotFound";
    case StatusCode::kCorrupt:
      return "Corrupt";
    case StatusCode::kIoError:
      return "IoError";
    case StatusCode::kTooLarge:
      return "TooLarge";
    case StatusCode::kRefused:
      return "Refused";
    case StatusCode::kPermissionDenied:
      return "PermissionDenied";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "Unknown";
}

StatusCode StatusCodeOfErrno(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
      return StatusCode::kNotFound;
    case EACCES:
    case EPERM:
      return StatusCode::kPermissionDenied;
    case ELOOP:
      return StatusCode::kRefused;
    case EFBIG:
      return StatusCode::kTooLarge;
    default:
      return StatusCode::kIoError;
  }
}

Status::Status(StatusCode code, std::string cause) : code_(code) {
  if (code != StatusCode::kOk) cause_ = std::move(cause);
}

Status Status::PosixError(std::string_view context, int error_number) {
  std::string cause(context);
  // An empty context gives the system's text alone, with no leading ": ".
  if (!cause.empty()) cause += ": ";
  return Status(StatusCodeOfErrno(error_number), cause + WideToUtf8(SystemErrorText(error_number)));
}

Status Status::PosixError(std::wstring_view context, int error_number) {
  // Converted to UTF-8 and passed to the narrow form, so both overloads share one format.
  return PosixError(std::string_view(WideToUtf8(context)), error_number);
}

Status Status::WithContext(std::string_view context) const {
  if (ok()) return *this;
  return Status(code_, std::string(context) + ": " + cause_);
}

std::string Status::ToString() const {
  if (ok()) return std::string(StatusCodeName(code_));
  return std::string(StatusCodeName(code_)) + ": " + cause_;
}

namespace status_internal {

void DieOfMisuse(std::string_view what, const Status& status) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(what.size()), what.data(), status.ToString().c_str());
  // abort, not an exception, so a misuse ends the process even where exceptions are caught.
  std::abort();
}

}  // namespace status_internal

}  // namespace zel
