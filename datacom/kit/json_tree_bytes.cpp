#include "datacom/kit/json_tree_bytes.h"

#include <json/json.h>

#include <algorithm>
#include <bitset>

namespace zel {

namespace {

// What glibc's allocator takes for a block of `bytes`: a header of one word, rounded up to 16, at least 32.
constexpr size_t Block(size_t bytes) { return std::max<size_t>(32, (bytes + sizeof(size_t) + 15) / 16 * 16); }

// An element or member: a node of its container's std::map, with the tree's links, its key and its value.
constexpr size_t kNodeBytes = Block(4 * sizeof(void*) + sizeof(Json::Value::ObjectValues::value_type));
// An array or object: the map itself.
constexpr size_t kContainerBytes = Block(sizeof(Json::Value::ObjectValues));
// A text or member name: a block of its decoded bytes (never more than it takes in the answer) and a short prefix,
// which this much covers with the header and the rounding.
constexpr size_t kTextBytes = 32;

// Levels whose kind is tracked; the reader stops far above (1000). Deeper, a level counts as an array, whose
// separators are nodes: more, never less.
constexpr size_t kTrackedDepth = 4096;

}  // namespace

size_t JsonTreeBytes(std::string_view text) {
  size_t nodes = 0;
  size_t containers = 0;
  size_t texts = 0;
  size_t text_bytes = 0;
  size_t longest_text = 0;
  // Which open levels are objects.
  std::bitset<kTrackedDepth> in_object;
  size_t depth = 0;
  // An array just opened, with nothing but blanks since: the reader makes no element when "]" follows.
  bool array_opened = false;
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const char c = *at++;
    switch (c) {
      case ' ':
      case '\t':
      case '\r':
      case '\n':
        continue;
      case '"': {
        // As the reader reads a text: a backslash takes the next character with it.
        const char* start = at;
        while (at < end && *at != '"') at += *at == '\\' && at + 1 < end ? 2 : 1;
        const auto length = static_cast<size_t>(at - start);
        text_bytes += length;
        longest_text = std::max(longest_text, length);
        ++texts;
        if (at < end) ++at;
        break;
      }
      case '/':
        // Comments are skipped between tokens, as the reader skips them.
        if (at < end && *at == '*') {
          const std::string_view rest(at + 1, static_cast<size_t>(end - at - 1));
          const size_t close = rest.find("*/");
          at = close == std::string_view::npos ? end : rest.data() + close + 2;
        } else if (at < end && *at == '/') {
          while (at < end && *at != '\n' && *at != '\r') ++at;
        }
        break;
      case '[':
      case '{':
        ++containers;
        if (depth < kTrackedDepth) in_object[depth] = c == '{';
        ++depth;
        if (c == '[') {
          ++nodes;
          array_opened = true;
          continue;
        }
        break;
      case ']':
      case '}':
        if (c == ']' && array_opened) --nodes;
        if (depth > 0) --depth;
        break;
      case ',':
        if (depth == 0 || depth > kTrackedDepth || !in_object[depth - 1]) ++nodes;
        break;
      case ':':
        // Every member of an object follows its name and a colon.
        ++nodes;
        break;
      default:
        break;
    }
    array_opened = false;
  }
  return nodes * kNodeBytes + containers * kContainerBytes + texts * kTextBytes + text_bytes + longest_text;
}

}  // namespace zel
