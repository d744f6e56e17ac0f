// The update program's XML files (file lists, settings, the installation's configuration) opened plain or in their
// encrypted ".yt" form, with why one cannot be. Any thread; one document per call.
#pragma once

#include <string>

#include "platform/xml/xml_document.h"
#include "updater/common/status.h"

namespace zel {

// LoadEncryptedDocument of `path` into `document`. A failure says why: the parser's text, "文件不存在或无法解密"
// when neither form could be read or decrypted (kCorrupt), or the crypto library's failure to start (kIoError),
// which LoadEncryptedDocument throws and no caller here may let escape.
Status LoadConfigDocument(XmlDocument& document, const std::wstring& path);

}  // namespace zel
