// Writers of the two encrypted configuration forms, with the build's keys. The system itself only reads them.
#pragma once

#include <string>
#include <string_view>

namespace zel {

// 12-byte random nonce + ChaCha20-Poly1305 ciphertext + 16-byte tag.
std::string EncryptAead(std::string_view plain);
// The same with another 32-byte key than the build's.
std::string EncryptAead(std::string_view plain, std::string_view key);

// AES-128-ECB over `plain`, whose length must be a multiple of 16 (the caller chooses the trailing bytes).
std::string EncryptLegacyAes(std::string_view plain);

// `text` followed by `count` bytes of value `count` (1 to 16), as the older form drops them again.
std::string PadForLegacyAes(std::string_view text);

}  // namespace zel
