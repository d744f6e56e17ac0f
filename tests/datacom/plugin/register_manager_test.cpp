/*
 * The file-scope kRegistration names LoadTimeManager for slot kPcAdv before any test runs. The
 * test checks that its handler for 50059 is absent before the dispatcher's Init, serves between
 * Init and UnInit, and is gone after UnInit.
 */
#include "datacom/kit/register_manager.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

int g_requests = 0;

class LoadTimeManager : public QVBusinessObject {
 public:
  void Init() override {
    QVBusinessManager::GetInstance().RegisterHandler(50059, [](QvRequest*) { ++g_requests; });
  }
  void UnInit() override {}
};

const RegisterManager<LoadTimeManager> kRegistration(ManagerSlot::kPcAdv);

TEST(RegisterManagerTest, ManagerRegisteredAtLoadTimeServesAfterInit) {
  QVBusinessManager& dispatcher = QVBusinessManager::GetInstance();
  QvRequest request;
  request.requestType = 50059;
  EXPECT_FALSE(dispatcher.Dispatch(&request));

  dispatcher.Init();
  EXPECT_TRUE(dispatcher.Dispatch(&request));
  EXPECT_EQ(g_requests, 1);

  dispatcher.UnInit();
  EXPECT_FALSE(dispatcher.Dispatch(&request));
}

}  // namespace
}  // namespace zel
