// Out-of-line copies of the members that the host's data-manager header defines inline: the host looks them up in
// the plug-in, so the plug-in carries them for the version script to export.
#include <tuple>

#include "host/datamgr/c_data_mgr.h"

namespace zel {

namespace {

[[gnu::used]] constexpr auto kInlineMembers = std::make_tuple(
    &CDataMgr::SetSendExDataMessage, &CDataMgr::SetPostExDataMessage, &CDataMgr::SetSendBroadcastCommand,
    &CDataMgr::SetPostBroadcastCommand, &CDataMgr::GetIndPoolApplyInfo);

}  // namespace

}  // namespace zel
