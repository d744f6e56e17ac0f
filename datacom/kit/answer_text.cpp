/*
 * Strips a leading UTF-8 byte-order mark, charges the tree the text could make, then parses with
 * JsonCpp's Reader, giving a failed parse as words and memory exhaustion as ParseOutOfMemory.
 */
#include "datacom/kit/answer_text.h"

#include <new>
#include <vector>

#include "datacom/kit/answer_budget.h"
#include "datacom/kit/json_tree_bytes.h"

namespace zel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool ParseAnswerText(std::string_view text, Json::Value& root, std::string* error) {
  // The mark is removed before the charge and the parse, so the offsets in the error count from
  // after it.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  ChargeTree(JsonTreeBytes(text));
  try {
    Json::Reader reader;
    if (reader.parse(text.data(), text.data() + text.size(), root, /*collectComments=*/false)) return true;
    if (error) {
      std::vector<Json::Reader::StructuredError> errors = reader.getStructuredErrors();
      *error = "the answer is not JSON";
      if (!errors.empty()) {
        *error += ": " + errors.front().message + " at byte " + std::to_string(errors.front().offset_start) + " of " +
                  std::to_string(text.size());
      }
    }
    return false;
  } catch (const std::bad_alloc&) {
    // Emptied so that no partly built tree remains after the throw.
    root = Json::Value();
    throw ParseOutOfMemory();
  }
}

}  // namespace zel
