// The course advert requests dispatched by the stand-in host, sent over HTTP to a real server on 127.0.0.1: the
// advert answered in a package, the close answered with the server's code as the notification's LPARAM.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "datacom/include/qv_course_adv_records.h"
#include "datacom/include/qv_request_types.h"
#include "tests/support/module_server_test.h"

namespace zel {
namespace {

constexpr char kModule[] = "courseadv";

class CourseAdvMgrTest : public FeatureServerTest {
 protected:
  // Registers the home and close routes with the test server under one module name, so each test
  // can set their answers and read what reached them.
  CourseAdvMgrTest() : FeatureServerTest({{kModule, {"home", "close"}}}) {}

  YQVCourseAdvResponse Home(const std::string& body) {
    // Sends the advert request with no parameter block, serves `body` as the home route's answer,
    // and returns what the window receives.
    return Ask<YQVCourseAdvResponse>(kCourseAdvHome, nullptr, kModule, "home", body);
  }

  // The LPARAM of the one notification the window receives for a close answered with `body`; no package.
  intptr_t Close(const void* parameters, const std::string& body) {
    // The answer is set before dispatching, so the body the host reads back is this case's and not
    // a previous one.
    server().SetAnswer(kModule, "close", body);
    EXPECT_TRUE(Dispatch(kCourseAdvClose, parameters));
    // Waits up to five seconds for the notification; the following Take without a timeout then
    // checks that no second notification came.
    auto arrival = arrivals().Take(std::chrono::seconds(5));
    EXPECT_TRUE(arrival);
    EXPECT_FALSE(arrivals().Take()) << "a second notification";
    // Gives -1 when nothing arrived, because 0 is a real answer (code 0, or a reply with no code)
    // and must not pass for a missing one.
    if (!arrival) return -1;
    EXPECT_EQ(arrival->window, window());
    EXPECT_EQ(arrival->requestType, kCourseAdvClose);
    // A close reports its result in the LPARAM itself, so that value must not also name a package
    // held by the environment.
    EXPECT_FALSE(env().TakePackage(arrival->lparam)) << "a package";
    return arrival->lparam;
  }
};

TEST_F(CourseAdvMgrTest, TheAdvertNeedsASignedInUserTheCloseDoesNot) {
  // Before sign-in the advert is declined in the host, and no request reaches the server.
  ExpectDeclined(kCourseAdvHome, nullptr);
  EXPECT_TRUE(server().Received(kModule, "home").empty());

  // The close is sent and answered even though no user is signed in.
  const QVCourseAdvCloseRequest close{"C1024"};
  Close(&close, R"({"code": 0})");
  ASSERT_EQ(server().Received(kModule, "close").size(), 1u);

  SignIn();
  // After sign-in the advert goes out as a GET with no query and no body, using options 4 and 0.
  Home("{}");
  std::vector<ReceivedRequest> received = server().Received(kModule, "home");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_TRUE(received[0].query.empty());
  EXPECT_EQ(Sent().back().firstOption, 4);
  EXPECT_EQ(Sent().back().secondOption, 0);
  EXPECT_TRUE(Sent().back().body.empty());
}

TEST_F(CourseAdvMgrTest, TheCloseSendsTheCourseNumberAsItIs) {
  const QVCourseAdvCloseRequest course{"C1024"};
  const QVCourseAdvCloseRequest spaced{"课程 1&2"};
  const QVCourseAdvCloseRequest empty{""};
  struct Case {
    const char* name;
    const void* parameters;
    std::string courseNo;
  } cases[] = {
      {"a course", &course, "C1024"},
      {"text that needs escaping", &spaced, "课程 1&2"},
      {"an empty number", &empty, ""},
      {"no parameter block", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the server's record on each pass makes the single received request the one from
    // this case.
    server().ClearReceived();
    Close(c.parameters, R"({"code": 0})");
    std::vector<ReceivedRequest> received = server().Received(kModule, "close");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    // The course number reaches the server unchanged as courseNo, including spaces and an
    // ampersand; an empty number and a null parameter block both send courseNo with an empty
    // value.
    EXPECT_EQ(received[0].query, (Params{{"courseNo", c.courseNo}}));
    EXPECT_EQ(Sent().back().firstOption, 4);
    EXPECT_EQ(Sent().back().secondOption, 0);
  }
}

TEST_F(CourseAdvMgrTest, TheCloseAnswersWithTheServersCode) {
  const QVCourseAdvCloseRequest course{"C1024"};
  struct Case {
    const char* name;
    const char* body;
    intptr_t lparam;
  } cases[] = {
      {"code 0", R"({"code": 0})", 0},
      {"code 1001", R"({"code": 1001, "message": "closed already"})", 1001},
      {"a negative code", R"({"code": -2})", -2},
      {"no code", R"({"message": "ok"})", 0},
      {"a code as text", R"({"code": "1001"})", 0},
      {"a root that is an array", R"([{"code": 1001}])", 0},
      {"a body that is not JSON", "code=1001", 0},
      {"an empty body", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only an integer code at an object root passes through. Text codes, array roots, non-JSON and
    // empty bodies all give 0, the same as success.
    EXPECT_EQ(Close(&course, c.body), c.lparam);
  }
}

TEST_F(CourseAdvMgrTest, AdvertShapes) {
  // The advert is declined without a signed-in user, so signing in comes first.
  SignIn();
  const AnswerCase<YQVCourseAdvResponse> cases[] = {
      {"a full advert",
       R"({"data": {"courseNo": "C1024", "introductionImage": "https://img.example/课程.png", "refId": "r-7",
                    "type": 2}})",
       [](const YQVCourseAdvResponse& r) {
         ASSERT_TRUE(r.data);
         EXPECT_EQ(r.data->courseNo, "C1024");
         EXPECT_EQ(r.data->introductionImage, L"https://img.example/课程.png");
         EXPECT_EQ(r.data->refId, L"r-7");
         // typeFlag is set for any nonzero type; -1 sets it as well, while 0 or a missing type
         // leave it false.
         EXPECT_TRUE(r.data->typeFlag);
       }},
      {"type 0", R"({"data": {"courseNo": "C1", "type": 0}})",
       [](const YQVCourseAdvResponse& r) {
         ASSERT_TRUE(r.data);
         EXPECT_FALSE(r.data->typeFlag);
       }},
      {"type -1", R"({"data": {"type": -1}})",
       [](const YQVCourseAdvResponse& r) {
         ASSERT_TRUE(r.data);
         EXPECT_TRUE(r.data->typeFlag);
       }},
      {"no type", R"({"data": {"courseNo": "C1"}})",
       [](const YQVCourseAdvResponse& r) {
         ASSERT_TRUE(r.data);
         EXPECT_EQ(r.data->courseNo, "C1");
         EXPECT_FALSE(r.data->typeFlag);
       }},
      {"data as an array gives a default advert", R"({"data": [{"courseNo": "C1", "type": 1}]})",
       [](const YQVCourseAdvResponse& r) {
         // When data is missing or not an object, an advert with default fields is still present.
         // Only an unreadable root or an empty body gives no advert.
         ASSERT_TRUE(r.data);
         EXPECT_TRUE(r.data->courseNo.empty());
         EXPECT_FALSE(r.data->typeFlag);
       }},
      {"no data gives a default advert", R"({"code": 0})",
       [](const YQVCourseAdvResponse& r) {
         ASSERT_TRUE(r.data);
         EXPECT_TRUE(r.data->refId.empty());
       }},
      {"a root that is an array gives none", R"([{"courseNo": "C1"}])",
       [](const YQVCourseAdvResponse& r) { EXPECT_FALSE(r.data); }},
      {"an empty body gives none", "", [](const YQVCourseAdvResponse& r) { EXPECT_FALSE(r.data); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(Home(c.body));
  }
}

}  // namespace
}  // namespace zel
