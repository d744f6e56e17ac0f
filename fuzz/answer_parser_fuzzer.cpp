// Feeds each input as the server's answer to every request type that a manager registers: the host's data manager
// dispatches the request, the handler sends it, and a transport that answers at once with the input hands it to the
// request's own completion, which caches it, parses it, runs the manager's parser and packages the response for
// the window. The address table names every interface, the local strategy lists (which hold the input too) and a
// page-address format; the host keeps a data folder, so that the stores, their writing thread and the named
// queries that read them back take the input as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datacom/include/qv_column_records.h"
#include "datacom/include/qv_pc_adv_records.h"
#include "datacom/include/qv_quant_plan_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/include/qv_tier_plan_records.h"
#include "datacom/plugin/qv_business_manager.h"
#include "datacom/records/query_catalogue.h"
#include "datacom/records/request_catalogue.h"
#include "datacom/records/request_interfaces.h"
#include "fuzz/fuzz_folder.h"
#include "host/datamgr/c_data_mgr.h"
#include "host/datamgr/host_profile.h"
#include "host/datamgr/host_session.h"
#include "host/datamgr/transport.h"
#include "host/environment/c_global_env.h"
#include "platform/com/com_ptr.h"

namespace zel {
namespace {

// The parameter blocks that get each request past its handler's conditions (a stock code, a group, a valid
// day) or onto the parser's path that only a parameter opens (an ETF strategy's enciphered symbols), by field
// name; a type without a line asks with its defaults. One line per such request type.
struct ParameterBlock {
  int32_t requestType;
  const char* fields;
};

constexpr ParameterBlock kParameterBlocks[] = {
    {kEarnScanStockDetail, R"({"stock": {"market": 1, "code": "600000"}})"},
    {kCorePoolStockAll, R"({"onlyOptional": true})"},
    {kCorePoolStockDetail, R"({"stock": {"market": 1, "code": "600000"}})"},
    {kQuantPlanStrategyHold, R"({"strategyType": 201})"},
    {kQuantPlanStrategyRank, R"({"strategyType": 201})"},
    {kTierPlanHome, R"({"groupId": "G1"})"},
    {kTierPlanHolder, R"({"groupId": "G1"})"},
    {kTierPlanRank, R"({"groupId": "G1"})"},
    {kTierPlanInout, R"({"groupId": "G1"})"},
    {kTierPlanHisInout, R"({"groupId": "G1", "tradingDay": {"seconds": 1700006400}})"},
    {kEtfMembersEtfMemberList, R"({"stock": {"market": 1, "code": "510300"}})"},
};

// Entries of the address table that are not interfaces: the local lists, and the page address that a renewal
// reminder fills with its group and the two texts of its request.
struct ConfiguredEntry {
  std::string module;
  std::string name;
  std::string value;
};

constexpr const char* kQuantPlanList = "quantplan.json";
constexpr const char* kTierPlanList = "tierplan.json";

// The local lists by their full paths: the fuzzer reads its corpus relative to the current folder, which the
// address table's load changes and the host puts back.
std::vector<ConfiguredEntry> ConfiguredEntries() {
  return {
      {"quantplan", "list", (FuzzProgramFolder() / kQuantPlanList).string()},
      {"tierplan", "list", (FuzzProgramFolder() / kTierPlanList).string()},
      {"renewnotice", "renewalScanPage", "https://renew.example.test/scan?group=%s&amp;a=%-6s&amp;b=%.4ls"},
  };
}

constexpr const char* kNamedQueries[] = {kColumnDynaQuery, kPcAdvDisplayQuery, kTierPlanListQuery, kQuantPlanListQuery,
                                         kQuantPlanDetailQuery};

// Every interface at an address that nobody serves: the transport answers in its place.
std::string AddressTable() {
  std::map<std::string, std::string> modules;
  for (const RequestInterface& interface : AllRequestInterfaces()) {
    std::string name(interface.name);
    modules[std::string(interface.module)] +=
        "<" + name + ">http://127.0.0.1:9/" + std::string(interface.module) + "/" + name + "</" + name + ">";
  }
  for (const ConfiguredEntry& entry : ConfiguredEntries()) {
    modules[entry.module] += "<" + entry.name + ">" + entry.value + "</" + entry.name + ">";
  }
  std::string table = "<root>";
  for (const auto& [module, entries] : modules) table += "<" + module + ">" + entries + "</" + module + ">";
  return table + "</root>";
}

// Answers every exchange with the current input, on the sending thread.
class InputTransport : public Transport {
 public:
  void Send(const ParamReqInfo&, HttpMethod, Completion done) override { done(ExchangeResult::Answered(answer)); }

  std::string answer;
};

struct FuzzHost {
  FuzzHost() {
    // The address table is looked for in the program folder, and its load makes that folder the current one.
    const std::filesystem::path& folder = FuzzProgramFolder();
    const std::string table = AddressTable();
    WriteFuzzFile(folder / "Config" / "urlcom.xml", reinterpret_cast<const uint8_t*>(table.data()), table.size());
    const std::filesystem::path fuzzer_folder = std::filesystem::current_path();
    QVBusinessManager::GetInstance().GetUrl("column", "columndyna");
    std::filesystem::current_path(fuzzer_folder);
    SetHostDataFolder(folder / "data");
    // Signed in, so that handlers that need a user send their requests too; one profile per client edition,
    // since the edition chooses some requests' form and parser. Watch lists, so that answers narrowed to them
    // reach the host's groups.
    for (bool tzqv : {false, true}) {
      auto profile = std::make_shared<HostProfile>();
      profile->userId = "10001";
      profile->userToken = "t0k3n";
      profile->tzqv = tzqv;
      profile->markets = {{1, "SH", "", {}}, {2, "SZ", "", {}}};
      profile->allStocksGroup = L"全部";
      profile->watchLists = {{L"自选股", {{1, "600000"}, {2, "000001"}}}};
      editions.push_back(profile);
    }
    SetHostProfile(editions.front());
    auto owned_transport = std::make_unique<InputTransport>();
    transport = owned_transport.get();
    data_mgr = ComPtr<CDataMgr>(new CDataMgr(std::move(owned_transport)));
    env = ComPtr<CGlobalEnv>(new CGlobalEnv());
    env->SetDataMgr(data_mgr.get());
    CGlobalEnv::SetGlobalEnv(env);
    // The window takes every package at once, so none piles up.
    data_mgr->SetDataArrivalSink([this](const CDataMgr::DataArrival& arrival) { env->TakePackage(arrival.lparam); });
    QVBusinessManager::GetInstance().Init();
    for (const ParameterBlock& block : kParameterBlocks) {
      const RequestRecords* records = FindRequestRecords(block.requestType);
      Json::Value fields;
      std::string error;
      if (!records || !Json::Reader().parse(block.fields, fields)) std::abort();
      parameters[block.requestType] = records->makeRequest(fields, error);
      if (!parameters[block.requestType]) std::abort();
    }
  }

  InputTransport* transport = nullptr;
  ComPtr<CDataMgr> data_mgr;
  ComPtr<CGlobalEnv> env;
  std::map<int32_t, std::shared_ptr<void>> parameters;
  std::vector<std::shared_ptr<const HostProfile>> editions;
};

FuzzHost& Host() {
  static FuzzHost* host = new FuzzHost();
  return *host;
}

}  // namespace
}  // namespace zel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zel::FuzzHost& host = zel::Host();
  host.transport->answer.assign(reinterpret_cast<const char*>(data), size);
  for (const char* list : {zel::kQuantPlanList, zel::kTierPlanList}) {
    zel::WriteFuzzFile(zel::FuzzProgramFolder() / list, data, size);
  }
  for (const auto& edition : host.editions) {
    zel::SetHostProfile(edition);
    for (int32_t type = zel::kFirstRequestType; type <= zel::kLastRequestType; ++type) {
      zel::QvRequest request;
      request.requestType = type;
      auto block = host.parameters.find(type);
      request.parameters = block == host.parameters.end() ? nullptr : block->second.get();
      host.data_mgr->DispatchRequest(zel::QVManagerType::kDataCom, &request);
    }
    for (const char* name : zel::kNamedQueries) {
      Json::Value fields(Json::objectValue);
      std::string error;
      host.data_mgr->SendSyncNotification(name, zel::FindNamedQueryRecords(name)->makeMessage(fields, error));
    }
  }
  return 0;
}
