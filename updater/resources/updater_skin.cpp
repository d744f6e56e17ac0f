#include "updater/resources/updater_skin.h"

// The archive's bytes go into read-only data between two symbols.
__asm__(
    ".section .rodata\n"
    ".balign 16\n"
    "zel_updater_skin_begin:\n"
    ".incbin \"" ZEL_UPDATER_SKIN_ZIP
    "\"\n"
    "zel_updater_skin_end:\n"
    ".previous\n");

extern "C" const std::byte zel_updater_skin_begin[];
extern "C" const std::byte zel_updater_skin_end[];

namespace zel {

std::span<const std::byte> UpdaterSkinArchive() {
  return {zel_updater_skin_begin, static_cast<size_t>(zel_updater_skin_end - zel_updater_skin_begin)};
}

}  // namespace zel
