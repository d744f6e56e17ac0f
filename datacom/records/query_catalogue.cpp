/*
 * Finds a named query's records by scanning, in table order, the named-query spans that four
 * managers export. The first entry whose name matches wins, so a name that two managers share
 * resolves to the earlier manager's entry.
 */
#include "datacom/records/query_catalogue.h"

#include <span>

#include "datacom/content/qv_column_fields.h"
#include "datacom/content/qv_pc_adv_fields.h"
#include "datacom/strategies/qv_quant_plan_fields.h"
#include "datacom/strategies/qv_tier_plan_fields.h"

namespace zel {

namespace {

// One line per manager with named queries.
const std::span<const NamedQueryRecords> kManagerQueries[] = {
    kQuantPlanNamedQueries,
    kPcAdvNamedQueries,
    kTierPlanNamedQueries,
    kColumnNamedQueries,
};

}  // namespace

const NamedQueryRecords* FindNamedQueryRecords(std::string_view name) {
  for (std::span<const NamedQueryRecords> manager : kManagerQueries) {
    for (const NamedQueryRecords& records : manager) {
      // The returned pointer points into a manager's constant table, so it stays valid for the
      // program's life.
      if (records.name == name) return &records;
    }
  }
  return nullptr;
}

}  // namespace zel
