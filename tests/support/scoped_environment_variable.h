// Sets an environment variable for the life of the object and puts the old value back afterwards.
// For tests; one thread.
#pragma once

#include <optional>
#include <string>

namespace zel {

class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::string name, const std::string& value);
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

  void Set(const std::string& value);
  void Unset();

 private:
  std::string name_;
  std::optional<std::string> saved_;
};

}  // namespace zel
