// Why a GIF file would not play in the banner plug-in, found by reading it with giflib, so that the host can tell
// the user what the plug-in's null window does not say. Any thread.
#pragma once

#include <filesystem>
#include <string>

namespace zel {

// "missing", "unreadable", "not a GIF", "too large", "truncated" or "damaged"; empty when every frame decodes.
std::string WhyGifWouldNotPlay(const std::filesystem::path& path);

}  // namespace zel
