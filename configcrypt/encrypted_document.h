// Opens an XML configuration file that ships either plain or encrypted under its name + ".yt".
// Any thread; files are read whole and nothing is kept between calls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/xml/xml_document.h"

namespace zel {

// A configuration file is a few kilobytes: a larger file than this is not read, in either form.
inline constexpr size_t kMaxEncryptedDocumentBytes = size_t{64} << 20;

// The plain file when it exists (even if it does not parse), else the ".yt" file, decrypted as
// ChaCha20-Poly1305 first and as AES-128-ECB when that fails to decrypt or to parse. A path that
// already contains ".yt" is only ever decrypted. Throws std::runtime_error("libsodium init failed")
// when the crypto library cannot start.
bool LoadEncryptedDocument(XmlDocument& document, const std::wstring& path);

// The bytes of a ".yt" file that the caller read, decrypted and parsed as LoadEncryptedDocument does with the file;
// false, with `cause` saying why neither form gave a document ("ChaCha20-Poly1305: does not authenticate;
// AES-128-ECB: 1000 bytes, not a whole number of 16-byte blocks"). Throws as LoadEncryptedDocument does.
bool LoadEncryptedBytes(XmlDocument& document, std::string_view bytes, std::string& cause);

// Layout: 12-byte nonce, ciphertext, 16-byte tag; no associated data.
bool DecryptAeadFile(const std::wstring& path, std::wstring& text);

// The whole file is AES-128-ECB; a last plain byte of 1 to 16 counts the trailing bytes to drop.
bool DecryptLegacyAesFile(const std::wstring& path, std::wstring& text);

}  // namespace zel
