// Parsing the JSON text of an answer, or of an answer kept in the host's store, within the answer's budget: the
// tree that the text could make is charged before the parse. Any thread; the budget is the calling thread's
// (answer_budget.h).
#pragma once

#include <json/json.h>

#include <exception>
#include <string>
#include <string_view>

namespace zel {

// Memory ran out while the JSON tree was made (not its records): the tree made so far is gone.
class ParseOutOfMemory : public std::exception {
 public:
  const char* what() const noexcept override { return "out of memory while parsing the answer"; }
};

// Parses `text` into `root` after a leading UTF-8 byte-order mark, when there is one. Charges the tree the text could
// make to the open budget first: throws AnswerRefused, before any of it is made, when it would pass the budget;
// ParseOutOfMemory when memory runs out on the way. False when the text is not JSON, with why in `error` (if given);
// `root` then holds what the reader made before it stopped. Comments are skipped, not kept.
bool ParseAnswerText(std::string_view text, Json::Value& root, std::string* error = nullptr);

}  // namespace zel
