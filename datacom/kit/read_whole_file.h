// Reads a local file of the installation whole, as the strategy lists need it. Any thread.
#pragma once

#include <string>

namespace zel {

// The bytes of the file at `path` (UTF-8, up to its first NUL; relative to the current directory). False when
// it cannot be opened, with `contents` untouched, or when it cannot be read whole, with `contents` possibly
// resized.
bool ReadWholeFile(const std::string& path, std::string& contents);

}  // namespace zel
