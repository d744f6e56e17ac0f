// A fresh folder under the system's temporary folder (or another), removed with everything in it when destroyed.
// For tests; one thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zel {

class TempFolder {
 public:
  explicit TempFolder(const std::filesystem::path& under = std::filesystem::temp_directory_path());
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return root_; }
  // The wide path of `relative` inside the folder, ending in "/" when `relative` is empty.
  std::wstring Path(std::string_view relative = {}) const;
  // Writes `bytes` to `relative` (creating folders) and returns its wide path.
  std::wstring Write(std::string_view relative, std::string_view bytes) const;
  std::string Read(std::string_view relative) const;

 private:
  std::filesystem::path root_;
};

}  // namespace zel
