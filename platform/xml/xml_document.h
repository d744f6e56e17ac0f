// An XML document walked element by element: a current position at one level, entered and left.
// One document belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace zel {

class XmlDocument {
 public:
  // Parses a file's bytes that the caller read (no link followed, no FIFO waited on); the encoding (UTF-8, UTF-16
  // with byte-order mark, ...) is detected.
  bool LoadBytes(std::string_view bytes);
  // Replaces the document with `text` and parses it.
  bool SetDoc(const std::wstring& text);

  // Moves to the next element at the current level, named `tag` when one is given.
  bool FindElem(const std::wstring& tag = {});
  // Makes the current element's children the current level, before the first child.
  bool IntoElem();
  // Returns to the parent level; the parent becomes the current element.
  bool OutOfElem();
  // Back to before the first element of the current level.
  void ResetMainPos();
  // Back to before the first top-level element.
  void ResetPos();

  std::wstring GetTagName() const;
  // The current element's text, entities decoded; empty when it has none.
  std::wstring GetData() const;
  std::wstring GetAttrib(const std::wstring& name) const;
  // Why the last load or parse failed; empty after a success.
  const std::wstring& GetError() const { return error_; }

 private:
  bool Parse(const void* data, size_t size);

  pugi::xml_document document_;
  pugi::xml_node level_;
  pugi::xml_node current_;
  std::wstring error_;
};

}  // namespace zel
