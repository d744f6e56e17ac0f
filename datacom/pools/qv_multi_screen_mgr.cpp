#include "datacom/pools/qv_multi_screen_mgr.h"

#include <string>

#include "datacom/core/answer_reading.h"
#include "datacom/core/interface_request.h"
#include "datacom/core/register_manager.h"
#include "datacom/core/request_values.h"
#include "datacom/core/shared_text.h"
#include "datacom/pools/multi_screen_query_text.h"

namespace zel {

namespace {

const RegisterManager<QVMultiScreenMgr> kRegistration(ManagerSlot::kMultiScreen);

constexpr char kModule[] = "multiscreen";

constexpr CodeText kStockPoolSortFields[] = {
    {1, "hongSignalCount"},
    {2, "pxChangeRate"},
    {3, "plateHot"},
};

// The screener's texts arrive in UTF-8 and go through the component's own decoder.
std::wstring ReadUtf8Text(const Json::Value& object, std::string_view name) {
  return datacom::DecodeUtf8(ReadString(object, name));
}

void ReadOption(const Json::Value& element, QVMultiScreenOption& option) {
  option.code = ReadUtf8Text(element, "code");
  option.name = ReadUtf8Text(element, "name");
  option.choose = ReadBool(element, "choose");
}

constexpr MemberField<QVMultiScreenStock> kStockNumberFields[] = {
    {"symbol", &QVMultiScreenStock::stock},
    {"lastPx", &QVMultiScreenStock::lastPx},
    {"pxChangeRate", &QVMultiScreenStock::pxChangeRate},
    {"hongSignalCount", &QVMultiScreenStock::hongSignalCount},
    {"lightOne", &QVMultiScreenStock::lightOne},
    {"lightOneColor", &QVMultiScreenStock::lightOneColor},
    {"lightTwo", &QVMultiScreenStock::lightTwo},
    {"lightTwoColor", &QVMultiScreenStock::lightTwoColor},
    {"lightThree", &QVMultiScreenStock::lightThree},
    {"lightThreeColor", &QVMultiScreenStock::lightThreeColor},
    {"lightFour", &QVMultiScreenStock::lightFour},
    {"lightFourColor", &QVMultiScreenStock::lightFourColor},
    {"lightFive", &QVMultiScreenStock::lightFive},
    {"lightFiveColor", &QVMultiScreenStock::lightFiveColor},
    {"plateHot", &QVMultiScreenStock::plateHot},
};

struct Utf8TextField {
  std::string_view name;
  std::wstring QVMultiScreenStock::*field;
};

constexpr Utf8TextField kStockTextFields[] = {
    {"name", &QVMultiScreenStock::name},
    {"signalSet", &QVMultiScreenStock::signalSet},
    {"zhuLiDongXiang", &QVMultiScreenStock::zhuLiDongXiang},
    {"duoKongShort", &QVMultiScreenStock::duoKongShort},
    {"duoKongMiddle", &QVMultiScreenStock::duoKongMiddle},
    {"gnPlateCode", &QVMultiScreenStock::gnPlateCode},
    {"gnPlateName", &QVMultiScreenStock::gnPlateName},
};

void ReadStock(const Json::Value& element, QVMultiScreenStock& stock) {
  ReadFields(element, stock, kStockNumberFields);
  for (const Utf8TextField& entry : kStockTextFields) stock.*entry.field = ReadUtf8Text(element, entry.name);
}

struct OptionGroup {
  const char* name;
  std::vector<QVMultiScreenOption> QVMultiScreenFilterOptionsInfo::*options;
};

constexpr OptionGroup kOptionGroups[] = {
    {"hongSignal", &QVMultiScreenFilterOptionsInfo::hongSignal},
    {"signalSet", &QVMultiScreenFilterOptionsInfo::signalSet},
    {"zhuLiDongXiang", &QVMultiScreenFilterOptionsInfo::zhuLiDongXiang},
    {"duoKongShort", &QVMultiScreenFilterOptionsInfo::duoKongShort},
    {"duoKongMiddle", &QVMultiScreenFilterOptionsInfo::duoKongMiddle},
};

}  // namespace

void QVMultiScreenMgr::Init() {
  static constexpr HandlerEntry<QVMultiScreenMgr> kHandlers[] = {
      {50015, &QVMultiScreenMgr::OnFilterOptionsRequest},
      {50016, &QVMultiScreenMgr::OnStockPoolRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVMultiScreenMgr::OnFilterOptionsRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseFilterOptions, {kModule, "filterOptions"});
}

void QVMultiScreenMgr::OnStockPoolRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseStockPool, {kModule, "stockPool", SendMethod::kPost},
                       [](QVMultiScreenStockPoolRequest& asked, ParamReqInfo& request) {
                         request.secondOption = 1;
                         AddParams(request, {
                                                {"sortField", TextOfCode(asked.sortField, kStockPoolSortFields)},
                                                {"sortType", SortOrderText(asked.sortType, SortOrderScheme::kDescAsc)},
                                                {"pageNo", asked.pageNo},
                                                {"pageSize", asked.pageSize},
                                                {"onlyOptional", asked.onlyOptional},
                                                {"hongSignal", CodeArrayText(asked.hongSignal)},
                                                {"plateHot", PlateHotRangeText(asked.plateHotMin, asked.plateHotMax)},
                                                {"signalSet", CodeArrayText(asked.signalSet)},
                                                {"zhuLiDongXiang", CodeArrayText(asked.zhuLiDongXiang)},
                                                {"duoKongShort", CodeArrayText(asked.duoKongShort)},
                                                {"duoKongMiddle", CodeArrayText(asked.duoKongMiddle)},
                                            });
                       });
}

void QVMultiScreenMgr::ParseFilterOptions(std::shared_ptr<QVMultiScreenFilterOptionsRequest>&,
                                          QVMultiScreenFilterOptionsResponse& response, const Json::Value& root) {
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload) return;
  auto info = std::make_shared<QVMultiScreenFilterOptionsInfo>();
  response.data = info;
  if (!payload->isObject()) return;
  info->plateHotMax = ReadDouble(Member(*payload, "plateHot"), "max");
  info->plateHotMin = ReadDouble(Member(*payload, "plateHot"), "min");
  for (const OptionGroup& group : kOptionGroups) {
    FillByPosition(Member(*payload, group.name), (*info).*group.options, ReadOption);
  }
}

void QVMultiScreenMgr::ParseStockPool(std::shared_ptr<QVMultiScreenStockPoolRequest>& request,
                                      QVMultiScreenStockPoolResponse& response, const Json::Value& root) {
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload) return;
  response.request = request;
  auto info = std::make_shared<QVMultiScreenStockPoolInfo>();
  response.data = info;
  if (!payload->isObject()) return;
  info->total = ReadUInt(*payload, "total");
  FillByPosition(Member(*payload, "stockList"), info->stockList, ReadStock);
}

}  // namespace zel
