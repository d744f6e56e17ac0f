// The records of the course advert: the advert of the signed-in user (request type 50019, asked without
// parameters) and the close of a course's advert (50020, answered with the server's code alone). Plain values;
// one thread at a time.
#pragma once

#include <memory>
#include <string>

namespace zel {

// 50020.
struct QVCourseAdvCloseRequest {
  // UTF-8, sent as it is, also empty.
  std::string courseNo;
};

struct QVCourseAdvHome {
  // UTF-8.
  std::string courseNo;
  std::wstring introductionImage;
  std::wstring refId;
  bool typeFlag = false;
};

// 50019.
struct YQVCourseAdvResponse {
  std::shared_ptr<QVCourseAdvHome> data;
};

}  // namespace zel
