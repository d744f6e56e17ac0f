/*
 * Serves the screener's two request types. Init registers one member handler for each type. Each
 * handler passes the host request, a static parser and the endpoint of the module "multiscreen" to
 * SendInterfaceRequest, and the parser fills the response when the answer arrives. The stock-pool
 * handler also turns the asked record into POST parameters: it maps the sort code to a field name,
 * turns each group into an array text and joins the two plate-heat bounds into one range text. The
 * filter-options parser reads the plate-heat bounds by hand before the generic fields.
 */
#include "datacom/pools/qv_multi_screen_mgr.h"

#include <string>

#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/request_values.h"
#include "datacom/pools/multi_screen_query_text.h"
#include "datacom/pools/qv_multi_screen_fields.h"

namespace zel {

namespace {

// Constructed at static initialisation, this registers the manager in the slot kMultiScreen.
const RegisterManager<QVMultiScreenMgr> kRegistration(ManagerSlot::kMultiScreen);

constexpr char kModule[] = "multiscreen";

// Tells the data manager how to send the screening query.
constexpr int32_t kStockPoolOption = 1;

// Maps the host's sort code to the field name that is sent. For example, sortField 2 sends
// "pxChangeRate".
constexpr CodeText kStockPoolSortFields[] = {
    {1, "hongSignalCount"},
    {2, "pxChangeRate"},
    {3, "plateHot"},
};

}  // namespace

void QVMultiScreenMgr::Init() {
  static constexpr HandlerEntry<QVMultiScreenMgr> kHandlers[] = {
      {kMultiScreenFilterOptions, &QVMultiScreenMgr::OnFilterOptionsRequest},
      {kMultiScreenStockPool, &QVMultiScreenMgr::OnStockPoolRequest},
  };
  // Through this registration, each request type in the table reaches its member handler.
  RegisterHandlers(this, kHandlers);
}

void QVMultiScreenMgr::OnFilterOptionsRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseFilterOptions, {kModule, "filterOptions"});
}

void QVMultiScreenMgr::OnStockPoolRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseStockPool, {kModule, "stockPool", SendMethod::kPost},
                       [](QVMultiScreenStockPoolRequest& asked, auto& setup) {
                         // The second option is set on the same setup that carries the parameters.
                         setup.SetSecondOption(kStockPoolOption);
                         setup.Add({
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

void QVMultiScreenMgr::ParseFilterOptions(std::shared_ptr<QVMultiScreenFilterOptionsRequest>& request,
                                          QVMultiScreenFilterOptionsResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataOfObjectRoot,
              [](const Json::Value& payload, QVMultiScreenFilterOptionsInfo& info) {
                // A "plateHot" that is neither an object nor null ends the parse before any group is read.
                info.plateHotMax = ReadDouble(Member(payload, "plateHot"), "max");
                info.plateHotMin = ReadDouble(Member(payload, "plateHot"), "min");
                // The generic fields are read after the bounds. The ByHand rows for the bounds
                // leave these values in place.
                ReadFields(payload, info);
              });
}

void QVMultiScreenMgr::ParseStockPool(std::shared_ptr<QVMultiScreenStockPoolRequest>& request,
                                      QVMultiScreenStockPoolResponse& response, const Json::Value& root) {
  // The typed request comes back only with an answer whose root is an object.
  constexpr AnswerForm kForm{.info = InfoCreation::kWhenRootIsObject, .echoRequest = false};
  // This runs before ParseAnswer. A root that is an array, null or a scalar leaves
  // response.request as it was.
  if (root.isObject()) response.request = request;
  ParseAnswer(request, response, root, kForm);
}

}  // namespace zel
