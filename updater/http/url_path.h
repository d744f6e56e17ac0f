// The path part of an address built from names in a file list: each segment percent-encoded as UTF-8, so that a
// space, "#", "%", "?" or a non-ASCII letter in a name reaches the server as part of that name. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace zel {

// `path` (UTF-8, segments separated by "/") with every byte of each segment other than the unreserved letters,
// digits and "-._~" written as "%XX"; the separators stay.
std::string EscapeUrlPath(std::string_view path);

}  // namespace zel
