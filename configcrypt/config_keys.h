// The two build-time keys of encrypted configuration files. Any thread.
#pragma once

#include <array>
#include <cstdint>

namespace zel {

// 32 bytes for ChaCha20-Poly1305 (IETF).
const std::array<std::uint8_t, 32>& ConfigAeadKey();
// 16 bytes for AES-128-ECB: the character codes of a 16-character text.
const std::array<std::uint8_t, 16>& ConfigAesKey();

}  // namespace zel
