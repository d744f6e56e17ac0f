/*
 * Drives the process-wide QVBusinessManager dispatcher with one RecordingManager per slot, each
 * owning the request types that SlotTypes lists for it. SetUp empties the dispatcher with UnInit
 * and hands it fresh managers. Init calls each manager's Init, which registers one handler per
 * type, and Dispatch routes a request to the handler of its requestType. UnInit calls every
 * UnInit, frees the managers and leaves no handler behind. A log shared by the fixture and the
 * managers records init, request, uninit and destruction, so the tests check both the order of
 * calls and that nothing ran.
 */
#include "datacom/plugin/qv_business_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datacom/include/data_com_manager.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

using Log = std::vector<std::string>;

// Registers its request types and records every request it receives, and what happens to it.
class RecordingManager : public QVBusinessObject {
 public:
  // The log is a shared_ptr so that the destructor, which the dispatcher runs, can still write to
  // it, and the fixture can read that entry afterwards.
  RecordingManager(size_t slot, std::vector<int32_t> types, std::shared_ptr<Log> log)
      : slot_(std::to_string(slot)), types_(std::move(types)), log_(std::move(log)) {}
  ~RecordingManager() override { log_->push_back("destroyed " + slot_); }

  void Init() override {
    log_->push_back("init " + slot_);
    for (int32_t type : types_) {
      // The handler captures this, so it is only valid while this manager lives. Registering a
      // number that already has a handler replaces that handler.
      QVBusinessManager::GetInstance().RegisterHandler(type, [this](QvRequest* request) {
        log_->push_back("request " + std::to_string(request->requestType) + " to " + slot_);
        // Only the address is kept, to check that the dispatcher passed the caller's own request.
        // It points into a stack frame and is never read through.
        received.push_back(request);
      });
    }
  }
  void UnInit() override { log_->push_back("uninit " + slot_); }

  std::vector<QvRequest*> received;

 private:
  std::string slot_;
  std::vector<int32_t> types_;
  std::shared_ptr<Log> log_;
};

// Inclusive at both ends: Range(50001, 50005) gives the five numbers 50001 to 50005.
std::vector<int32_t> Range(int32_t first, int32_t last) {
  std::vector<int32_t> types;
  for (int32_t type = first; type <= last; ++type) types.push_back(type);
  return types;
}

// The request types of every slot, in the order in which its manager registers them.
const std::vector<std::vector<int32_t>>& SlotTypes() {
  // Nineteen slots hold 58 numbers. Each number from 50001 to 50059 except 50040 appears in
  // exactly one slot, and slot 6 lists 50032 out of numeric order.
  static const std::vector<std::vector<int32_t>> types = {
      Range(50001, 50005),
      Range(50006, 50013),
      {50014},
      {50015, 50016},
      {50017, 50018},
      {50019, 50020},
      {50021, 50022, 50032, 50023},
      Range(50024, 50028),
      Range(50033, 50038),
      {50029},
      {50030, 50039},
      {50031},
      Range(50041, 50043),
      {50044, 50045},
      Range(50046, 50049),
      Range(50050, 50056),
      {50057},
      {50058},
      {50059},
  };
  return types;
}

class QVBusinessManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The dispatcher lives as long as the process: start every test from an empty one.
    dispatcher_.UnInit();
    // There must be one row per slot, or the loop below would read past the table or leave slots
    // without a manager.
    ASSERT_EQ(SlotTypes().size(), kManagerSlotCount);
    for (size_t slot = 0; slot < kManagerSlotCount; ++slot) {
      // The raw pointer is kept before ownership moves to the dispatcher. It is valid only until
      // the next UnInit frees the manager.
      auto manager = std::make_unique<RecordingManager>(slot, SlotTypes()[slot], log_);
      managers_.push_back(manager.get());
      dispatcher_.SetManager(static_cast<ManagerSlot>(slot), std::move(manager));
    }
  }
  void TearDown() override { dispatcher_.UnInit(); }

  bool Dispatch(int32_t type) {
    QvRequest request;
    request.requestType = type;
    return dispatcher_.Dispatch(&request);
  }

  // A reference to the singleton. Its handlers and managers outlive each test, which is why SetUp
  // and TearDown both call UnInit.
  QVBusinessManager& dispatcher_ = QVBusinessManager::GetInstance();
  std::shared_ptr<Log> log_ = std::make_shared<Log>();
  std::vector<RecordingManager*> managers_;
};

TEST_F(QVBusinessManagerTest, EachManagerReceivesExactlyTheRequestsOfItsTypes) {
  dispatcher_.Init();
  size_t registered = 0;
  for (size_t slot = 0; slot < kManagerSlotCount; ++slot) {
    for (int32_t type : SlotTypes()[slot]) {
      QvRequest request;
      request.requestType = type;
      ASSERT_TRUE(dispatcher_.Dispatch(&request)) << type;
      ASSERT_FALSE(managers_[slot]->received.empty());
      // Comparing addresses proves that the handler got the very request passed in, not a copy.
      EXPECT_EQ(managers_[slot]->received.back(), &request) << type;
      ++registered;
    }
  }
  // 58 is the sum of the lengths of SlotTypes' rows.
  EXPECT_EQ(registered, 58u);
  for (size_t slot = 0; slot < kManagerSlotCount; ++slot) {
    // Each manager received exactly one request per type of its own, so no number reached two
    // slots.
    EXPECT_EQ(managers_[slot]->received.size(), SlotTypes()[slot].size()) << "slot " << slot;
  }
}

TEST_F(QVBusinessManagerTest, NumbersWithoutAManagerAreDeclined) {
  dispatcher_.Init();
  log_->clear();
  // These numbers lie just below the served range, in its gap, and just above it, plus zero and a
  // negative value.
  for (int32_t type : {50040, 50000, 50060, 0, -50001}) EXPECT_FALSE(Dispatch(type)) << type;
  EXPECT_FALSE(dispatcher_.Dispatch(nullptr));
  // An empty log means no handler ran for any of them, the null request included.
  EXPECT_TRUE(log_->empty());
}

TEST_F(QVBusinessManagerTest, InitVisitsTheSlotsInOrder) {
  dispatcher_.Init();
  Log expected;
  for (size_t slot = 0; slot < kManagerSlotCount; ++slot) expected.push_back("init " + std::to_string(slot));
  EXPECT_EQ(*log_, expected);
}

TEST_F(QVBusinessManagerTest, InitTwiceKeepsOneHandlerPerNumberAndRegistersTheObserverTwice) {
  ComPtr<CountingDataMgr> data_mgr(new CountingDataMgr());
  ScopedGlobalEnv env(data_mgr.get());
  dispatcher_.Init();
  // The second Init registers every handler again under the same numbers, replacing the first set,
  // but it registers the observer a second time.
  dispatcher_.Init();
  EXPECT_EQ(data_mgr->registrations(), 2);

  log_->clear();
  QvRequest request;
  request.requestType = 50009;
  EXPECT_TRUE(data_mgr->DispatchRequest(QVManagerType::kDataCom, &request));
  // There is one log entry: 50009 belongs to slot 1 and reached its handler once, not once per
  // Init.
  EXPECT_EQ(*log_, Log{"request 50009 to 1"});
}

TEST_F(QVBusinessManagerTest, WithoutADataManagerHandlersAreRegisteredButNoObserver) {
  struct Case {
    const char* name;
    bool env;
    bool foreign_data_mgr;
  } cases[] = {
      {"no environment", false, false},
      {"environment without data manager", true, false},
      {"data manager of another kind", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ComPtr<CUnknown> foreign(new CUnknown());
    std::unique_ptr<ScopedGlobalEnv> env;
    // The environment lives to the end of the iteration. foreign is a plain CUnknown, not a data
    // manager.
    if (c.env) env = std::make_unique<ScopedGlobalEnv>(c.foreign_data_mgr ? foreign.get() : nullptr);
    dispatcher_.Init();
    // Handlers are registered whatever the environment, so requests dispatched directly are
    // served.
    EXPECT_TRUE(Dispatch(50001));
    EXPECT_TRUE(Dispatch(50059));
  }

  // A data manager installed afterwards has heard of no observer until the next Init.
  ComPtr<CountingDataMgr> data_mgr(new CountingDataMgr());
  ScopedGlobalEnv env(data_mgr.get());
  QvRequest request;
  request.requestType = 50001;
  EXPECT_FALSE(data_mgr->DispatchRequest(QVManagerType::kDataCom, &request));
  EXPECT_EQ(data_mgr->registrations(), 0);
}

TEST_F(QVBusinessManagerTest, UnInitShutsTheManagersDownInSlotOrderThenFreesThem) {
  dispatcher_.Init();
  log_->clear();
  dispatcher_.UnInit();
  Log expected;
  for (size_t slot = 0; slot < kManagerSlotCount; ++slot) expected.push_back("uninit " + std::to_string(slot));
  for (size_t slot = 0; slot < kManagerSlotCount; ++slot) expected.push_back("destroyed " + std::to_string(slot));
  // Every UnInit comes before any destruction, and each pass runs in slot order.
  EXPECT_EQ(*log_, expected);
}

TEST_F(QVBusinessManagerTest, AfterUnInitEveryRequestIsDeclined) {
  dispatcher_.Init();
  dispatcher_.UnInit();
  log_->clear();
  // The managers are gone: a handler left behind would run on freed memory.
  for (const auto& types : SlotTypes()) {
    for (int32_t type : types) EXPECT_FALSE(Dispatch(type)) << type;
  }
  EXPECT_TRUE(log_->empty());
}

TEST_F(QVBusinessManagerTest, UnInitTwiceAndInitAfterUnInitAreSafe) {
  ComPtr<CountingDataMgr> data_mgr(new CountingDataMgr());
  ScopedGlobalEnv env(data_mgr.get());
  dispatcher_.Init();
  dispatcher_.UnInit();
  log_->clear();

  // A second UnInit finds no managers and calls nothing.
  dispatcher_.UnInit();
  EXPECT_TRUE(log_->empty());

  dispatcher_.Init();
  // Init after UnInit calls no manager, since none is installed, yet it registers the observer
  // again, bringing the count to 2. With no handler, 50001 is declined.
  EXPECT_TRUE(log_->empty());
  EXPECT_EQ(data_mgr->registrations(), 2);
  EXPECT_FALSE(Dispatch(50001));
}

TEST_F(QVBusinessManagerTest, RegisterHandlerReplacesTheHandlerOfANumber) {
  dispatcher_.Init();
  int replaced = 0;
  // A later registration under 50001 takes the place of slot 0's handler.
  dispatcher_.RegisterHandler(50001, [&replaced](QvRequest*) { ++replaced; });
  EXPECT_TRUE(Dispatch(50001));
  EXPECT_EQ(replaced, 1);
  EXPECT_TRUE(managers_[0]->received.empty());

  // A null handler leaves the number without one, so it is declined.
  dispatcher_.RegisterHandler(50001, nullptr);
  EXPECT_FALSE(Dispatch(50001));
}

TEST_F(QVBusinessManagerTest, ClassObjectInitializesAndUnInitializesTheDispatcher) {
  ComPtr<CountingDataMgr> data_mgr(new CountingDataMgr());
  ScopedGlobalEnv env(data_mgr.get());
  ComPtr<DataComManager> manager(new DataComManager());
  // Initialize runs the dispatcher's Init: the observer is registered once and 50033, a slot 8
  // number, is served. UnInitialize runs UnInit, after which 50033 is declined.
  manager->Initialize();
  EXPECT_EQ(data_mgr->registrations(), 1);
  EXPECT_TRUE(Dispatch(50033));
  manager->UnInitialize();
  EXPECT_FALSE(Dispatch(50033));
}

}  // namespace
}  // namespace zel
