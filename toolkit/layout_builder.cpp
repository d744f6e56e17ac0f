/*
 * Turns layout XML into a control tree. Each element name selects a control type, the attributes
 * of the element's class are applied before its own, and the elements inside a box become its
 * children, built recursively. BuildLayout reads the window's size and caption from the root
 * Window element and makes its first element that builds the root control.
 */
#include "toolkit/layout_builder.h"

#include <functional>
#include <map>
#include <pugixml.hpp>

#include "platform/text/wide_text.h"
#include "toolkit/box.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/progress.h"
#include "toolkit/tab_box.h"
#include "toolkit/toolkit.h"

namespace zel::ui {

namespace {

std::unique_ptr<Control> MakeControl(const std::string& tag) {
  // Tags match case-sensitively; a tag missing from the table gives null.
  static const std::map<std::string, std::function<std::unique_ptr<Control>()>> kFactories = {
      {"Control", [] { return std::make_unique<Control>(); }},   {"VBox", [] { return std::make_unique<VBox>(); }},
      {"HBox", [] { return std::make_unique<HBox>(); }},         {"TabBox", [] { return std::make_unique<TabBox>(); }},
      {"Label", [] { return std::make_unique<Label>(); }},       {"Button", [] { return std::make_unique<Button>(); }},
      {"Progress", [] { return std::make_unique<Progress>(); }},
  };
  auto found = kFactories.find(tag);
  return found == kFactories.end() ? nullptr : found->second();
}

// Unknown elements are left out together with what they hold.
std::unique_ptr<Control> Build(const pugi::xml_node& node) {
  std::unique_ptr<Control> control = MakeControl(node.name());
  if (!control) return nullptr;
  // Class attributes come first, so the element's own attributes, applied next, override them.
  if (pugi::xml_attribute class_name = node.attribute("class")) {
    ForEachClassAttribute(Utf8ToWide(class_name.value()), [&](const std::wstring& name, const std::wstring& value) {
      control->SetAttribute(name, value);
    });
  }
  for (pugi::xml_attribute attribute : node.attributes()) {
    // The class attribute was handled above and is not a control attribute.
    if (std::string(attribute.name()) == "class") continue;
    control->SetAttribute(Utf8ToWide(attribute.name()), Utf8ToWide(attribute.value()));
  }
  // Only boxes take children, and elements inside any other control are ignored; text and comment
  // nodes are skipped.
  if (auto* box = dynamic_cast<Box*>(control.get())) {
    for (pugi::xml_node child : node.children()) {
      if (child.type() != pugi::node_element) continue;
      if (auto built = Build(child)) box->Add(std::move(built));
    }
  }
  return control;
}

}  // namespace

Layout BuildLayout(const std::string& xml) {
  Layout layout;
  pugi::xml_document document;
  if (!document.load_buffer(xml.data(), xml.size())) return layout;
  pugi::xml_node window = document.child("Window");
  if (!window) return layout;
  // The size is read as a rect whose first two numbers are the width and height, so "400,300"
  // gives 400 by 300; a missing attribute gives 0 by 0.
  Rect size = ParseRect(Utf8ToWide(window.attribute("size").as_string()));
  layout.size = Size{size.left, size.top};
  layout.caption = ParseRect(Utf8ToWide(window.attribute("caption").as_string()));
  for (pugi::xml_node child : window.children()) {
    if (child.type() != pugi::node_element) continue;
    layout.root = Build(child);
    // Leading elements that do not build are skipped; the first one that builds becomes the root.
    if (layout.root) break;
  }
  return layout;
}

}  // namespace zel::ui
