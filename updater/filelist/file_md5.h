// MD5 of a file's whole content. Any thread.
#pragma once

#include <string>

namespace zel {

// 32 lowercase hexadecimal characters, or an empty text when the file cannot be read.
std::wstring GetFileMd5(const std::wstring& path);

}  // namespace zel
