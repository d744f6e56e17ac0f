/*
 * Keeps a pugixml tree and a two-node cursor: level_, whose children are walked, and current_, an
 * element at that level or null for "before the first". Both loaders end in Parse, which resets
 * the cursor to the top; navigation only moves these two nodes, and every getter returns empty
 * while current_ is null.
 */
#include "platform/xml/xml_document.h"

#include "platform/text/wide_text.h"

namespace zel {

bool XmlDocument::LoadBytes(std::string_view bytes) { return Parse(bytes.data(), bytes.size()); }

bool XmlDocument::SetDoc(const std::wstring& text) {
  std::string utf8 = WideToUtf8(text);
  return Parse(utf8.data(), utf8.size());
}

bool XmlDocument::Parse(const void* data, size_t size) {
  auto result = document_.load_buffer(data, size, pugi::parse_default, pugi::encoding_auto);
  ResetPos();
  if (!result) {
    // The partial tree is dropped so navigation finds nothing, and GetError then holds pugixml's
    // description.
    document_.reset();
    level_ = document_;
    error_ = Utf8ToWide(result.description());
    return false;
  }
  error_.clear();
  return true;
}

bool XmlDocument::FindElem(const std::wstring& tag) {
  std::string name = WideToUtf8(tag);
  // From null the walk starts at the level's first child, otherwise just after current_, so
  // repeated calls with one tag step through every match; text and comment nodes are skipped.
  for (auto node = current_ ? current_.next_sibling() : level_.first_child(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_element && (name.empty() || name == node.name())) {
      current_ = node;
      return true;
    }
  }
  return false;
}

bool XmlDocument::IntoElem() {
  if (!current_) return false;
  level_ = current_;
  current_ = pugi::xml_node();
  return true;
}

bool XmlDocument::OutOfElem() {
  // At the top level there is no parent to return to.
  if (level_ == document_) return false;
  current_ = level_;
  level_ = level_.parent();
  return true;
}

void XmlDocument::ResetMainPos() { current_ = pugi::xml_node(); }

void XmlDocument::ResetPos() {
  level_ = document_;
  current_ = pugi::xml_node();
}

std::wstring XmlDocument::GetTagName() const { return current_ ? Utf8ToWide(current_.name()) : std::wstring(); }

std::wstring XmlDocument::GetData() const { return current_ ? Utf8ToWide(current_.text().get()) : std::wstring(); }

std::wstring XmlDocument::GetAttrib(const std::wstring& name) const {
  if (!current_) return {};
  return Utf8ToWide(current_.attribute(WideToUtf8(name).c_str()).value());
}

}  // namespace zel
