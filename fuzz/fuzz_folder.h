// A scratch program folder for fuzz targets that read their input from a file, removed at exit. One thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace zel {

// The folder, made the program folder on the first call.
const std::filesystem::path& FuzzProgramFolder();

// Writes `size` bytes to `path` (folders created), replacing the file.
void WriteFuzzFile(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size);

}  // namespace zel
