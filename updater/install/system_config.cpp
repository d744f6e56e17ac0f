/*
 * Reads one value from an installation configuration file by loading the document, finding its
 * top-level "root" element and looking up the child named by the key.
 */
#include "updater/install/system_config.h"

#include "platform/fs/file_system.h"
#include "platform/text/wide_text.h"
#include "platform/xml/xml_document.h"
#include "updater/common/config_document.h"

namespace zel {

StatusOr<std::wstring> ReadSystemConfigValue(const std::wstring& file, const std::wstring& key) {
  // Existence is checked first, so a missing file yields NotFound and stays distinct from a file
  // that exists but fails to load or decrypt.
  if (!Files().Exists(file)) return Status::NotFound("文件不存在：" + WideToUtf8(file));
  XmlDocument document;
  Status loaded = LoadConfigDocument(document, file);
  if (!loaded.ok()) return loaded.WithContext("读取配置失败：" + WideToUtf8(file));
  if (!document.FindElem(L"root")) return Status::Corrupt("缺少root元素：" + WideToUtf8(file));
  // Entering "root" limits the search to its direct children; an element of the same name
  // elsewhere is not found.
  document.IntoElem();
  if (!document.FindElem(key)) return Status::NotFound("缺少" + WideToUtf8(key) + "：" + WideToUtf8(file));
  return document.GetData();
}

}  // namespace zel
