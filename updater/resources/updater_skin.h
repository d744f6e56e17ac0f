// The update window's skin archive (zip), embedded in the program at build time. Any thread.
#pragma once

#include <cstddef>
#include <span>

namespace zel {

std::span<const std::byte> UpdaterSkinArchive();

}  // namespace zel
