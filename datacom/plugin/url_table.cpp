#include "datacom/plugin/url_table.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "configcrypt/encrypted_document.h"
#include "platform/app/program_folder.h"
#include "platform/fs/contained_folder.h"
#include "platform/text/wide_text.h"
#include "platform/xml/xml_document.h"

namespace zel {

namespace {

constexpr std::string_view kFolder = "Config";
constexpr std::string_view kPlainName = "urlcom.xml";
constexpr std::string_view kEncryptedName = "urlcom.xml.yt";

// The table's document from the plain file when there is one, else from the encrypted one; the file's name in the
// program folder. None when neither gives a document, with `unreadable` saying why when there is a file.
std::optional<std::string> LoadTableDocument(XmlDocument& document, std::string& unreadable) {
  // Relative to the current directory, which the load has made the program folder or left as it was.
  ContainedFolder config(std::filesystem::path(kFolder), {}, /*create=*/false);
  if (!config.ok()) {
    if (!config.missing()) unreadable = config.cause();
    return std::nullopt;
  }
  std::string bytes;
  std::string_view name = kPlainName;
  ContainedFolder::Read read = config.ReadFile(name, kMaxEncryptedDocumentBytes, bytes);
  if (read == ContainedFolder::Read::kMissing) {
    name = kEncryptedName;
    read = config.ReadFile(name, kMaxEncryptedDocumentBytes, bytes);
  }
  if (read == ContainedFolder::Read::kMissing) return std::nullopt;
  if (read == ContainedFolder::Read::kRefused) {
    unreadable = std::string(kFolder) + "/" + config.cause();
    return std::nullopt;
  }
  const std::string file = std::string(kFolder) + "/" + std::string(name);
  std::string cause;
  if (name == kPlainName) {
    if (document.LoadBytes(bytes)) return file;
    cause = "does not parse: " + WideToUtf8(document.GetError());
  } else if (LoadEncryptedBytes(document, bytes, cause)) {
    return file;
  }
  unreadable = file + ": " + cause;
  return std::nullopt;
}

}  // namespace

UrlTableLoad LoadUrlConfig(UrlTable& table) {
  // A folder that cannot be entered leaves the current directory as it was.
  std::error_code ignored;
  std::filesystem::current_path(std::filesystem::path(WideToUtf8(ProgramFolder())), ignored);

  UrlTableLoad load;
  XmlDocument document;
  std::optional<std::string> file = LoadTableDocument(document, load.unreadable);
  if (!file) return load;
  if (!document.FindElem(L"root")) {
    load.unreadable = *file + ": no element \"root\"";
    return load;
  }
  document.IntoElem();
  while (document.FindElem()) {
    auto& interfaces = table[WideToUtf8(document.GetTagName())];
    document.IntoElem();
    while (document.FindElem()) interfaces[WideToUtf8(document.GetTagName())] = WideToUtf8(document.GetData());
    document.OutOfElem();
  }
  load.loaded = !table.empty();
  return load;
}

}  // namespace zel
