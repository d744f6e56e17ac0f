// The column area through the stand-in host against a real server on 127.0.0.1: the live bar (50030), the column
// menu (50039), which the host keeps in its internal store once read whole, and the named query
// "QVColumnDynaRequest" that answers the kept menu.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datacom/include/qv_column_records.h"
#include "datacom/include/qv_post_struct.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/include/qv_tier_plan_records.h"
#include "host/datamgr/c_data_com_fun.h"
#include "tests/support/feature_server.h"
#include "tests/support/json_text.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

constexpr wchar_t kMenuKey[] = L"ColumnDyna.data";

// Two top nodes: the first with two children, the second of which has one child of its own.
constexpr char kMenu[] = R"({"resObject": [
  {"menuCode": "m1", "menuName": "行情", "pageUrl": "https://p.test/1", "iconUrl": "https://i.test/1",
   "needLogin": 0, "showName": "看行情", "sort": 3, "level": 1, "showChild": 1, "primaryColor": "#111",
   "secondaryColor": "#222",
   "children": [{"menuCode": "m11", "menuName": "child one"},
                {"menuCode": "m12", "menuName": "child two", "children": [{"menuCode": "m121", "menuName": "deep"}]}]},
  {"menuCode": "m2", "menuName": "资讯", "showName": "", "children": []},
  null
]})";

// The menu nodes as (code, show name, child count), depth first.
void Flatten(const std::vector<std::shared_ptr<QVColumnDyna>>& nodes, std::vector<std::wstring>& codes) {
  for (const auto& node : nodes) {
    codes.push_back(node->menuCode + L"/" + node->showName + L"/" + std::to_wstring(node->children.size()));
    Flatten(node->children, codes);
  }
}

std::vector<std::wstring> Flatten(const std::vector<std::shared_ptr<QVColumnDyna>>& nodes) {
  std::vector<std::wstring> codes;
  Flatten(nodes, codes);
  return codes;
}

// A menu whose first top node is fine and whose second is nested `depth` levels deep.
std::string NestedMenu(size_t depth) {
  std::string body = R"({"resObject": [{"menuCode": "top"}, )";
  for (size_t i = 0; i < depth; ++i) body += R"({"menuCode": "n", "children": [)";
  body += "{}";
  for (size_t i = 0; i < depth; ++i) body += "]}";
  return body + "]}";
}

class ColumnMgrTest : public FeatureServerTest {
 protected:
  ColumnMgrTest() : FeatureServerTest({{"column", {"columnInfo", "columndyna"}}}) {}

  void SetUp() override {
    FeatureServerTest::SetUp();
    HostProfile profile = MarketProfile();
    profile.version = "9.1.2";
    UseProfile(profile, data_folder_.path());
  }

  RspLiveStreamBarData AskBar(const std::string& body) {
    return Ask<RspLiveStreamBarData>(kColumnColumnInfo, nullptr, "column", "columnInfo", body);
  }

  QVColumnDynaResponse AskMenu(const std::string& body) {
    return Ask<QVColumnDynaResponse>(kColumnColumnDyna, nullptr, "column", "columndyna", body);
  }

  std::string Kept() {
    std::string kept;
    CDataComFun::GetInternalData(kMenuKey, kept);
    return kept;
  }
  // The kept menu as JSON, whatever its spacing and order of members.
  Json::Value KeptJson() { return ParseJson(Kept()); }

  std::shared_ptr<QVPostStruct<QVColumnDynaRequest, QVColumnDynaResponse>> MenuQuery(bool with_question = true) {
    return Query<QVColumnDynaRequest, QVColumnDynaResponse>(kColumnDynaQuery, with_question ? &question_ : nullptr);
  }

  TempFolder data_folder_;
  QVColumnDynaRequest question_;
};

TEST_F(ColumnMgrTest, TheLiveBarIsAskedWithoutParametersAndReadEntryByEntry) {
  struct Case {
    const char* name;
    const char* body;
    std::function<void(const RspLiveStreamBarData&)> check;
  } cases[] = {
      {"two entries with defaults", R"({"resObject": [{"relName": "名师"}, {"needlogin": 0}]})",
       [](const RspLiveStreamBarData& r) {
         ASSERT_EQ(r.items.size(), 2u);
         EXPECT_EQ(r.items[0].relName, L"名师");
         EXPECT_TRUE(r.items[0].teacherIpColumnPageJumpUrl.empty());
         EXPECT_EQ(r.items[0].needLoginText, L"needlogin=1;");
         EXPECT_TRUE(r.items[1].relName.empty());
         EXPECT_EQ(r.items[1].needLoginText, L"needlogin=0;");
         EXPECT_TRUE(r.items[0].extraText.empty());
         EXPECT_TRUE(r.items[1].extraText.empty());
       }},
      {"an address and a null entry",
       R"({"resObject": [{"teacherIpColumnPageJumpUrl": "https://t.test/a?b=1", "needlogin": 7}, null]})",
       [](const RspLiveStreamBarData& r) {
         ASSERT_EQ(r.items.size(), 2u);
         EXPECT_EQ(r.items[0].teacherIpColumnPageJumpUrl, "https://t.test/a?b=1");
         EXPECT_EQ(r.items[0].needLoginText, L"needlogin=7;");
         EXPECT_EQ(r.items[1].needLoginText, L"needlogin=1;");
       }},
      {"a number ends the entries", R"({"resObject": [{"relName": "a"}, 5, {"relName": "b"}]})",
       [](const RspLiveStreamBarData& r) {
         ASSERT_EQ(r.items.size(), 1u);
         EXPECT_EQ(r.items[0].relName, L"a");
       }},
      {"entries under data", R"({"data": [{"relName": "a"}]})",
       [](const RspLiveStreamBarData& r) { EXPECT_TRUE(r.items.empty()); }},
      {"an empty list", R"({"resObject": []})", [](const RspLiveStreamBarData& r) { EXPECT_TRUE(r.items.empty()); }},
      {"a root that is an array", R"([{"relName": "a"}])",
       [](const RspLiveStreamBarData& r) { EXPECT_TRUE(r.items.empty()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(AskBar(c.body));
  }
  std::vector<ReceivedRequest> received = server().Received("column", "columnInfo");
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back().method, "GET");
  EXPECT_TRUE(received.back().query.empty());
  EXPECT_TRUE(Sent().back().params.empty());
  EXPECT_EQ(Sent().back().firstOption, 4);
}

TEST_F(ColumnMgrTest, TheMenuIsPostedWithTheVersionAndReadAsATreeInAnswerOrder) {
  QVColumnDynaResponse menu = AskMenu(kMenu);
  EXPECT_EQ(Flatten(menu.items), (std::vector<std::wstring>{L"m1/看行情/2", L"m11/child one/0", L"m12/child two/1",
                                                            L"m121/deep/0", L"m2/资讯/0", L"//0"}));
  const QVColumnDyna& first = *menu.items[0];
  EXPECT_EQ(first.menuName, L"行情");
  EXPECT_EQ(first.pageUrl, L"https://p.test/1");
  EXPECT_EQ(first.iconUrl, L"https://i.test/1");
  EXPECT_EQ(first.needLoginText, L"needlogin=0;");
  EXPECT_EQ(first.sort, 3u);
  EXPECT_EQ(first.level, 1u);
  EXPECT_EQ(first.showChild, 1u);
  EXPECT_EQ(first.primaryColor, L"#111");
  EXPECT_EQ(first.secondaryColor, L"#222");
  EXPECT_EQ(first.children[0]->needLoginText, L"needlogin=1;");

  std::vector<SentRequest> sent = Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().method, HttpMethod::kPost);
  EXPECT_EQ(sent.back().params, (Params{{"version", "9.1.2"}}));
  EXPECT_TRUE(sent.back().body.empty());
  EXPECT_EQ(sent.back().firstOption, 4);
  std::vector<ReceivedRequest> received = server().Received("column", "columndyna");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].body, "version=9.1.2");
  EXPECT_EQ(KeptJson(), ParseJson(kMenu));
}

TEST_F(ColumnMgrTest, TheNamedQueryAnswersTheKeptMenuWithoutAskingTheServer) {
  auto before = MenuQuery();
  EXPECT_FALSE(before->result);
  ASSERT_TRUE(before->response);
  EXPECT_TRUE(before->response->items.empty());

  QVColumnDynaResponse menu = AskMenu(kMenu);
  server().ClearReceived();
  auto kept = MenuQuery();
  EXPECT_TRUE(kept->result);
  ASSERT_TRUE(kept->response);
  EXPECT_EQ(Flatten(kept->response->items), Flatten(menu.items));
  EXPECT_TRUE(server().Received("column", "columndyna").empty());

  // A kept text that is no object leaves the query nothing to read.
  const std::string array_root = R"([{"menuCode": "x"}])";
  CDataComFun::SetInternalData(kMenuKey, array_root.data(), static_cast<uint32_t>(array_root.size()));
  auto after = MenuQuery();
  EXPECT_FALSE(after->result);
  ASSERT_TRUE(after->response);
  EXPECT_TRUE(after->response->items.empty());

  // A kept object without a usable menu answers true with no nodes.
  const std::string no_menu = R"({"resObject": {}})";
  CDataComFun::SetInternalData(kMenuKey, no_menu.data(), static_cast<uint32_t>(no_menu.size()));
  auto empty_menu = MenuQuery();
  EXPECT_TRUE(empty_menu->result);
  EXPECT_TRUE(empty_menu->response->items.empty());
}

// The window gets what was read before the fault; the menu kept before stays whole and the query answers it.
TEST_F(ColumnMgrTest, AMenuThatCannotBeReadNeverReplacesTheKeptOne) {
  AskMenu(kMenu);
  struct Case {
    const char* name;
    std::string body;
    std::vector<std::wstring> window_gets;
  } cases[] = {
      {"an answer that breaks off", std::string(kMenu).substr(0, 200), {}},
      {"not JSON", "<html>busy</html>", {}},
      {"null", "null", {}},
      {"an empty list", "[]", {}},
      {"a server's failure", R"({"code":500,"message":"server busy"})", {}},
      {"a menu without nodes", R"({"resObject": []})", {}},
      {"nodes in a root that is a list", R"([{"menuCode": "x"}])", {}},
      {"a node that is a number", R"({"resObject": [{"menuCode": "a"}, 5, {"menuCode": "b"}]})", {L"a//0"}},
      {"a child that is a text",
       R"({"resObject": [{"menuCode": "a"}, {"menuCode": "b", "children": ["x"]}]})",
       {L"a//0"}},
      {"a menu nested deeper than any menu is", NestedMenu(100), {L"top//0"}},
      // Deeper than the JSON reader goes: nothing is read, and nothing recurses that deep.
      {"a menu nested 100000 deep", NestedMenu(100000), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVColumnDynaResponse response = AskMenu(c.body);
    EXPECT_EQ(Flatten(response.items), c.window_gets);
    EXPECT_EQ(KeptJson(), ParseJson(kMenu));
    auto kept = MenuQuery();
    EXPECT_TRUE(kept->result);
    EXPECT_EQ(kept->response->items.size(), 3u);
  }
}

TEST_F(ColumnMgrTest, AMenuWithinTheDepthBoundIsReadWhole) {
  QVColumnDynaResponse response = AskMenu(NestedMenu(60));
  ASSERT_EQ(response.items.size(), 2u);
  size_t depth = 0;
  for (const QVColumnDyna* node = response.items[1].get(); node; ++depth) {
    node = node->children.empty() ? nullptr : node->children[0].get();
  }
  EXPECT_EQ(depth, 61u);
  EXPECT_EQ(KeptJson(), ParseJson(NestedMenu(60)));
}

// Only the menu is kept: what else the answer holds (a long padding list, members no node reads, the server's
// words) goes, so that no later query reads it again, and the query answers the same menu.
TEST_F(ColumnMgrTest, OnlyTheMenuOfAnAnswerIsKept) {
  std::string padding = "[0";
  for (int i = 0; i < 1'000'000; ++i) padding += ",0";
  padding += "]";
  std::string padded = std::string(kMenu);
  padded.insert(padded.find("\"menuName\": \"child one\""), R"("id": 11, "extra": {"a": [1, 2]}, )");
  padded.insert(padded.size() - 1, R"(, "code": 0, "message": "ok", "pad": )" + padding);
  QVColumnDynaResponse menu = AskMenu(padded);
  const std::vector<std::wstring> nodes = Flatten(menu.items);
  EXPECT_EQ(nodes.size(), 6u);
  EXPECT_EQ(KeptJson(), ParseJson(kMenu));
  EXPECT_LT(Kept().size(), std::string(kMenu).size());
  auto kept = MenuQuery();
  EXPECT_TRUE(kept->result);
  ASSERT_TRUE(kept->response);
  EXPECT_EQ(Flatten(kept->response->items), nodes);
}

// A UTF-8 byte-order mark before the JSON is no reason to drop an answer or a kept menu.
TEST_F(ColumnMgrTest, AByteOrderMarkBeforeAMenuIsSkipped) {
  const std::string marked = "\xEF\xBB\xBF" + std::string(kMenu);
  QVColumnDynaResponse menu = AskMenu(marked);
  EXPECT_EQ(menu.items.size(), 3u);
  EXPECT_EQ(KeptJson(), ParseJson(kMenu));
  CDataComFun::SetInternalData(kMenuKey, marked.data(), static_cast<uint32_t>(marked.size()));
  auto kept = MenuQuery();
  EXPECT_TRUE(kept->result);
  ASSERT_TRUE(kept->response);
  EXPECT_EQ(Flatten(kept->response->items), Flatten(menu.items));
}

// A kept text that was written some other way: the query answers it whole or not at all.
TEST_F(ColumnMgrTest, TheNamedQueryNeverAnswersPartOfAKeptMenu) {
  const std::string cases[] = {
      R"({"resObject": [{"menuCode": "a"}, 5]})",
      R"({"resObject": [{"menuCode": "a", "children": [{"menuCode": "b"}, [1]]}]})",
      R"({"resObject": [{"menuCode": "a"}, {"menuCode": "b")",
      NestedMenu(100000),
  };
  for (const std::string& kept : cases) {
    SCOPED_TRACE(kept.substr(0, 80));
    CDataComFun::SetInternalData(kMenuKey, kept.data(), static_cast<uint32_t>(kept.size()));
    auto answer = MenuQuery();
    EXPECT_FALSE(answer->result);
    ASSERT_TRUE(answer->response);
    EXPECT_TRUE(answer->response->items.empty());
  }
}

TEST_F(ColumnMgrTest, AMessageTheQueryCannotAnswerIsLeftUntouched) {
  AskMenu(kMenu);
  auto without_question = MenuQuery(false);
  EXPECT_FALSE(without_question->result);
  EXPECT_FALSE(without_question->response);
  auto foreign = std::make_shared<QVPostStruct<QVTierPlanRequest, QVTierPlanList>>();
  QVTierPlanRequest question;
  foreign->request = &question;
  EXPECT_FALSE(dataMgr().SendSyncNotification(kColumnDynaQuery, foreign));
  EXPECT_FALSE(foreign->response);
}

}  // namespace
}  // namespace zel
