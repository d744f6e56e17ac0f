/*
 * Writes the two encrypted configuration forms for tests. The first is ChaCha20-Poly1305 through
 * libsodium, with a fresh random nonce in front of the ciphertext and tag. The second is
 * AES-128-ECB through OpenSSL with padding turned off, so callers pad first with PadForLegacyAes.
 * By default the keys come from ConfigAeadKey and ConfigAesKey.
 */
#include "tests/support/encrypted_fixtures.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <memory>
#include <stdexcept>

#include "configcrypt/config_keys.h"

namespace zel {

std::string EncryptAead(std::string_view plain) {
  const auto& key = ConfigAeadKey();
  // Passes the build's key bytes on as a string_view to the overload that takes a key.
  return EncryptAead(plain, std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

std::string EncryptAead(std::string_view plain, std::string_view key) {
  if (key.size() != crypto_aead_chacha20poly1305_IETF_KEYBYTES) throw std::invalid_argument("a 32-byte key");
  // sodium_init returns 1 when already initialized, which is not below 0, so repeated calls pass.
  if (sodium_init() < 0) throw std::runtime_error("libsodium init failed");
  // Layout: 12-byte nonce, ciphertext as long as `plain`, then a 16-byte tag; a 5-byte plain text
  // gives 33 bytes.
  std::string out(crypto_aead_chacha20poly1305_IETF_NPUBBYTES + plain.size() + crypto_aead_chacha20poly1305_IETF_ABYTES,
                  '\0');
  auto* bytes = reinterpret_cast<unsigned char*>(out.data());
  // A fresh nonce for each call, so two encryptions of the same text differ.
  randombytes_buf(bytes, crypto_aead_chacha20poly1305_IETF_NPUBBYTES);
  unsigned long long written = 0;
  // Writes the ciphertext and tag right after the nonce, with no additional data. `written` comes
  // out as plain.size() + 16.
  crypto_aead_chacha20poly1305_ietf_encrypt(bytes + crypto_aead_chacha20poly1305_IETF_NPUBBYTES, &written,
                                            reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nullptr,
                                            0, nullptr, bytes, reinterpret_cast<const unsigned char*>(key.data()));
  return out;
}

std::string EncryptLegacyAes(std::string_view plain) {
  if (plain.size() % 16 != 0) throw std::invalid_argument("AES-ECB fixture needs whole blocks");
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  EVP_EncryptInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, ConfigAesKey().data(), nullptr);
  // With padding off, the output is exactly as long as the input, and the caller's trailing bytes
  // stay as they are.
  EVP_CIPHER_CTX_set_padding(context.get(), 0);
  // Sixteen bytes of room beyond the input; the resize cuts the string back to what was written,
  // which is plain.size() here.
  std::string out(plain.size() + 16, '\0');
  int written = 0;
  int final_written = 0;
  auto* target = reinterpret_cast<unsigned char*>(out.data());
  EVP_EncryptUpdate(context.get(), target, &written, reinterpret_cast<const unsigned char*>(plain.data()),
                    static_cast<int>(plain.size()));
  EVP_EncryptFinal_ex(context.get(), target + written, &final_written);
  out.resize(static_cast<size_t>(written + final_written));
  return out;
}

std::string PadForLegacyAes(std::string_view text) {
  // Always 1 to 16 bytes: a 5-byte text gets 11 bytes of value 11, and a 16-byte text gets a whole
  // extra block of value 16.
  size_t count = 16 - text.size() % 16;
  return std::string(text) + std::string(count, static_cast<char>(count));
}

}  // namespace zel
