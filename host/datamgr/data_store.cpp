#include "host/datamgr/data_store.h"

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

bool WriteStoreEntry(const std::filesystem::path& folder, std::string_view name, std::string_view bytes,
                     ReplaceDurability durability) {
  if (folder.empty() || !IsStoreEntryName(name)) return false;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  // Other clients may share the data folder and keep the same entry at once.
  return ReplaceFileWhole(folder / name, bytes, durability);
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
