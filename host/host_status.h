// How a step of the host says it failed, throughout host/: success, or the cause as the host prints or records it.
// The plug-in boundary keeps its HRESULT. Plain values; any thread.
#pragma once

#include <string>
#include <utility>

namespace zel {

class [[nodiscard]] HostStatus {
 public:
  // Success.
  HostStatus() = default;
  static HostStatus Failure(std::string cause) { return HostStatus(std::move(cause)); }

  bool ok() const { return !failed_; }
  // Empty on success.
  const std::string& cause() const { return cause_; }

 private:
  explicit HostStatus(std::string cause) : failed_(true), cause_(std::move(cause)) {}

  bool failed_ = false;
  std::string cause_;
};

}  // namespace zel
