// A shared library loaded into the process at run time, and the addresses of the functions it exports under
// their plain names. One object belongs to one thread.
#pragma once

#include <filesystem>
#include <string>

namespace zel {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // Loads the library with all its references bound at once, keeping its symbols to itself. False with the
  // loader's reason in `error`.
  bool Open(const std::filesystem::path& path, std::string& error);
  // Null when the library exports nothing under `name`.
  void* Symbol(const char* name) const;
  // Unloads the library; nothing of it may be in use any more.
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

}  // namespace zel
