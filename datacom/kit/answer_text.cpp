#include "datacom/kit/answer_text.h"

#include <new>

#include "datacom/kit/answer_budget.h"
#include "datacom/kit/json_tree_bytes.h"

namespace zel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool ParseAnswerText(std::string_view text, Json::Value& root) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  ChargeTree(JsonTreeBytes(text));
  try {
    Json::Reader reader;
    return reader.parse(text.data(), text.data() + text.size(), root, /*collectComments=*/false);
  } catch (const std::bad_alloc&) {
    root = Json::Value();
    throw ParseOutOfMemory();
  }
}

}  // namespace zel
