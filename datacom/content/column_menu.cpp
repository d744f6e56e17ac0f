#include "datacom/content/column_menu.h"

#include <stdexcept>
#include <string_view>
#include <utility>

#include "datacom/content/qv_column_fields.h"
#include "datacom/kit/answer_budget.h"
#include "datacom/kit/answer_reading.h"

namespace zel {

namespace {

// One array of nodes under way: the next element to read, where its nodes go, and the node that owns them (none
// at the top), which joins its own list once they are all read.
struct MenuLevel {
  const Json::Value* array;
  Json::ArrayIndex next = 0;
  std::vector<std::shared_ptr<QVColumnDyna>>* nodes;
  std::shared_ptr<QVColumnDyna> owner;
};

constexpr std::string_view kChildren = "children";

bool HasElements(const Json::Value& value) { return value.isArray() && !value.empty(); }

// An array of nodes being copied into the kept menu: the next element to copy and where it goes.
struct CopyLevel {
  const Json::Value* from;
  Json::ArrayIndex next = 0;
  Json::Value* to;
};

// The node's members that its field table reads, without its children.
Json::Value NodeMembers(const Json::Value& node) {
  Json::Value kept(Json::objectValue);
  for (const FieldRow<QVColumnDyna>& row : RecordFields(Tag<QVColumnDyna>{})) {
    if (!row.read) continue;
    if (const Json::Value* member = node.find(row.member.data(), row.member.data() + row.member.size())) {
      kept[std::string(row.member)] = *member;
    }
  }
  return kept;
}

}  // namespace

void ReadMenuNodes(const Json::Value& array, std::vector<std::shared_ptr<QVColumnDyna>>& nodes) {
  if (!HasElements(array)) return;
  std::vector<MenuLevel> levels;
  levels.push_back({&array, 0, &nodes, nullptr});
  while (!levels.empty()) {
    MenuLevel& level = levels.back();
    if (level.next == level.array->size()) {
      std::shared_ptr<QVColumnDyna> owner = std::move(level.owner);
      levels.pop_back();
      if (owner) levels.back().nodes->push_back(std::move(owner));
      continue;
    }
    const Json::Value& element = (*level.array)[level.next++];
    ChargeRecords<QVColumnDyna>(1);
    auto node = std::make_shared<QVColumnDyna>();
    ReadFields(element, *node);
    if (node->showName.empty()) node->showName = node->menuName;
    const Json::Value& children = Member(element, kChildren);
    if (!HasElements(children)) {
      level.nodes->push_back(std::move(node));
      continue;
    }
    if (levels.size() > kMaxMenuDepth) throw std::length_error("column menu nested too deep");
    std::vector<std::shared_ptr<QVColumnDyna>>* child_nodes = &node->children;
    levels.push_back({&children, 0, child_nodes, std::move(node)});
  }
}

std::string MenuText(const Json::Value& root) {
  Json::Value menu(Json::objectValue);
  Json::Value& top = menu["resObject"] = Json::Value(Json::arrayValue);
  const Json::Value& nodes = Member(root, "resObject");
  std::vector<CopyLevel> levels;
  if (nodes.isArray()) levels.push_back({&nodes, 0, &top});
  while (!levels.empty()) {
    CopyLevel& level = levels.back();
    if (level.next == level.from->size()) {
      levels.pop_back();
      continue;
    }
    const Json::Value& element = (*level.from)[level.next++];
    Json::Value& copy = level.to->append(element.isObject() ? NodeMembers(element) : element);
    const Json::Value* children =
        element.isObject() ? element.find(kChildren.data(), kChildren.data() + kChildren.size()) : nullptr;
    if (!children) continue;
    if (!children->isArray()) {
      copy[std::string(kChildren)] = *children;
      continue;
    }
    Json::Value& kept_children = copy[std::string(kChildren)] = Json::Value(Json::arrayValue);
    levels.push_back({children, 0, &kept_children});
  }
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  // Texts go out byte for byte, as the answer gave them.
  writer["emitUTF8"] = true;
  return Json::writeString(writer, menu);
}

}  // namespace zel
