// The renewal notices (50057) through the stand-in host against a real server on 127.0.0.1: the POST body, the
// reminder decided from the answer's records, the once-a-day rule in the host's user config, the page address
// from the address table's configured format and the price text.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "datacom/content/renew_reminder.h"
#include "datacom/include/qv_renew_notice_records.h"
#include "datacom/include/qv_request_types.h"
#include "host/datamgr/c_data_mgr.h"
#include "host/datamgr/qv_time_td.h"
#include "tests/support/decimal_point_locale.h"
#include "tests/support/feature_server.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

// Three %s slots, filled in order by the group number, scanPageParam1 and scanPageParam2; the
// reminder test builds the expected address from that order.
constexpr char kPageFormat[] = "https://pay.test/renew?g=%s&a=%s&b=%s";

// Milliseconds. Each record's "time" is set to this value, so time left is counted against the
// record's own present time and not the clock. Without it no reminder is given; see the "no
// present time" case.
constexpr int64_t kNow = 1700000000000;
constexpr int64_t kMinute = 60000;
constexpr int64_t kHour = 60 * kMinute;
// 24 * 60 * 60000 = 86,400,000 ms.
constexpr int64_t kDay = 24 * kHour;

// Wraps comma-joined record fragments in an object with code 0, under "data".
std::string Records(const std::string& records) { return R"({"code": 0, "data": {)" + records + "}}"; }

// A renewDTO fragment. With an empty price the "discountGuidePrice" key is left out, so the info's
// price stays NaN. A given price is written as bare JSON number text.
std::string Renewal(int64_t end, const std::string& group, const std::string& price = "") {
  return R"("renewDTO": {"renewEndTime": )" + std::to_string(end) + R"(, "time": )" + std::to_string(kNow) +
         R"(, "popularizeGroupNo": ")" + group + "\"" + (price.empty() ? "" : R"(, "discountGuidePrice": )" + price) +
         "}";
}

// A permissionDTO fragment: its end is "expireTime", where a renewal's is "renewEndTime".
std::string Permission(int64_t end, const std::string& group) {
  return R"("permissionDTO": {"expireTime": )" + std::to_string(end) + R"(, "time": )" + std::to_string(kNow) +
         R"(, "popularizeGroupNo": ")" + group + "\"}";
}

class RenewNoticeMgrTest : public FeatureServerTest {
 protected:
  // Routes renewnotice/renewQuery to the local server. It also gives the address table a
  // renewalScanPage entry holding kPageFormat, which is where ScanPageUrl gets its format.
  RenewNoticeMgrTest()
      : FeatureServerTest({{"renewnotice", {"renewQuery"}}}, {{"renewnotice", "renewalScanPage", kPageFormat}}) {}

  // Signs user 10001 in with the course groups the body test converts; Q's form holds a quotation
  // mark. User config lives in a temporary folder, so each test starts with no stored reminder
  // days. scanPageParam2 is non-ASCII so its UTF-8 bytes show up percent-encoded (%E9%A1%B5) in
  // the address.
  void SetUp() override {
    FeatureServerTest::SetUp();
    HostProfile profile = MarketProfile();
    profile.userId = "10001";
    profile.userGroups = {{"A", "A"}, {"B", "B"}, {"Q", "a\"b"}};
    UseProfile(profile, data_folder_.path());
    asked_.scanPageParam1 = "p1";
    asked_.scanPageParam2 = "页";
  }

  QVRenewNoticeRenewQueryResponse AskRenew(const std::string& body) {
    return Ask<QVRenewNoticeRenewQueryResponse>(kRenewNoticeRenewQuery, &asked_, "renewnotice", "renewQuery", body);
  }

  // Reads a user config value, or an empty string when the key was never written.
  std::string UserConfig(const std::string& key) {
    std::string value;
    dataMgr().GetUserConfig(key, value);
    return value;
  }

  // Today's date as the tick count gives it. The once-a-day rule stores this text under the
  // group's key.
  static std::string Today() { return std::to_string(QVTimeTD::GetTickCount().toDate()); }

  TempFolder data_folder_;
  QVRenewNoticeRenewQueryRequest asked_;
};

TEST_F(RenewNoticeMgrTest, NobodySignedInSendsNothing) {
  UseProfile(MarketProfile());
  // Without a user id the request is declined and nothing reaches the server.
  ExpectDeclined(kRenewNoticeRenewQuery, &asked_);
}

// No courses leaves "courseNos" out of the body. An unknown course is still sent, as an empty
// string.
TEST_F(RenewNoticeMgrTest, TheBodyCarriesTheConvertedCoursesAndTheFlag) {
  struct Case {
    const char* name;
    std::vector<std::string> courses;
    bool renew;
    std::string body;
  } cases[] = {
      {"no courses", {}, false, R"({"renewFlag":false})"},
      {"one course", {"A"}, true, R"({"courseNos":["A"],"renewFlag":true})"},
      {"two courses", {"A", "B"}, true, R"({"courseNos":["A", "B"],"renewFlag":true})"},
      // The host's form of a course is written as JSON text, whatever it holds; one it does not know is empty.
      {"a course with a quotation mark", {"Q", "unknown"}, false, R"({"courseNos":["a\"b", ""],"renewFlag":false})"},
  };
  // Each pass asks again; only the newest received request is checked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked_.courseNos = c.courses;
    asked_.renewFlag = c.renew;
    AskRenew("{}");
    std::vector<ReceivedRequest> received = server().Received("renewnotice", "renewQuery");
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().method, "POST");
    EXPECT_EQ(received.back().body, c.body);
    EXPECT_TRUE(received.back().query.empty());
    SentRequest sent = Sent().back();
    EXPECT_EQ(sent.method, HttpMethod::kPost);
    // The host records option 3 for this POST, while the display query records 4. The parameter
    // list stays empty because everything is in the body.
    EXPECT_EQ(sent.firstOption, 3);
    EXPECT_EQ(sent.secondOption, 0);
    EXPECT_TRUE(sent.params.empty());
  }
}

// Worked limits: 3 h 10 min is given as 3 hours, and 30 s rounds up to 1 minute. Exactly one day
// is still 24 hours, and one millisecond more turns into 1 day. Ten days exactly still reminds,
// but 10 days plus 1 ms gives no reminder at all. The end is kept in whole seconds, so 500 ms past
// a second is dropped.
TEST_F(RenewNoticeMgrTest, TheReminderFollowsTheRecordsAndTheTimeLeft) {
  struct Case {
    const char* name;
    std::string records;
    int32_t type;
    std::wstring text;
    // The end in seconds; none when no time is set.
    std::optional<int64_t> end;
    bool price;
  } cases[] = {
      {"a permission two days from its end", R"("renewDTO": {"renewEndTime": 0}, )" + Permission(kNow + 2 * kDay, "g1"),
       kPermissionReminder, L"权限不足2天", (kNow + 2 * kDay) / 1000, false},
      {"a renewal with a discount", Renewal(kNow + 3 * kHour + 10 * kMinute, "g2", "25.5"), kRenewalReminder,
       L"续费立减 25.5 元，仅剩 3 小时", (kNow + 3 * kHour + 10 * kMinute) / 1000, true},
      {"a renewal without a discount", Renewal(kNow + 3 * kHour + 10 * kMinute, "g3"), kRenewalReminder, L"3小时后到期",
       (kNow + 3 * kHour + 10 * kMinute) / 1000, false},
      {"a discount of 0 is a discount", Renewal(kNow + 2 * kDay, "g4", "0"), kRenewalReminder,
       L"续费立减 0 元，仅剩 2 天", (kNow + 2 * kDay) / 1000, true},
      {"30 seconds", Renewal(kNow + 30000, "g5"), kRenewalReminder, L"1分钟后到期", (kNow + 30000) / 1000, false},
      {"exactly one day", Renewal(kNow + kDay, "g6"), kRenewalReminder, L"24小时后到期", (kNow + kDay) / 1000, false},
      {"one day and a millisecond", Renewal(kNow + kDay + 1, "g7"), kRenewalReminder, L"1天后到期",
       (kNow + kDay + 1) / 1000, false},
      {"exactly ten days", Renewal(kNow + 10 * kDay, "g8"), kRenewalReminder, L"10天后到期", (kNow + 10 * kDay) / 1000,
       false},
      {"ten days and a millisecond", Renewal(kNow + 10 * kDay + 1, "g9"), kNoReminder, L"", std::nullopt, false},
      {"an end 500 ms past a whole second", Renewal(kNow + kHour + 500, "g10"), kRenewalReminder, L"1小时后到期",
       kNow / 1000 + 3600, false},
      // The renewal record's times count, the permission record's wording.
      {"both records", Renewal(kNow + 5 * kHour, "g11", "9.9") + ", " + Permission(kNow + 9 * kDay, "other"),
       kPermissionReminder, L"权限不足5小时", (kNow + 5 * kHour) / 1000, true},
      {"an empty group", Renewal(kNow + kHour, ""), kNoReminder, L"", std::nullopt, false},
      {"no present time", R"("permissionDTO": {"expireTime": 1700000060000, "popularizeGroupNo": "g12"})", kNoReminder,
       L"", std::nullopt, false},
      {"no records", R"("renewDTO": [], "permissionDTO": 5)", kNoReminder, L"", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVRenewNoticeRenewQueryResponse response = AskRenew(Records(c.records));
    // The response carries the caller's request back.
    ASSERT_TRUE(response.request);
    EXPECT_EQ(response.request->scanPageParam1, "p1");
    ASSERT_TRUE(response.data);
    const QVRenewNoticeRenewQueryInfo& info = *response.data;
    EXPECT_EQ(info.remindType, c.type);
    EXPECT_EQ(info.remindText, c.text);
    EXPECT_EQ(info.endTime.isValid(), c.end.has_value());
    if (c.end) {
      EXPECT_EQ(info.endTime.toTimeStamp(), *c.end);
    }
    // A price counts only when the record carried one, and 0 counts too.
    EXPECT_EQ(std::isnan(info.discountGuidePrice), !c.price);
    if (c.type != kNoReminder) {
      // The group is widened byte by byte, which holds for these ASCII groups. The address exists
      // only when some reminder is given.
      EXPECT_EQ(info.scanPageUrl, L"https://pay.test/renew?g=" +
                                      std::wstring(info.popularizeGroupNo.begin(), info.popularizeGroupNo.end()) +
                                      L"&a=p1&b=%E9%A1%B5");
    } else {
      EXPECT_TRUE(info.scanPageUrl.empty());
    }
  }
}

// The first running-out reminder for a group stores today under RenewNoticeRemind_<group>. A
// second answer that same day gives kNoReminder with no text or address. The end time and group
// are still filled in.
TEST_F(RenewNoticeMgrTest, ARunningOutReminderIsHandedOutOnceADayPerGroup) {
  std::string answer = Records(Renewal(kNow + 2 * kHour, "day1"));
  QVRenewNoticeRenewQueryResponse first = AskRenew(answer);
  ASSERT_TRUE(first.data);
  EXPECT_EQ(first.data->remindType, kRenewalReminder);
  EXPECT_EQ(UserConfig("RenewNoticeRemind_day1"), Today());

  QVRenewNoticeRenewQueryResponse second = AskRenew(answer);
  ASSERT_TRUE(second.data);
  EXPECT_EQ(second.data->remindType, kNoReminder);
  EXPECT_TRUE(second.data->remindText.empty());
  EXPECT_TRUE(second.data->scanPageUrl.empty());
  EXPECT_EQ(second.data->endTime.toTimeStamp(), (kNow + 2 * kHour) / 1000);
  EXPECT_EQ(second.data->popularizeGroupNo, "day1");

  // The day is kept per group, so another group still gets its reminder.
  QVRenewNoticeRenewQueryResponse other_group = AskRenew(Records(Renewal(kNow + 2 * kHour, "day2")));
  EXPECT_EQ(other_group.data->remindType, kRenewalReminder);

  // A day stored before today, or a value that is no day, hands the reminder out again.
  for (const char* stored : {"20000101", "garbage", "99999999999999999999999"}) {
    SCOPED_TRACE(stored);
    // An old date, text that is no number, and a number too large for 64 bits all count as "not
    // today". Each is overwritten with today.
    dataMgr().SetUserConfig("RenewNoticeRemind_day3", stored);
    QVRenewNoticeRenewQueryResponse again = AskRenew(Records(Renewal(kNow + 2 * kHour, "day3")));
    EXPECT_EQ(again.data->remindType, kRenewalReminder);
    EXPECT_EQ(UserConfig("RenewNoticeRemind_day3"), Today());
  }
}

// An end at or before the record's present time is reported on every answer, and no day is stored
// for it. Both record kinds use the same wording.
TEST_F(RenewNoticeMgrTest, AnEndedRightIsReportedOnEveryAnswer) {
  struct Case {
    const char* name;
    std::string records;
    int32_t type;
  } cases[] = {
      {"a permission that ends now", Permission(kNow, "end1"), kPermissionReminder},
      {"a renewal that ended", Renewal(kNow - kDay, "end2"), kRenewalReminder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int answer = 0; answer < 2; ++answer) {
      QVRenewNoticeRenewQueryResponse response = AskRenew(Records(c.records));
      ASSERT_TRUE(response.data);
      EXPECT_EQ(response.data->remindType, c.type);
      EXPECT_EQ(response.data->remindText, L"权限已到期");
      EXPECT_FALSE(response.data->scanPageUrl.empty());
    }
  }
  EXPECT_TRUE(UserConfig("RenewNoticeRemind_end1").empty());
  EXPECT_TRUE(UserConfig("RenewNoticeRemind_end2").empty());
}

TEST_F(RenewNoticeMgrTest, AnswersWithoutAnObjectGiveNoReminder) {
  // An array root yields neither the echoed request nor data. A "data" that is no object still
  // yields both, with no reminder and a NaN price.
  QVRenewNoticeRenewQueryResponse array_root = AskRenew("[1]");
  EXPECT_FALSE(array_root.request);
  EXPECT_FALSE(array_root.data);
  QVRenewNoticeRenewQueryResponse no_data = AskRenew(R"({"data": [1]})");
  EXPECT_TRUE(no_data.request);
  ASSERT_TRUE(no_data.data);
  EXPECT_EQ(no_data.data->remindType, kNoReminder);
  EXPECT_TRUE(std::isnan(no_data.data->discountGuidePrice));
}

// The address table's format is configuration: only a format of exactly three texts makes an address.
TEST(RenewScanPageTest, OnlyAFormatOfThreeTextsMakesAnAddress) {
  QVRenewNoticeRenewQueryRequest asked;
  asked.scanPageParam1 = "x";
  // A value shaped like a format must come out encoded (%25n%25s) and never act as a conversion.
  asked.scanPageParam2 = "%n%s";
  struct Case {
    const wchar_t* format;
    std::wstring url;
  } cases[] = {
      {L"https://p.test/?g=%s&a=%s&b=%s", L"https://p.test/?g=G&a=x&b=%25n%25s"},
      {L"%n%s%s%s%s", L""},
      {L"https://p.test/?g=%s&a=%s", L""},
      {L"https://p.test/", L""},
      {L"", L""},
      {L"%s%s%s%s", L""},
      {L"%d%s%s", L""},
      {L"%s%s%p", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.format)));
    EXPECT_EQ(ScanPageUrl(c.format, "G", asked), c.url);
  }
}

// Values from the server and the caller stay values: none adds a parameter, a fragment or a path.
TEST(RenewScanPageTest, EachValueIsPercentEncodedIntoTheAddress) {
  QVRenewNoticeRenewQueryRequest asked;
  asked.scanPageParam1 = "x#&from=a";
  // Seventeen bytes: the literal's 16 characters plus its terminating NUL. The value ends at that
  // NUL. Unreserved characters -._~ and digits pass through; &, =, #, space, / and ? are encoded.
  asked.scanPageParam2 = std::string("a b/c?d=页\0tail", 17);
  EXPECT_EQ(ScanPageUrl(L"https://p.test/scan?group=%s&from=%s&channel=%s", "G&from=evil-._~9", asked),
            L"https://p.test/scan?group=G%26from%3Devil-._~9&from=x%23%26from%3Da&channel=a%20b%2Fc%3Fd%3D%E9%A1%B5");
}

// NaN gives no text, and whole values drop the point. 1e-7 prints as 0. ±2^63 print every digit
// exactly. 1e300 prints as a 301-digit integer.
TEST(RenewPriceTest, EveryDoubleHasAPriceText) {
  struct Case {
    double price;
    std::wstring text;
  } cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), L""},
      {25.0, L"25"},
      {25.5, L"25.5"},
      {0.125, L"0.125"},
      {-3.0, L"-3"},
      {0.0, L"0"},
      {1e-7, L"0"},
      {9223372036854775808.0, L"9223372036854775808"},
      {-9223372036854775808.0, L"-9223372036854775808"},
      {std::numeric_limits<double>::infinity(), L"inf"},
      {-std::numeric_limits<double>::infinity(), L"-inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    EXPECT_EQ(FormatPrice(c.price), c.text);
  }
  std::wstring huge = FormatPrice(1e300);
  EXPECT_EQ(huge.size(), 301u);
  EXPECT_EQ(huge.substr(0, 17), L"10000000000000000");
}

// A host that adopts its user's locale for the C library does not change the texts its user reads.
TEST(RenewPriceTest, APriceTextHasAPointWhateverTheHostsLocale) {
  // A comma and one other decimal separator. The test is skipped when the system cannot make such
  // a locale.
  for (const char* point : {",", "\u066B"}) {
    SCOPED_TRACE(point);
    DecimalPointLocale locale(point);
    if (!locale.ready()) GTEST_SKIP() << locale.why_not();
    // The locale is in force only for this iteration's scope.
    DecimalPointLocale::Use use(locale.get());
    EXPECT_EQ(FormatPrice(25.5), L"25.5");
    EXPECT_EQ(FormatPrice(0.125), L"0.125");
    EXPECT_EQ(FormatPrice(-1234.75), L"-1234.75");
  }
}

}  // namespace
}  // namespace zel
