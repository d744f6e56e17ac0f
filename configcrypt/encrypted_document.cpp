#include "configcrypt/encrypted_document.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

#include "configcrypt/config_keys.h"
#include "platform/fs/contained_folder.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

constexpr size_t kNonceSize = crypto_aead_chacha20poly1305_IETF_NPUBBYTES;
constexpr size_t kTagSize = crypto_aead_chacha20poly1305_IETF_ABYTES;
constexpr size_t kAesBlockSize = 16;

static_assert(kNonceSize == 12 && kTagSize == 16);

std::once_flag g_sodium_once;

void InitSodiumOnce() {
  // call_once leaves the flag unset when the callable throws, so a failure is retried next time.
  std::call_once(g_sodium_once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium init failed");
  });
}

// The whole file at `path`, read as LoadEncryptedDocumentAt reads its files; none when it cannot be.
std::optional<std::string> ReadFileBytes(const std::wstring& path) {
  const std::filesystem::path file(WideToUtf8(path));
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  ContainedFolder opened(folder, {}, /*create=*/false);
  std::string bytes;
  if (!opened.ok() ||
      opened.ReadFile(file.filename().string(), kMaxEncryptedDocumentBytes, bytes) != ContainedFolder::Read::kRead) {
    return std::nullopt;
  }
  return bytes;
}

// Decrypted bytes end at their first NUL; invalid UTF-8 is replaced, not refused.
std::wstring HandOverText(const unsigned char* bytes, size_t size) {
  const void* nul = std::memchr(bytes, 0, size);
  size_t length = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - bytes) : size;
  return Utf8ToWide(std::string_view(reinterpret_cast<const char*>(bytes), length));
}

const unsigned char* Bytes(std::string_view bytes) { return reinterpret_cast<const unsigned char*>(bytes.data()); }

// The plain text of the current form; none, with `cause` saying why, when it does not decrypt.
std::optional<std::wstring> DecryptAead(std::string_view bytes, std::string& cause) {
  InitSodiumOnce();
  if (bytes.size() < kNonceSize + kTagSize) {
    cause = "shorter than " + std::to_string(kNonceSize + kTagSize) + " bytes";
    return std::nullopt;
  }
  std::vector<unsigned char> plain(bytes.size() - kNonceSize - kTagSize + 1);
  unsigned long long plain_size = 0;
  int result = crypto_aead_chacha20poly1305_ietf_decrypt(plain.data(), &plain_size, nullptr, Bytes(bytes) + kNonceSize,
                                                         bytes.size() - kNonceSize, nullptr, 0, Bytes(bytes),
                                                         ConfigAeadKey().data());
  if (result != 0) {
    cause = "does not authenticate";
    return std::nullopt;
  }
  return HandOverText(plain.data(), static_cast<size_t>(plain_size));
}

// The plain text of the older form; none, with `cause` saying why, when it does not decrypt.
std::optional<std::wstring> DecryptLegacyAes(std::string_view bytes, std::string& cause) {
  if (bytes.empty() || bytes.size() % kAesBlockSize != 0) {
    cause = std::to_string(bytes.size()) + " bytes, not a whole number of " + std::to_string(kAesBlockSize) +
            "-byte blocks";
    return std::nullopt;
  }
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::vector<unsigned char> plain(bytes.size() + kAesBlockSize);
  int written = 0;
  int final_written = 0;
  if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, ConfigAesKey().data(), nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
      EVP_DecryptUpdate(context.get(), plain.data(), &written, Bytes(bytes), static_cast<int>(bytes.size())) != 1 ||
      EVP_DecryptFinal_ex(context.get(), plain.data() + written, &final_written) != 1) {
    cause = "the cipher failed";
    return std::nullopt;
  }
  size_t length = bytes.size();
  unsigned char trailing = plain[length - 1];
  if (trailing >= 1 && trailing <= kAesBlockSize) length -= trailing;
  return HandOverText(plain.data(), length);
}

// `text` parsed into `document`; false, with `cause` saying why, when it does not parse.
bool ParseDecrypted(XmlDocument& document, const std::optional<std::wstring>& text, std::string& cause) {
  if (!text) return false;
  if (document.SetDoc(*text)) return true;
  cause = "decrypted, does not parse: " + WideToUtf8(document.GetError());
  return false;
}

// The plain text of the file at `path` as `decrypt` makes it; false when it cannot be read or does not decrypt.
bool DecryptFile(const std::wstring& path, std::optional<std::wstring> (*decrypt)(std::string_view, std::string&),
                 std::wstring& text) {
  std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes) return false;
  std::string cause;
  std::optional<std::wstring> plain = decrypt(*bytes, cause);
  if (!plain) return false;
  text = std::move(*plain);
  return true;
}

}  // namespace

bool DecryptAeadFile(const std::wstring& path, std::wstring& text) { return DecryptFile(path, DecryptAead, text); }

bool DecryptLegacyAesFile(const std::wstring& path, std::wstring& text) {
  return DecryptFile(path, DecryptLegacyAes, text);
}

bool LoadEncryptedBytes(XmlDocument& document, std::string_view bytes, std::string& cause) {
  std::string aead_cause;
  if (ParseDecrypted(document, DecryptAead(bytes, aead_cause), aead_cause)) return true;
  std::string aes_cause;
  if (ParseDecrypted(document, DecryptLegacyAes(bytes, aes_cause), aes_cause)) return true;
  cause = "ChaCha20-Poly1305: " + aead_cause + "; AES-128-ECB: " + aes_cause;
  return false;
}

DocumentLoad LoadEncryptedDocumentAt(XmlDocument& document, const std::filesystem::path& root,
                                     const std::filesystem::path& relative, size_t max_bytes, std::string& cause) {
  ContainedFolder folder(root, relative.parent_path(), /*create=*/false);
  if (!folder.ok()) {
    if (folder.missing()) return DocumentLoad::kMissing;
    cause = folder.cause();
    return DocumentLoad::kRefused;
  }
  std::string name = relative.filename().string();
  std::string bytes;
  ContainedFolder::Read read = ContainedFolder::Read::kMissing;
  const bool encrypted_only = (root / relative).string().find(".yt") != std::string::npos;
  if (!encrypted_only) {
    read = folder.ReadFile(name, max_bytes, bytes);
    // A plain file that is there is the document, whatever it holds: its ".yt" form is not tried.
    if (read == ContainedFolder::Read::kRead) {
      if (document.LoadBytes(bytes)) return DocumentLoad::kLoaded;
      cause = name + ": " + WideToUtf8(document.GetError());
      return DocumentLoad::kUnusable;
    }
    if (read == ContainedFolder::Read::kMissing) name += ".yt";
  }
  if (read == ContainedFolder::Read::kMissing) read = folder.ReadFile(name, max_bytes, bytes);
  if (read == ContainedFolder::Read::kMissing) return DocumentLoad::kMissing;
  if (read == ContainedFolder::Read::kRefused) {
    cause = folder.cause();
    return DocumentLoad::kRefused;
  }
  std::string decrypted;
  if (LoadEncryptedBytes(document, bytes, decrypted)) return DocumentLoad::kLoaded;
  cause = name + ": " + decrypted;
  return DocumentLoad::kUnusable;
}

bool LoadEncryptedDocument(XmlDocument& document, const std::wstring& path) {
  const std::filesystem::path file(WideToUtf8(path));
  std::string cause;
  return LoadEncryptedDocumentAt(document, file.has_parent_path() ? file.parent_path() : ".", file.filename(),
                                 kMaxEncryptedDocumentBytes, cause) == DocumentLoad::kLoaded;
}

}  // namespace zel
