// The course advert of the signed-in user (50019), and the close of a course's advert (50020), whose answer
// reaches the window as the server's code alone; both by GET from the module "courseadv". Handlers run on the
// host's dispatching thread, parsers on the thread that delivers the completion; the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_course_adv_records.h"
#include "datacom/include/qv_data_com_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVCourseAdvMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnHomeRequest(QvRequest* source);
  void OnCloseRequest(QvRequest* source);

  static void ParseHome(std::shared_ptr<QVDataComRequest>& request, YQVCourseAdvResponse& response,
                        const Json::Value& root);
  static void ParseClose(std::shared_ptr<QVCourseAdvCloseRequest>& request, QVDataComResponse& response,
                         const Json::Value& root);
};

}  // namespace zel
