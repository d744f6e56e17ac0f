/*
 * Wraps a dlopen handle: Open loads the library, Symbol looks names up in it, and Close or the
 * destructor unloads it.
 */
#include <dlfcn.h>

#include "platform/library/shared_library.h"

namespace zel {

SharedLibrary::~SharedLibrary() { Close(); }

bool SharedLibrary::Open(const std::filesystem::path& path, std::string& error) {
  // Opening again first unloads whatever this object held.
  Close();
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* reason = dlerror();
    error = reason ? reason : "the library cannot be loaded";
    return false;
  }
  return true;
}

void* SharedLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void SharedLibrary::Close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace zel
