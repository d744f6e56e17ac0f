#include "datacom/plugin/url_table.h"

#include <filesystem>
#include <system_error>

#include "configcrypt/encrypted_document.h"
#include "platform/app/program_folder.h"
#include "platform/text/wide_text.h"
#include "platform/xml/xml_document.h"

namespace zel {

bool LoadUrlConfig(UrlTable& table) {
  // A folder that cannot be entered leaves the current directory as it was.
  std::error_code ignored;
  std::filesystem::current_path(std::filesystem::path(WideToUtf8(ProgramFolder())), ignored);

  XmlDocument document;
  if (!LoadEncryptedDocument(document, L"Config//urlcom.xml")) return false;
  if (!document.FindElem(L"root")) return false;
  document.IntoElem();
  while (document.FindElem()) {
    auto& interfaces = table[WideToUtf8(document.GetTagName())];
    document.IntoElem();
    while (document.FindElem()) interfaces[WideToUtf8(document.GetTagName())] = WideToUtf8(document.GetData());
    document.OutOfElem();
  }
  return !table.empty();
}

}  // namespace zel
