#include "updater/common/status.h"

#include "platform/error/system_error.h"
#include "platform/text/wide_text.h"

namespace zel {

Status Status::Error(std::string cause) {
  Status status;
  status.failed_ = true;
  status.cause_ = std::move(cause);
  return status;
}

Status Status::PosixError(std::string_view context, int error_number) {
  std::string cause(context);
  if (!cause.empty()) cause += ": ";
  return Error(cause + WideToUtf8(SystemErrorText(error_number)));
}

Status Status::PosixError(std::wstring_view context, int error_number) {
  return PosixError(std::string_view(WideToUtf8(context)), error_number);
}

std::string Because(const Status& status) { return status.ok() ? std::string() : "，错误原因：" + status.cause(); }

}  // namespace zel
