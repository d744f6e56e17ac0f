// Opens an XML configuration file that ships either plain or encrypted under its name + ".yt".
// Any thread; files are read whole and nothing is kept between calls.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/xml/xml_document.h"

namespace zel {

// A configuration file is a few kilobytes: a larger file than this is not read, in either form.
inline constexpr size_t kMaxEncryptedDocumentBytes = size_t{64} << 20;

// The plain file when it exists (even if it does not parse), else the ".yt" file, decrypted as
// ChaCha20-Poly1305 first and as AES-128-ECB when that fails to decrypt or to parse. A path that
// already contains ".yt" is only ever decrypted. Read as LoadEncryptedDocumentAt reads the path's file in its folder.
// Throws std::runtime_error("libsodium init failed") when the crypto library cannot start.
bool LoadEncryptedDocument(XmlDocument& document, const std::wstring& path);

enum class DocumentLoad {
  kLoaded,
  // Neither the plain file nor the ".yt" file, or a folder on the way to them, exists.
  kMissing,
  // Something is there that is not read: no regular file (a link, a FIFO, a folder), larger than allowed, or the
  // system refused.
  kRefused,
  // The file was read but does not decrypt, or does not parse (the document's error then says why).
  kUnusable,
};

// LoadEncryptedDocument of `root` / `relative`, where other local programs may have put things: the folders below
// `root` and the file are taken without following a link, only a regular file of at most `max_bytes` is read, and
// nothing waits (a FIFO at the name is refused). `cause` says why what is there gives no document, the file's name
// first ("urlconfig.xml: not a regular file"). Throws as LoadEncryptedDocument does.
DocumentLoad LoadEncryptedDocumentAt(XmlDocument& document, const std::filesystem::path& root,
                                     const std::filesystem::path& relative, size_t max_bytes, std::string& cause);

// The bytes of a ".yt" file that the caller read, decrypted and parsed as LoadEncryptedDocument does with the file;
// false, with `cause` saying why neither form gave a document ("ChaCha20-Poly1305: does not authenticate;
// AES-128-ECB: 1000 bytes, not a whole number of 16-byte blocks"). Throws as LoadEncryptedDocument does.
bool LoadEncryptedBytes(XmlDocument& document, std::string_view bytes, std::string& cause);

// Layout: 12-byte nonce, ciphertext, 16-byte tag; no associated data.
bool DecryptAeadFile(const std::wstring& path, std::wstring& text);

// The whole file is AES-128-ECB; a last plain byte of 1 to 16 counts the trailing bytes to drop.
bool DecryptLegacyAesFile(const std::wstring& path, std::wstring& text);

}  // namespace zel
