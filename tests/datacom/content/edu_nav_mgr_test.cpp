// The education navigation request dispatched by the stand-in host, sent over HTTP to a real server on 127.0.0.1
// and answered to the window through the notification queue and the environment's packages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datacom/include/qv_edu_nav_records.h"
#include "datacom/include/qv_request_types.h"
#include "tests/support/module_server_test.h"

namespace zel {
namespace {

class EduNavMgrTest : public FeatureServerTest {
 protected:
  // Registers only the navlist route under the education module.
  EduNavMgrTest() : FeatureServerTest({{"education", {"navlist"}}}) {}

  QVEDUNavigationListResponse Ask(const std::string& body) {
    // This Ask hides the base class template, so the call names FeatureServerTest explicitly.
    return FeatureServerTest::Ask<QVEDUNavigationListResponse>(kEduNavNavList, nullptr, "education", "navlist", body);
  }
};

TEST_F(EduNavMgrTest, OnlyASignedInUserAsksAndWithoutParameters) {
  // Before sign-in the request is declined in the host, and the server sees nothing.
  ExpectDeclined(kEduNavNavList, nullptr);
  EXPECT_TRUE(server().Received("education", "navlist").empty());

  SignIn();
  Ask("{}");
  std::vector<ReceivedRequest> received = server().Received("education", "navlist");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_TRUE(received[0].query.empty());
  // Exactly one request was sent, a GET with no parameters or body and options 4 and 0.
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_TRUE(Sent()[0].params.empty());
  EXPECT_EQ(Sent()[0].firstOption, 4);
  EXPECT_EQ(Sent()[0].secondOption, 0);
  EXPECT_TRUE(Sent()[0].body.empty());
}

TEST_F(EduNavMgrTest, GroupsAndLinksInAnswerOrder) {
  SignIn();
  QVEDUNavigationListResponse response = Ask(R"({"code": 0, "message": "成功", "data": [
      {"code": "g1", "groupName": "入门", "groupLists": [
          {"code": "l1", "name": "第一课", "url": "https://edu.example/1"},
          {"code": "l2", "name": "第二课", "url": "https://edu.example/2"},
          {"code": "l3", "name": "第三课", "url": "https://edu.example/3"}]},
      {"code": "g2", "groupName": "进阶"}]})");
  // Code and message come from the root, and groups and their links keep the order of the answer.
  EXPECT_EQ(response.code, 0);
  EXPECT_EQ(response.message, L"成功");
  ASSERT_EQ(response.groups.size(), 2u);
  EXPECT_EQ(response.groups[0].code, L"g1");
  EXPECT_EQ(response.groups[0].groupName, L"入门");
  ASSERT_EQ(response.groups[0].groupLists.size(), 3u);
  EXPECT_EQ(response.groups[0].groupLists[0].code, L"l1");
  EXPECT_EQ(response.groups[0].groupLists[1].name, L"第二课");
  EXPECT_EQ(response.groups[0].groupLists[2].url, L"https://edu.example/3");
  EXPECT_EQ(response.groups[1].groupName, L"进阶");
  // A group without groupLists reads as a group with no links.
  EXPECT_TRUE(response.groups[1].groupLists.empty());
}

TEST_F(EduNavMgrTest, AnswerShapes) {
  SignIn();
  const AnswerCase<QVEDUNavigationListResponse> cases[] = {
      {"data as an object keeps code and message", R"({"code": 7, "message": "busy", "data": {"code": "g1"}})",
       [](const QVEDUNavigationListResponse& r) {
         // When data is not an array, no groups are read, but the root's code and message still
         // are.
         EXPECT_EQ(r.code, 7);
         EXPECT_EQ(r.message, L"busy");
         EXPECT_TRUE(r.groups.empty());
       }},
      {"no code reads 0", R"({"message": "m", "data": []})",
       [](const QVEDUNavigationListResponse& r) {
         // A missing code, or a code given as text, reads as 0.
         EXPECT_EQ(r.code, 0);
         EXPECT_EQ(r.message, L"m");
         EXPECT_TRUE(r.groups.empty());
       }},
      {"a code as text reads 0", R"({"code": "7"})",
       [](const QVEDUNavigationListResponse& r) { EXPECT_EQ(r.code, 0); }},
      {"reading stops at a number", R"({"code": 1, "data": [{"code": "a"}, 5, {"code": "c"}]})",
       [](const QVEDUNavigationListResponse& r) {
         EXPECT_EQ(r.code, 1);
         // Reading stops at the first element that is neither an object nor null, keeping the
         // groups read before it.
         ASSERT_EQ(r.groups.size(), 1u);
         EXPECT_EQ(r.groups[0].code, L"a");
       }},
      {"a null element is a group of empty texts", R"({"data": [null, {"code": "b", "groupLists": [null]}]})",
       [](const QVEDUNavigationListResponse& r) {
         ASSERT_EQ(r.groups.size(), 2u);
         // A null element becomes a group with empty fields, and a null link likewise becomes an
         // empty link.
         EXPECT_TRUE(r.groups[0].code.empty() && r.groups[0].groupName.empty() && r.groups[0].groupLists.empty());
         ASSERT_EQ(r.groups[1].groupLists.size(), 1u);
         EXPECT_TRUE(r.groups[1].groupLists[0].url.empty());
       }},
      {"a link that is a text drops its group and ends the parse",
       R"({"data": [{"code": "a"}, {"code": "b", "groupLists": [{"name": "x"}, "y"]}, {"code": "c"}]})",
       [](const QVEDUNavigationListResponse& r) {
         // A bad link drops its whole group and ends the parse, so only the groups before that
         // group remain.
         ASSERT_EQ(r.groups.size(), 1u);
         EXPECT_EQ(r.groups[0].code, L"a");
       }},
      {"groupLists that is not an array gives no links", R"({"data": [{"code": "a", "groupLists": {"name": "x"}}]})",
       [](const QVEDUNavigationListResponse& r) {
         ASSERT_EQ(r.groups.size(), 1u);
         // A groupLists that is an object rather than an array is skipped, leaving the group with
         // no links.
         EXPECT_TRUE(r.groups[0].groupLists.empty());
       }},
      {"a root that is an array", R"([{"code": 3}])",
       [](const QVEDUNavigationListResponse& r) {
         // An array root, like an empty body, gives code 0, an empty message and no groups.
         EXPECT_EQ(r.code, 0);
         EXPECT_TRUE(r.message.empty());
         EXPECT_TRUE(r.groups.empty());
       }},
      {"an empty body", "", [](const QVEDUNavigationListResponse& r) { EXPECT_TRUE(r.groups.empty()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case serves its body and checks what the window receives, labelled by the case name.
    c.check(Ask(c.body));
  }
}

}  // namespace
}  // namespace zel
