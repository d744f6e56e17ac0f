/*
 * Sets one environment variable for a scope; the destructor restores the old value, or unsets the
 * variable if there was none.
 */
#include "tests/support/scoped_environment_variable.h"

#include <stdlib.h>

namespace zel {

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::string name, const std::string& value)
    : name_(std::move(name)) {
  // Copied, since setenv may overwrite what getenv pointed to.
  if (const char* old = ::getenv(name_.c_str())) saved_ = old;
  Set(value);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  if (saved_) {
    Set(*saved_);
  } else {
    Unset();
  }
}

void ScopedEnvironmentVariable::Set(const std::string& value) { ::setenv(name_.c_str(), value.c_str(), 1); }

void ScopedEnvironmentVariable::Unset() { ::unsetenv(name_.c_str()); }

}  // namespace zel
