// Feeds each input as the update settings "Config/urlconfig.xml" in the form that its first byte picks: plain,
// ".yt" sealed with the ChaCha20-Poly1305 key (the input's next 12 bytes are the nonce), ".yt" in the older
// AES-128-ECB form (padded with the count of trailing bytes), or ".yt" bytes as they come. The sealed forms
// reach the XML reader behind the decryption, which raw bytes almost never pass.
#include <openssl/evp.h>
#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "configcrypt/config_keys.h"
#include "fuzz/fuzz_folder.h"
#include "updater/settings/update_settings.h"

namespace {

enum Form : std::uint8_t { kPlain, kAead, kAes, kRawEncrypted, kForms };

std::vector<std::uint8_t> SealAead(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kNonce = crypto_aead_chacha20poly1305_IETF_NPUBBYTES;
  std::uint8_t nonce[kNonce] = {};
  std::size_t taken = size < kNonce ? size : kNonce;
  for (std::size_t i = 0; i < taken; ++i) nonce[i] = data[i];
  data += taken;
  size -= taken;
  std::vector<std::uint8_t> sealed(kNonce + size + crypto_aead_chacha20poly1305_IETF_ABYTES);
  std::copy(nonce, nonce + kNonce, sealed.begin());
  unsigned long long sealed_size = 0;
  crypto_aead_chacha20poly1305_ietf_encrypt(sealed.data() + kNonce, &sealed_size, data, size, nullptr, 0, nullptr,
                                            nonce, zel::ConfigAeadKey().data());
  sealed.resize(kNonce + sealed_size);
  return sealed;
}

std::vector<std::uint8_t> SealAes(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kBlock = 16;
  std::vector<std::uint8_t> plain(data, data + size);
  auto padding = static_cast<std::uint8_t>(kBlock - size % kBlock);
  plain.insert(plain.end(), padding, padding);
  std::vector<std::uint8_t> sealed(plain.size() + kBlock);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int written = 0;
  int final_written = 0;
  EVP_EncryptInit_ex(context.get(), EVP_aes_128_ecb(), nullptr, zel::ConfigAesKey().data(), nullptr);
  EVP_CIPHER_CTX_set_padding(context.get(), 0);
  EVP_EncryptUpdate(context.get(), sealed.data(), &written, plain.data(), static_cast<int>(plain.size()));
  EVP_EncryptFinal_ex(context.get(), sealed.data() + written, &final_written);
  sealed.resize(static_cast<std::size_t>(written + final_written));
  return sealed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const bool sodium_ready = sodium_init() >= 0;
  if (!sodium_ready) return 0;
  auto form = static_cast<Form>(data[0] % kForms);
  ++data;
  --size;

  auto plain = zel::FuzzProgramFolder() / "Config" / "urlconfig.xml";
  auto encrypted = zel::FuzzProgramFolder() / "Config" / "urlconfig.xml.yt";
  std::error_code error;
  std::filesystem::remove(plain, error);
  std::filesystem::remove(encrypted, error);
  std::vector<std::uint8_t> bytes;
  switch (form) {
    case kPlain:
      zel::WriteFuzzFile(plain, data, size);
      break;
    case kAead:
      bytes = SealAead(data, size);
      zel::WriteFuzzFile(encrypted, bytes.data(), bytes.size());
      break;
    case kAes:
      bytes = SealAes(data, size);
      zel::WriteFuzzFile(encrypted, bytes.data(), bytes.size());
      break;
    default:
      zel::WriteFuzzFile(encrypted, data, size);
      break;
  }

  zel::UpdateSettings settings;
  static_cast<void>(settings.Get(L"update"));
  static_cast<void>(settings.Get(L"updatetips"));
  return 0;
}
