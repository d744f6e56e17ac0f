#include "host/program/indented_json.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <sstream>
#include <string_view>

namespace zel {

namespace {

constexpr std::string_view kIndentation = "  ";

// The library's writer lays out objects and arrays the same way; it prints doubles with 17 digits through the C
// library, so doubles and the layout are written here, and every other value by the library.
class IndentedWriter {
 public:
  IndentedWriter() {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = std::string(kIndentation);
    builder["emitUTF8"] = true;
    scalar_writer_.reset(builder.newStreamWriter());
  }

  std::string Write(const Json::Value& value) {
    WriteValue(value);
    return std::move(text_);
  }

 private:
  void WriteValue(const Json::Value& value) {
    switch (value.type()) {
      case Json::realValue:
        text_ += DoubleText(value);
        break;
      case Json::arrayValue:
        WriteArray(value);
        break;
      case Json::objectValue:
        WriteObject(value);
        break;
      default:
        text_ += ScalarText(value);
        break;
    }
  }

  void WriteArray(const Json::Value& array) {
    if (array.empty()) {
      text_ += "[]";
      return;
    }
    WriteOnNewLine("[");
    indent_ += kIndentation;
    for (Json::ArrayIndex index = 0; index < array.size(); ++index) {
      if (index > 0) text_ += ",";
      if (!on_new_line_) NewLine();
      on_new_line_ = true;
      WriteValue(array[index]);
      on_new_line_ = false;
    }
    indent_.resize(indent_.size() - kIndentation.size());
    WriteOnNewLine("]");
  }

  void WriteObject(const Json::Value& object) {
    if (object.empty()) {
      text_ += "{}";
      return;
    }
    WriteOnNewLine("{");
    indent_ += kIndentation;
    bool first = true;
    for (auto member = object.begin(); member != object.end(); ++member) {
      if (!first) text_ += ",";
      first = false;
      WriteOnNewLine(ScalarText(Json::Value(member.name())));
      text_ += " : ";
      WriteValue(*member);
    }
    indent_.resize(indent_.size() - kIndentation.size());
    WriteOnNewLine("}");
  }

  void NewLine() {
    text_ += '\n';
    text_ += indent_;
  }

  void WriteOnNewLine(std::string_view piece) {
    if (!on_new_line_) NewLine();
    text_ += piece;
    on_new_line_ = false;
  }

  std::string DoubleText(const Json::Value& value) {
    const double number = value.asDouble();
    if (!std::isfinite(number)) return ScalarText(value);
    // The shortest round trip takes at most 24 characters.
    char digits[32];
    auto result = std::to_chars(digits, digits + sizeof(digits), number);
    std::string text(digits, result.ptr);
    // Written as a double, so that it reads back as one.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
  }

  std::string ScalarText(const Json::Value& value) {
    std::ostringstream text;
    scalar_writer_->write(value, &text);
    return text.str();
  }

  std::unique_ptr<Json::StreamWriter> scalar_writer_;
  std::string text_;
  std::string indent_;
  // The writer starts on a line of its own.
  bool on_new_line_ = true;
};

}  // namespace

std::string IndentedJson(const Json::Value& value) { return IndentedWriter().Write(value); }

}  // namespace zel
