/*
 * Checks how OpenAnswer and ParseAnswer take a parsed JSON answer apart according to an
 * AnswerForm. The form says where the payload lies: a member such as "data", "Data" or
 * "resObject", or the root itself. It also says what type the payload must have and when the info
 * record is made. The records here tell the reader their fields through RecordFields overloads
 * chosen by Tag, so ParseAnswer can fill them by table. BareResponse is filled by a function
 * passed in instead. Each case builds a fresh request record, so the echo into the response can be
 * checked by pointer.
 */
#include "datacom/kit/answer_opening.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/json_text.h"

namespace zel {

// Only the pointer to this record matters in the tests, which check that the response holds the
// very record that was asked with.
struct AskedRecord {
  int32_t page = 1;
};

struct InfoRecord {
  int32_t total = 0;
};

// Both pointers start null, so a test can tell whether the opening set the echo and made the info
// record.
struct EchoingResponse {
  std::shared_ptr<AskedRecord> request;
  std::shared_ptr<InfoRecord> data;
};

struct StatusResponse {
  std::shared_ptr<AskedRecord> request;
  // The "unset" defaults tell a field left alone from one overwritten with empty text. A root that
  // is no object leaves them alone; a root member that is missing or of the wrong type overwrites
  // them.
  std::string resCode = "unset";
  std::wstring resMessage = L"unset";
  std::shared_ptr<InfoRecord> data;
};

struct BareResponse {
  std::shared_ptr<InfoRecord> data;
};

// Each overload, picked by its Tag argument, pairs members with the JSON names they are read from.
// ParseAnswer fills a record from this table.
constexpr auto RecordFields(Tag<AskedRecord>) {
  return std::to_array<FieldRow<AskedRecord>>({Field<&AskedRecord::page>("page")});
}

constexpr auto RecordFields(Tag<InfoRecord>) {
  return std::to_array<FieldRow<InfoRecord>>({Field<&InfoRecord::total>("total")});
}

// With rootFields set in the form, resCode and resMessage are read from the root before the
// payload is opened.
constexpr auto RecordFields(Tag<StatusResponse>) {
  using R = StatusResponse;
  return std::to_array<FieldRow<R>>({
      Field<&R::request>("request"),
      Field<&R::resCode>("resCode"),
      Field<&R::resMessage>("resMessage"),
      Field<&R::data>("data"),
  });
}

namespace {

TEST(AnswerOpeningTest, TheFormSaysWhereThePayloadLiesAndWhenTheInfoIsMade) {
  // Fields not named in these forms keep AnswerForm's defaults, as the predefined kDataObject and
  // kDataArray do.
  constexpr AnswerForm kRootArray{.envelope = Envelope::kRoot, .payload = PayloadType::kArray};
  // Info is made whenever the root is an object, even when the payload has the wrong type. So
  // {"data": 1} gives info but no payload, while "[]" gives neither.
  constexpr AnswerForm kInfoOnObjectRoot{.payload = PayloadType::kArray, .info = InfoCreation::kWhenRootIsObject};
  constexpr AnswerForm kResObject{.envelope = Envelope::kResObject, .payload = PayloadType::kObjectOrArray};
  constexpr AnswerForm kUpper{.envelope = Envelope::kDataUpper};
  // The names of members must match exactly: "DATA" is not "data". Under kUpper, {"Data": {},
  // "data": 1} opens the "Data" object and ignores the number.
  struct Case {
    const char* json;
    AnswerForm form;
    bool info;
    bool payload;
  } cases[] = {
      {R"({"data": {"total": 3}})", kDataObject, true, true},
      {R"({"data": [1]})", kDataObject, false, false},
      {R"({"data": [1]})", kDataArray, true, true},
      {R"({"DATA": {}})", kDataObject, false, false},
      {R"([{"data": {}}])", kDataObject, false, false},
      {"5", kDataObject, false, false},
      {"null", kDataArray, false, false},
      {"[1, 2]", kRootArray, true, true},
      {R"({"data": 1})", kInfoOnObjectRoot, true, false},
      {"[]", kInfoOnObjectRoot, false, false},
      {R"({"resObject": [], "data": {}})", kResObject, true, true},
      {R"({"resObject": "x"})", kResObject, false, false},
      {R"({"Data": {}, "data": 1})", kUpper, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto asked = std::make_shared<AskedRecord>();
    EchoingResponse response;
    // Only whether the returned pointer is null is checked, because the root it points into is a
    // temporary of this statement.
    const Json::Value* payload = OpenAnswer(asked, response, ParseJson(c.json), c.form);
    EXPECT_EQ(response.request, asked) << "the request is echoed whatever the answer";
    EXPECT_EQ(response.data != nullptr, c.info);
    EXPECT_EQ(payload != nullptr, c.payload);
  }
}

TEST(AnswerOpeningTest, ParseAnswerFillsTheInfoFromItsTableOrTheManagersFill) {
  auto asked = std::make_shared<AskedRecord>();
  EchoingResponse by_table;
  ParseAnswer(asked, by_table, ParseJson(R"({"data": {"total": 3}})"), kDataObject);
  ASSERT_TRUE(by_table.data);
  EXPECT_EQ(by_table.data->total, 3);

  BareResponse by_hand;
  // BareResponse has no table here, so the fill function gets the payload and the new info record;
  // the two-element array gives a total of 2.
  ParseAnswer(asked, by_hand, ParseJson(R"({"data": [4, 5]})"), kDataArray,
              [](const Json::Value& payload, InfoRecord& info) { info.total = static_cast<int32_t>(payload.size()); });
  ASSERT_TRUE(by_hand.data);
  EXPECT_EQ(by_hand.data->total, 2);

  EchoingResponse unechoed;
  // With echoRequest off, request stays null even though the answer opened.
  ParseAnswer(asked, unechoed, ParseJson("{}"), AnswerForm{.echoRequest = false});
  EXPECT_FALSE(unechoed.request);
}

TEST(AnswerOpeningTest, RootFieldsAreReadFirstWhateverTheySay) {
  constexpr AnswerForm kStatus{.envelope = Envelope::kResObject, .rootFields = true};
  auto asked = std::make_shared<AskedRecord>();
  StatusResponse failed;
  // The root fields are read even though the payload [1] is an array and not the object the form
  // wants, so data stays null.
  ParseAnswer(asked, failed, ParseJson(R"({"resCode": "E42", "resMessage": "\u5931\u8D25", "resObject": [1]})"),
              kStatus);
  EXPECT_EQ(failed.resCode, "E42");
  EXPECT_EQ(failed.resMessage, L"\u5931\u8D25");
  EXPECT_FALSE(failed.data) << "the payload is no object";

  StatusResponse missing;
  // A numeric resCode reads as empty text and the missing resMessage as empty, replacing "unset",
  // while the object payload still fills data.
  ParseAnswer(asked, missing, ParseJson(R"({"resCode": 0, "resObject": {"total": 2}})"), kStatus);
  EXPECT_EQ(missing.resCode, "") << "a number is no text";
  EXPECT_EQ(missing.resMessage, L"");
  ASSERT_TRUE(missing.data);
  EXPECT_EQ(missing.data->total, 2);

  // A root that is an array or a number leaves the root fields at their defaults, but the request
  // is still echoed.
  for (const char* root : {"[]", "7"}) {
    StatusResponse untouched;
    ParseAnswer(asked, untouched, ParseJson(root), kStatus);
    EXPECT_EQ(untouched.resCode, "unset") << root;
    EXPECT_EQ(untouched.request, asked) << root;
  }
}

}  // namespace
}  // namespace zel
