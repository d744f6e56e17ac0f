/*
 * Tests RegisterSyncQuery, which puts a typed handler under a name on the data manager of the
 * global environment. SendSyncNotification with a QVPostStruct message of that name is then
 * answered at once, on the calling thread. The handler receives the request the message points to
 * and a fresh response object. Its return value becomes both the message's result and what
 * SendSyncNotification returns. Messages without a request, of another request type, of another
 * class, or null are refused and left as they were, and a throw from the handler turns into false.
 */
#include "datacom/kit/sync_query.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/com/com_ptr.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

struct ListQuery {
  bool heldOnly = false;
};

struct ListAnswer {
  // The "default" text shows whether a response object was ever written by a handler.
  std::string items = "default";
};

// A request type the registered handler does not take, used to check that the message type is
// matched.
struct OtherQuery {};

using ListMessage = QVPostStruct<ListQuery, ListAnswer>;

// Answers from the question alone, the way a manager answers from its cache or a local file.
bool AnswerList(const ListQuery& request, ListAnswer& response) {
  response.items = request.heldOnly ? "held" : "all";
  // The result depends on heldOnly, so the test can see that it is passed back unchanged.
  return request.heldOnly;
}

bool AnswerPartlyThenFail(const ListQuery&, ListAnswer& response) {
  // Writing before the throw lets the test see that the partly filled response stays attached to
  // the message.
  response.items = "partly";
  throw std::runtime_error("bad element");
}

// The one name used both to register and to ask.
constexpr char kName[] = "QVQuantPlanRequest";

class SyncQueryTest : public ::testing::Test {
 protected:
  // Asks the way the host does: a message of the query's type through its data manager.
  template <class Message>
  bool Ask(const std::shared_ptr<Message>& message) {
    return data_mgr_->SendSyncNotification(kName, message);
  }

  // This data manager gets no transport; answers come only from the registered handlers.
  ComPtr<CDataMgr> data_mgr_{new CDataMgr(nullptr)};
};

TEST_F(SyncQueryTest, TheHostGetsTheAnswerInItsMessage) {
  ScopedGlobalEnv env(data_mgr_.get());
  ASSERT_TRUE(RegisterSyncQuery(kName, SyncQueryHandler(&AnswerList)));
  for (bool held : {true, false}) {
    ListQuery question{held};
    auto message = std::make_shared<ListMessage>();
    message->request = &question;
    EXPECT_EQ(Ask(message), held);
    EXPECT_EQ(message->result, held);
    ASSERT_NE(message->response, nullptr);
    EXPECT_EQ(message->response->items, held ? "held" : "all");
  }
}

TEST_F(SyncQueryTest, EachQueryGetsANewAnswer) {
  ScopedGlobalEnv env(data_mgr_.get());
  RegisterSyncQuery(kName, SyncQueryHandler(&AnswerList));
  ListQuery question{true};
  auto message = std::make_shared<ListMessage>();
  message->request = &question;
  auto earlier = std::make_shared<ListAnswer>();
  // An earlier response on the message is replaced by a new object and keeps "default", so the
  // handler never writes into the caller's object.
  message->response = earlier;
  EXPECT_TRUE(Ask(message));
  EXPECT_NE(message->response, earlier);
  EXPECT_EQ(earlier->items, "default");
}

TEST_F(SyncQueryTest, AMessageThatCannotBeAnsweredIsLeftUntouched) {
  ScopedGlobalEnv env(data_mgr_.get());
  RegisterSyncQuery(kName, SyncQueryHandler(&AnswerList));
  auto earlier = std::make_shared<ListAnswer>();

  auto without_request = std::make_shared<ListMessage>();
  without_request->response = earlier;
  // result is set to true beforehand so that a refused message can be seen to keep it.
  without_request->result = true;
  EXPECT_FALSE(Ask(without_request));
  EXPECT_EQ(without_request->response, earlier);
  EXPECT_TRUE(without_request->result);

  OtherQuery other_question;
  auto other_kind = std::make_shared<QVPostStruct<OtherQuery, ListAnswer>>();
  other_kind->request = &other_question;
  other_kind->response = earlier;
  other_kind->result = true;
  EXPECT_FALSE(Ask(other_kind));
  EXPECT_EQ(other_kind->response, earlier);
  EXPECT_TRUE(other_kind->result);

  EXPECT_FALSE(Ask(std::make_shared<QVAsyncMessage>()));
  EXPECT_FALSE(Ask(std::shared_ptr<ListMessage>()));
}

TEST_F(SyncQueryTest, AnErrorWhileAnsweringGivesFalseAndStaysInTheComponent) {
  ScopedGlobalEnv env(data_mgr_.get());
  RegisterSyncQuery(kName, SyncQueryHandler(&AnswerPartlyThenFail));
  ListQuery question;
  auto message = std::make_shared<ListMessage>();
  message->request = &question;
  message->result = true;
  EXPECT_FALSE(Ask(message));
  // The handler threw, so result is set to false even though it started as true.
  EXPECT_FALSE(message->result);
  ASSERT_NE(message->response, nullptr);
  EXPECT_EQ(message->response->items, "partly");
}

TEST_F(SyncQueryTest, WithoutADataManagerNoNameIsRegistered) {
  {
    // First an environment whose object is not a CDataMgr, then no environment at all;
    // registration fails both times.
    ComPtr<CUnknown> foreign(new CUnknown());
    ScopedGlobalEnv env(foreign.get());
    EXPECT_FALSE(RegisterSyncQuery(kName, SyncQueryHandler(&AnswerList)));
  }
  EXPECT_FALSE(RegisterSyncQuery(kName, SyncQueryHandler(&AnswerList)));

  ListQuery question{true};
  auto message = std::make_shared<ListMessage>();
  message->request = &question;
  // With nothing registered on data_mgr_, the message is refused and gets no response.
  EXPECT_FALSE(Ask(message));
  EXPECT_EQ(message->response, nullptr);
}

}  // namespace
}  // namespace zel
