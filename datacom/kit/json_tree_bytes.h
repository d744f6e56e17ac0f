// What jsoncpp's reader can take to parse a JSON text, found by one pass over the text that builds nothing, so that
// an answer too large to parse is refused before its parse is paid for. Any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace zel {

// At least the memory of the tree that Json::Reader builds from `text` (its comments skipped, whatever part of the
// text it gets through before an error), with glibc's allocator: each element or member a node of its container's
// map, each array or object its map, each text and member name a block of its own, and the largest text's decoding
// on the way.
size_t JsonTreeBytes(std::string_view text);

}  // namespace zel
