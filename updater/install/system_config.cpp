#include "updater/install/system_config.h"

#include "configcrypt/encrypted_document.h"
#include "platform/fs/file_system.h"
#include "platform/xml/xml_document.h"

namespace zel {

bool ReadSystemConfigValue(const std::wstring& file, const std::wstring& key, std::wstring& value) {
  if (!Files().Exists(file)) return false;
  XmlDocument document;
  if (!LoadEncryptedDocument(document, file) || !document.FindElem(L"root")) return false;
  document.IntoElem();
  if (!document.FindElem(key)) return false;
  value = document.GetData();
  return true;
}

}  // namespace zel
