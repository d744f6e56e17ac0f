#include "host/datamgr/json_text.h"

#include <memory>
#include <new>

namespace zel {

bool ParseJsonText(std::string_view text, Json::Value& value, std::string& error) {
  try {
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = kMaxJsonDepth;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &value, &error);
  } catch (const Json::Exception&) {
    // The reader throws only when the text nests deeper than its stack limit.
    error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  value = Json::Value();
  return false;
}

}  // namespace zel
