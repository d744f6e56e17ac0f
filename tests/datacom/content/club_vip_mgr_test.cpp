// The club membership requests dispatched by the stand-in host, posted over HTTP to a real server on 127.0.0.1
// and answered to the window through the notification queue and the environment's packages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "datacom/content/qv_club_vip_mgr.h"
#include "datacom/include/qv_request_types.h"
#include "tests/support/module_server_test.h"

namespace zel {
namespace {

class ClubVipMgrTest : public ModuleServerTest {
 protected:
  // The test server answers the "clubvip" module on these three paths.
  ClubVipMgrTest() : ModuleServerTest("clubvip", {"powerme", "unreadCount", "redDot"}) {}
};

constexpr char kPowerMe[] = "powerme";
constexpr char kUnreadCount[] = "unreadCount";
constexpr char kRedDot[] = "redDot";

HostProfile TokenProfile() {
  HostProfile profile = MarketProfile();
  profile.userId = "10001";
  // The token holds "&" and "=", so it arrives intact only if the form encoding escapes them.
  profile.userToken = "t0k3n&x=1";
  return profile;
}

TEST_F(ClubVipMgrTest, EachRequestTypeIsPostedWithItsParametersAndOption) {
  UseProfile(TokenProfile());
  const QVDataComRequest empty;
  const QVClubVipUnreadCountRequest every_source{1};
  const QVClubVipUnreadCountRequest source_one{0};
  const QVClubVipRedDotRequest red_dot;
  struct Case {
    const char* name;
    int32_t type;
    const void* asked;
    const char* path;
    Params sent;
    int second_option;
  } cases[] = {
      {"powerme by default", kClubVipPowerMe, nullptr, kPowerMe, {}, 2},
      {"powerme", kClubVipPowerMe, &empty, kPowerMe, {}, 2},
      {"unread count by default",
       kClubVipUnreadCount,
       nullptr,
       kUnreadCount,
       {{"ukey", "t0k3n&x=1"}, {"source", "1"}},
       0},
      {"unread count of source 0",
       kClubVipUnreadCount,
       &source_one,
       kUnreadCount,
       {{"ukey", "t0k3n&x=1"}, {"source", "1"}},
       0},
      {"unread count of source flag 1", kClubVipUnreadCount, &every_source, kUnreadCount, {{"ukey", "t0k3n&x=1"}}, 0},
      {"red dot by default", kClubVipRedDot, nullptr, kRedDot, {}, 3},
      {"red dot", kClubVipRedDot, &red_dot, kRedDot, {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The request type chooses which response type the answer is read into.
    switch (c.type) {
      case kClubVipPowerMe:
        Ask<QVClubVipPowerMeResponse>(c.type, c.asked, c.path);
        break;
      case kClubVipUnreadCount:
        Ask<QVClubVipUnreadCountResponse>(c.type, c.asked, c.path);
        break;
      default:
        Ask<QVClubVipRedDotResponse>(c.type, c.asked, c.path);
        break;
    }
    // Both what the server decoded and what the client recorded must hold the same parameters.
    EXPECT_EQ(ReceivedParams(c.path, "POST"), c.sent);
    SentRequest sent = Sent().back();
    EXPECT_EQ(sent.method, HttpMethod::kPost);
    EXPECT_EQ(sent.params, c.sent);
    EXPECT_TRUE(sent.body.empty()) << "the parameters travel as a form";
    EXPECT_EQ(sent.firstOption, 4);
    EXPECT_EQ(sent.secondOption, c.second_option);
  }
}

// Three levels of cards and rights, as the server lists them; the level itself is set by each case.
std::string PowerMe(const std::string& level_member, const std::string& rights = R"([
    [{"name": "基础", "icon": "b.png", "status": 1}],
    [{"name": "资讯", "icon": "n.png", "status": 0}, null, {"name": "课程", "status": 5}],
    [{"name": "全部"}]])") {
  // The cards hold two of level 0, one whose data is a string instead of an object, one of level 5
  // and one of level -1; entry n of the rights belongs to level n.
  return R"({"data": {)" + level_member + R"("cards": [
      {"level_id": 0, "title": "普通", "desc": "零级", "data": {"url": "https://club/0"}},
      {"level_id": 1, "title": "银卡", "desc": "一级", "data": {"url": "https://club/1"}},
      {"level_id": 0, "title": "普通二", "desc": "零级二"},
      {"level_id": 2, "title": "金卡", "desc": "二级", "data": "https://club/2"},
      {"level_id": 5, "title": "钻石", "desc": "五级"},
      {"level_id": -1, "title": "无", "desc": "负一"}],
    "rights": )" +
         rights + "}}";
}

TEST_F(ClubVipMgrTest, WithoutASignedInUserTheUnreadCountSendsAnEmptyToken) {
  Ask<QVClubVipUnreadCountResponse>(kClubVipUnreadCount, nullptr, kUnreadCount);
  // Without a profile the token parameter is still sent, empty.
  EXPECT_EQ(ReceivedParams(kUnreadCount, "POST"), (Params{{"ukey", ""}, {"source", "1"}}));
}

TEST_F(ClubVipMgrTest, TheLevelChoosesCardAndRights) {
  const AnswerCase<QVClubVipPowerMeResponse> cases[] = {
      {"no level is level 1: the second entry of the rights", PowerMe(""),
       [](const QVClubVipPowerMeResponse& response) {
         ASSERT_TRUE(response.data);
         const QVClubVipPowerMeInfo& info = *response.data;
         EXPECT_EQ(info.myLevelId, 1);
         EXPECT_EQ(info.title, L"银卡");
         EXPECT_EQ(info.desc, L"一级");
         EXPECT_EQ(info.url, L"https://club/1");
         ASSERT_EQ(info.rights.size(), 3u);
         EXPECT_EQ(info.rights[0].name, L"资讯");
         EXPECT_EQ(info.rights[0].icon, L"n.png");
         EXPECT_FALSE(info.rights[0].status);
         // A null right keeps its place as an empty entry, so the count stays 3.
         EXPECT_TRUE(info.rights[1].name.empty()) << "a null right";
         EXPECT_FALSE(info.rights[1].status);
         EXPECT_EQ(info.rights[2].name, L"课程");
         EXPECT_TRUE(info.rights[2].icon.empty());
         // Status 5 counts as true: any value other than 0 does.
         EXPECT_TRUE(info.rights[2].status) << "a status that is not 0";
         for (const QVClubVipRightItem& right : info.rights) {
           EXPECT_TRUE(right.spareText1.empty());
           EXPECT_TRUE(right.spareText2.empty());
           EXPECT_TRUE(right.spareText3.empty());
         }
       }},
      {"level 0: the first of two cards, the first entry of the rights", PowerMe(R"("my_level_id": 0,)"),
       [](const QVClubVipPowerMeResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->myLevelId, 0);
         EXPECT_EQ(response.data->title, L"普通");
         EXPECT_EQ(response.data->desc, L"零级");
         EXPECT_EQ(response.data->url, L"https://club/0");
         ASSERT_EQ(response.data->rights.size(), 1u);
         EXPECT_EQ(response.data->rights[0].name, L"基础");
         EXPECT_TRUE(response.data->rights[0].status);
       }},
      {"the last level; a card whose data is no object gives no link", PowerMe(R"("my_level_id": 2,)"),
       [](const QVClubVipPowerMeResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->title, L"金卡");
         EXPECT_TRUE(response.data->url.empty());
         ASSERT_EQ(response.data->rights.size(), 1u);
         EXPECT_EQ(response.data->rights[0].name, L"全部");
       }},
      {"a level past the rights: the card and no rights", PowerMe(R"("my_level_id": 5,)"),
       [](const QVClubVipPowerMeResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->myLevelId, 5);
         EXPECT_EQ(response.data->title, L"钻石");
         EXPECT_TRUE(response.data->rights.empty());
       }},
      {"the level one past the last entry", PowerMe(R"("my_level_id": 3,)"),
       [](const QVClubVipPowerMeResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->title.empty()) << "no card of level 3";
         EXPECT_TRUE(response.data->rights.empty());
       }},
      {"level minus 1 with rights spoils the answer", PowerMe(R"("my_level_id": -1,)"),
       [](const QVClubVipPowerMeResponse& response) { EXPECT_FALSE(response.data); }},
      {"level minus 1 without rights", PowerMe(R"("my_level_id": -1,)", "[]"),
       [](const QVClubVipPowerMeResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->myLevelId, -1);
         EXPECT_EQ(response.data->title, L"无");
         EXPECT_TRUE(response.data->rights.empty());
       }},
      {"level minus 1 with rights that are no array", PowerMe(R"("my_level_id": -1,)", R"({"0": []})"),
       [](const QVClubVipPowerMeResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->rights.empty());
       }},
      {"a level far past the end", PowerMe(R"("my_level_id": 2147483647,)"),
       [](const QVClubVipPowerMeResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->rights.empty());
       }},
      {"a right that is a number spoils the answer", PowerMe(R"("my_level_id": 0,)", R"([[{"name": "a"}, 4]])"),
       [](const QVClubVipPowerMeResponse& response) { EXPECT_FALSE(response.data); }},
      {"a card that is a number spoils the answer",
       R"({"data": {"my_level_id": 1, "cards": [7, {"level_id": 1, "title": "银卡"}]}})",
       [](const QVClubVipPowerMeResponse& response) { EXPECT_FALSE(response.data); }},
      {"no cards and no rights", R"({"data": {"my_level_id": 2}})",
       [](const QVClubVipPowerMeResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->myLevelId, 2);
         EXPECT_TRUE(response.data->title.empty());
         EXPECT_TRUE(response.data->rights.empty());
       }},
      {"data that is an array", R"({"data": [{"my_level_id": 1}]})",
       [](const QVClubVipPowerMeResponse& response) { EXPECT_FALSE(response.data); }},
      {"a root that is an array", "[]", [](const QVClubVipPowerMeResponse& response) { EXPECT_FALSE(response.data); }},
  };
  ExpectAnswers<QVClubVipPowerMeResponse>(kClubVipPowerMe, nullptr, kPowerMe, cases);
}

TEST_F(ClubVipMgrTest, UnreadCountAnswers) {
  const QVClubVipUnreadCountRequest asked{3};
  const AnswerCase<QVClubVipUnreadCountResponse> cases[] = {
      {"the count as the value of data", R"({"data": 7})",
       [](const QVClubVipUnreadCountResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->unreadCount, 7);
       }},
      {"the count in an object", R"({"data": {"unreadCount": 3}})",
       [](const QVClubVipUnreadCountResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->unreadCount, 3);
       }},
      {"an object without a count", R"({"data": {}})",
       [](const QVClubVipUnreadCountResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->unreadCount, 0);
       }},
      {"data that is a text", R"({"data": "7"})",
       [](const QVClubVipUnreadCountResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->unreadCount, 0);
       }},
      {"no data", R"({"code": 0})", [](const QVClubVipUnreadCountResponse& response) { EXPECT_FALSE(response.data); }},
      {"null data", R"({"data": null})",
       [](const QVClubVipUnreadCountResponse& response) { EXPECT_FALSE(response.data); }},
      {"a root that is a number", "7",
       [](const QVClubVipUnreadCountResponse& response) { EXPECT_FALSE(response.data); }},
  };
  // Every answer also carries the request it was sent for, with its sourceFlag of 3.
  ExpectAnswers<QVClubVipUnreadCountResponse>(kClubVipUnreadCount, &asked, kUnreadCount, cases,
                                              [](const QVClubVipUnreadCountResponse& response) {
                                                ASSERT_TRUE(response.request);
                                                EXPECT_EQ(response.request->sourceFlag, 3);
                                              });
}

TEST_F(ClubVipMgrTest, RedDotAnswers) {
  struct Case {
    const char* body;
    bool red_dot;
  } cases[] = {
      {R"({"data": {"totalUnreadCount": 2}})", true},
      {R"({"data": {"totalUnreadCount": -1}})", true},
      {R"({"data": {"totalUnreadCount": 0}})", false},
      {R"({"data": {}})", false},
      {R"({"data": 2})", false},
      {R"([{"data": {"totalUnreadCount": 2}}])", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto response = Ask<QVClubVipRedDotResponse>(kClubVipRedDot, nullptr, kRedDot, c.body);
    EXPECT_EQ(response.redDot, c.red_dot);
    // The attached request is checked only when the body is not empty.
    if (*c.body) {
      EXPECT_TRUE(response.request);
    }
  }
}

}  // namespace
}  // namespace zel
