// Gzip-compressed bodies for local servers that answer with "Content-Encoding: gzip". Any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zel {

// `bytes` as one gzip member.
std::string Gzip(std::string_view bytes);

// A JSON array of copies of `element`, exactly `length` bytes long (blanks after its closing bracket), compressed
// piece by piece so that the text itself is never held whole.
std::string GzipJsonList(std::string_view element, size_t length);

}  // namespace zel
