#include "host/datamgr/data_store.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zel {

namespace {

constexpr size_t kMaxNameLength = 200;

}  // namespace

bool IsStoreEntryName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameLength && name.front() != '.' &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool WriteStoreEntry(const std::filesystem::path& folder, std::string_view name, std::string_view bytes) {
  if (folder.empty() || !IsStoreEntryName(name)) return false;
  static std::atomic<unsigned> next_temporary{0};
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  // Written beside the entry and renamed over it, so that readers never see half an entry.
  std::filesystem::path temporary =
      folder / ("." + std::string(name) + "." + std::to_string(next_temporary.fetch_add(1)) + ".tmp");
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
      std::filesystem::remove(temporary, error);
      return false;
    }
  }
  std::filesystem::rename(temporary, folder / name, error);
  if (!error) return true;
  std::filesystem::remove(temporary, error);
  return false;
}

bool ReadStoreEntry(const std::filesystem::path& folder, std::string_view name, std::string& bytes) {
  if (folder.empty() || !IsStoreEntryName(name)) return false;
  std::ifstream file(folder / name, std::ios::binary);
  if (!file) return false;
  std::string read((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return false;
  bytes = std::move(read);
  return true;
}

}  // namespace zel
