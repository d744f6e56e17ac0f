#include "datacom/content/column_menu.h"

#include <stdexcept>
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

bool HasElements(const Json::Value& value) { return value.isArray() && !value.empty(); }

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
    const Json::Value& children = Member(element, "children");
    if (!HasElements(children)) {
      level.nodes->push_back(std::move(node));
      continue;
    }
    if (levels.size() > kMaxMenuDepth) throw std::length_error("column menu nested too deep");
    std::vector<std::shared_ptr<QVColumnDyna>>* child_nodes = &node->children;
    levels.push_back({&children, 0, child_nodes, std::move(node)});
  }
}

}  // namespace zel
