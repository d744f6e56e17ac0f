/*
 * Parses text into a jsoncpp value with nesting limited to kMaxJsonDepth. Every reader failure,
 * depth overrun or allocation failure becomes a HostStatus failure rather than an exception.
 */
#include "host/datamgr/json_text.h"

#include <memory>
#include <new>
#include <string>

namespace zel {

HostStatusOr<Json::Value> ParseJsonText(std::string_view text) {
  try {
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = kMaxJsonDepth;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string error;
    // The reader's own message becomes the cause.
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &error)) {
      return HostStatus::Failure(std::move(error));
    }
    return value;
  } catch (const Json::Exception&) {
    // The reader throws only when the text nests deeper than its stack limit.
    return HostStatus::Failure("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  } catch (const std::bad_alloc&) {
    return HostStatus::Failure("out of memory");
  }
}

}  // namespace zel
