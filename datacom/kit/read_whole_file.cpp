/*
 * Sizes the string from the stream's end position, then reads exactly that many bytes; an open
 * failure, an unknown length, a short read or any exception returns false.
 */
#include "datacom/kit/read_whole_file.h"

#include <filesystem>
#include <fstream>

namespace zel {

bool ReadWholeFile(const std::string& path, std::string& contents) {
  try {
    std::ifstream file(std::filesystem::path(path.c_str()), std::ios::binary);
    if (!file.is_open()) return false;
    file.seekg(0, std::ios::end);
    std::streamoff length = file.tellg();
    // A folder opens but has no length.
    if (length < 0) return false;
    file.seekg(0, std::ios::beg);
    // The string is resized before reading, so a failed or short read still leaves `contents` this
    // long.
    contents.assign(static_cast<size_t>(length), '\0');
    file.read(contents.data(), length);
    return file.gcount() == length;
  } catch (...) {
    return false;
  }
}

}  // namespace zel
