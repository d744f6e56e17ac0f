#include "updater/common/config_document.h"

#include <stdexcept>

#include "configcrypt/encrypted_document.h"
#include "platform/text/wide_text.h"

namespace zel {

Status LoadConfigDocument(XmlDocument& document, const std::wstring& path) {
  try {
    if (LoadEncryptedDocument(document, path)) return {};
  } catch (const std::exception& failure) {
    return Status::IoError(failure.what());
  }
  return Status::Corrupt(document.GetError().empty() ? "文件不存在或无法解密" : WideToUtf8(document.GetError()));
}

}  // namespace zel
