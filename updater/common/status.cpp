#include "updater/common/status.h"

#include <cerrno>

#include "platform/error/system_error.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

StatusCode CodeOf(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
      return StatusCode::kNotFound;
    case EACCES:
    case EPERM:
    case ELOOP:
      return StatusCode::kRefused;
    default:
      return StatusCode::kIoError;
  }
}

}  // namespace

Status Status::PosixError(std::string_view context, int error_number) {
  std::string cause(context);
  if (!cause.empty()) cause += ": ";
  return Status(CodeOf(error_number), cause + WideToUtf8(SystemErrorText(error_number)));
}

Status Status::PosixError(std::wstring_view context, int error_number) {
  return PosixError(std::string_view(WideToUtf8(context)), error_number);
}

Status Status::WithContext(std::string_view context) const {
  if (ok()) return *this;
  return Status(code_, std::string(context) + ": " + cause_);
}

std::string Because(const Status& status) { return status.ok() ? std::string() : "，错误原因：" + status.cause(); }

}  // namespace zel
