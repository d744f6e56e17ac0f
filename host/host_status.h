// How a step of the host says it failed, throughout host/: success, or the cause as the host prints or records it.
// The plug-in boundary keeps its HRESULT. Plain values; any thread.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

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

// A value, or the failure that kept it from being made.
template <typename T>
class [[nodiscard]] HostStatusOr {
 public:
  HostStatusOr(T value) : held_(std::move(value)) {}
  // `failure` must be one: a success carries a value. A program that breaks this is wrong in every build.
  HostStatusOr(HostStatus failure) : held_(std::move(failure)) {
    if (std::get<HostStatus>(held_).ok()) std::abort();
  }

  bool ok() const { return std::holds_alternative<T>(held_); }
  // Success when there is a value.
  HostStatus status() const { return ok() ? HostStatus() : std::get<HostStatus>(held_); }
  // Only when ok(); reading the value of a failure ends the process.
  const T& value() const& {
    if (!ok()) std::abort();
    return std::get<T>(held_);
  }
  T&& value() && {
    if (!ok()) std::abort();
    return std::get<T>(std::move(held_));
  }

 private:
  std::variant<T, HostStatus> held_;
};

}  // namespace zel

// Returns the failure of a HostStatus expression from the enclosing function.
#define ZEL_HOST_RETURN_IF_FAILED(expression)                                                               \
  do {                                                                                                      \
    if (::zel::HostStatus zel_host_status_ = (expression); !zel_host_status_.ok()) return zel_host_status_; \
  } while (false)
