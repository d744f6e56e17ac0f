// The update program's XML files (file lists, settings, the installation's configuration) opened plain or in their
// encrypted ".yt" form, with why one cannot be. Any thread; one document per call.
#pragma once

#include <cstddef>
#include <string>

#include "configcrypt/encrypted_document.h"
#include "platform/xml/xml_document.h"
#include "updater/common/status.h"

namespace zel {

// LoadEncryptedDocumentAt of `path` into `document`: a file in the program folder is reached from there without
// following a link (neither a folder on the way nor the file itself), any other from its own folder; only a regular
// file of at most `max_bytes` is read, and nothing waits on a FIFO. A failure says why: "文件不存在或无法解密" when
// neither form is there (kNotFound), "无法解密：" and each cipher's reason (kCorrupt), the parser's text (kCorrupt),
// what stands at the name instead of a regular file (kRefused), or the crypto library's failure to start
// (kIoError), which LoadEncryptedDocumentAt throws and no caller here may let escape.
Status LoadConfigDocument(XmlDocument& document, const std::wstring& path,
                          size_t max_bytes = kMaxEncryptedDocumentBytes);

}  // namespace zel
