// Why a step of the update program failed, carried as a value from where it happened up to the record that
// reports it: libcurl's error text and the HTTP status, errno's text, minizip's or zlib's error. Plain value;
// any thread.
#pragma once

#include <string>
#include <string_view>

namespace zel {

class Status {
 public:
  // Success.
  Status() = default;
  static Status Error(std::string cause);
  // "context: <errno's text>", e.g. "write /opt/app/Update/a.dll: No space left on device".
  static Status PosixError(std::string_view context, int error_number);
  static Status PosixError(std::wstring_view context, int error_number);

  bool ok() const { return !failed_; }
  // Empty on success; UTF-8.
  const std::string& cause() const { return cause_; }

 private:
  bool failed_ = false;
  std::string cause_;
};

// What a record's own text is followed by: "，错误原因：" + the cause, or nothing for a success.
std::string Because(const Status& status);

}  // namespace zel
