/*
 * Turns the encrypted-document loader's outcome into a Status. The path is split into a root
 * folder and a name relative to it, then the loader runs, and each outcome maps to one code. An
 * exception the loader throws becomes kIoError, so it never reaches the caller.
 */
#include "updater/common/config_document.h"

#include <filesystem>
#include <stdexcept>

#include "platform/app/program_folder.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

// Neither the plain file nor its ".yt" form is there.
constexpr char kNoDocument[] = "文件不存在或无法解密";

}  // namespace

Status LoadConfigDocument(XmlDocument& document, const std::wstring& path, size_t max_bytes) {
  const std::wstring program_folder = ProgramFolder();
  std::filesystem::path root;
  std::filesystem::path relative;
  // The path must be longer than the program folder to be split there; a path equal to the folder
  // goes to the other branch.
  if (path.starts_with(program_folder) && path.size() > program_folder.size()) {
    root = WideToUtf8(program_folder);
    relative = WideToUtf8(path.substr(program_folder.size()));
  } else {
    const std::filesystem::path file(WideToUtf8(path));
    // A bare file name has no parent, so it is read from the current folder ".".
    root = file.has_parent_path() ? file.parent_path() : ".";
    relative = file.filename();
  }
  std::string cause;
  DocumentLoad load = DocumentLoad::kUnusable;
  try {
    load = LoadEncryptedDocumentAt(document, root, relative, max_bytes, cause);
  } catch (const std::exception& failure) {
    return Status::IoError(failure.what());
  }
  switch (load) {
    case DocumentLoad::kLoaded:
      return {};
    case DocumentLoad::kMissing:
      return Status::NotFound(kNoDocument);
    case DocumentLoad::kRefused:
      return Status::Refused(cause);
    case DocumentLoad::kUnusable:
      break;
  }
  // A text that does not parse is known by the parser's words.
  if (!document.GetError().empty()) return Status::Corrupt(WideToUtf8(document.GetError()));
  // With no parser error, the loader's own cause says why the text could not be decrypted.
  return Status::Corrupt("无法解密：" + cause);
}

}  // namespace zel
