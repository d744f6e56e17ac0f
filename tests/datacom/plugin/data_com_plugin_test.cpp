// The built plug-in, loaded with dlopen the way the host client loads it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "datacom/include/data_com_exports.h"
#include "host/program/plugin_host.h"
#include "platform/com/c_unknown.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

class DataComPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed load is a fatal failure in SetUp, so gtest does not run the test body; cause()
    // carries the host's reason into the message.
    HostStatus loaded = plugin_.Load(ZEL_DATACOM_PLUGIN);
    ASSERT_TRUE(loaded.ok()) << loaded.cause();
  }
  // Nothing of the plug-in may outlive it.
  void TearDown() override { plugin_.Unload(); }

  PluginHost plugin_;
};

// Three of the four exports are called here, and GetClassObject is covered by the tests below. A
// non-null description for code 0 and a 0 from Init and Release show that each symbol was found.
TEST_F(DataComPluginTest, ExportsAllFourFunctionsUnderTheirPlainNames) {
  EXPECT_NE(plugin_.GetErrorDesc(0), nullptr);
  EXPECT_EQ(plugin_.Init(), 0);
  EXPECT_EQ(plugin_.Release(), 0);
}

TEST_F(DataComPluginTest, InitAndReleaseReturnZeroWhateverTheEnvironment) {
  EXPECT_EQ(plugin_.Init(), 0);
  EXPECT_EQ(plugin_.Release(), 0);
  {
    // An environment with no data manager. It is removed at the closing brace, before the counting
    // one is installed.
    ScopedGlobalEnv env;
    EXPECT_EQ(plugin_.Init(), 0);
    EXPECT_EQ(plugin_.Release(), 0);
  }
  ComPtr<CountingDataMgr> data_mgr(new CountingDataMgr());
  ScopedGlobalEnv env(data_mgr.get());
  EXPECT_EQ(plugin_.Init(), 0);
  EXPECT_EQ(plugin_.Release(), 0);
  // Init and Release alone register no observer. Registration comes with GetClassObject, as the
  // next test counts.
  EXPECT_EQ(data_mgr->registrations(), 0);
}

TEST_F(DataComPluginTest, ClassObjectHoldsOneReferenceForTheCaller) {
  ComPtr<CountingDataMgr> data_mgr(new CountingDataMgr());
  ScopedGlobalEnv env(data_mgr.get());
  plugin_.Init();
  IUnknown* object = nullptr;
  ASSERT_EQ(plugin_.GetClassObject(&object, kDataComClassId), S_OK);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(data_mgr->registrations(), 1);
  // AddRef returns the new count, so 2 means the object arrived holding exactly one reference,
  // owned by the caller. The two Releases bring it back to 1 and then to 0.
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_EQ(object->Release(), 0u);
  plugin_.Release();
}

TEST_F(DataComPluginTest, EverySuccessfulCallGivesANewObjectAndRegistersAgain) {
  ComPtr<CountingDataMgr> data_mgr(new CountingDataMgr());
  ScopedGlobalEnv env(data_mgr.get());
  ComPtr<IUnknown> first;
  ComPtr<IUnknown> second;
  ASSERT_EQ(plugin_.GetClassObject(first.Receive(), kDataComClassId), S_OK);
  ASSERT_EQ(plugin_.GetClassObject(second.Receive(), kDataComClassId), S_OK);
  // Two calls give two distinct objects and two registrations, so a caller that asks again never
  // gets a shared instance.
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(data_mgr->registrations(), 2);
  // second is held only by its ComPtr, so AddRef yields 2. The Release leaves the single reference
  // that the ComPtr drops at the end.
  EXPECT_EQ(second->AddRef(), 2u);
  second->Release();
}

TEST_F(DataComPluginTest, ClassObjectWithoutAnyEnvironment) {
  ComPtr<IUnknown> object;
  // Success needs no environment: the object is made even with no data manager to register with.
  EXPECT_EQ(plugin_.GetClassObject(object.Receive(), kDataComClassId), S_OK);
  EXPECT_TRUE(object);
}

TEST_F(DataComPluginTest, ManagersRegisteredAtLoadServeTheirTypesOnceTheClassObjectIsMade) {
  ComPtr<CountingDataMgr> data_mgr(new CountingDataMgr());
  ScopedGlobalEnv env(data_mgr.get());
  QvRequest request;
  request.requestType = 50001;
  // The counting data manager's DispatchRequest returns false while no observer is registered for
  // kDataCom.
  EXPECT_FALSE(data_mgr->DispatchRequest(QVManagerType::kDataCom, &request)) << "no observer before the class object";
  ComPtr<IUnknown> object;
  ASSERT_EQ(plugin_.GetClassObject(object.Receive(), kDataComClassId), S_OK);
  // 50001 to 50005 are the first slot's types in the dispatcher test's SlotTypes. Each reaches a
  // handler through the observer that GetClassObject registered.
  for (int32_t type : {50001, 50002, 50003, 50004, 50005}) {
    request.requestType = type;
    EXPECT_TRUE(data_mgr->DispatchRequest(QVManagerType::kDataCom, &request)) << type;
  }
  // 50040 belongs to no manager, so the observer declines it.
  request.requestType = 50040;
  EXPECT_FALSE(data_mgr->DispatchRequest(QVManagerType::kDataCom, &request));
  EXPECT_TRUE(data_mgr->WaitUntilAnswered(std::chrono::seconds(30)));
}

TEST_F(DataComPluginTest, GetClassObjectFailures) {
  ComPtr<CountingDataMgr> data_mgr(new CountingDataMgr());
  ScopedGlobalEnv env(data_mgr.get());
  // A non-null sentinel that is only compared and never dereferenced. A failing call must leave a
  // pointer already in out untouched.
  IUnknown* held = reinterpret_cast<IUnknown*>(0x1000);
  struct Case {
    const char* name;
    bool null_out;
    IUnknown* out_before;
    const wchar_t* class_id;
  } cases[] = {
      {"null out pointer", true, nullptr, kDataComClassId},
      {"out pointer already set", false, held, kDataComClassId},
      {"null class identifier", false, nullptr, nullptr},
      {"lower-case identifier", false, nullptr, L"{d9b6e3d6-9e6d-46c4-b302-91519e4e72b9}"},
      {"identifier without braces", false, nullptr, L"D9B6E3D6-9E6D-46C4-B302-91519E4E72B9"},
      {"another identifier", false, nullptr, L"{gifplayer}"},
      {"empty identifier", false, nullptr, L""},
  };
  // The lower-case and brace-less spellings fail too, so the identifier is compared without any
  // normalising.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IUnknown* out = c.out_before;
    // With null_out set, a null out pointer is passed in place of &out, and out keeps its initial
    // value.
    EXPECT_EQ(plugin_.GetClassObject(c.null_out ? nullptr : &out, c.class_id), E_FAIL);
    EXPECT_EQ(out, c.out_before);
  }
  // No failed call registers an observer.
  EXPECT_EQ(data_mgr->registrations(), 0);
}

TEST_F(DataComPluginTest, ErrorDescriptions) {
  struct Case {
    int32_t code;
    std::wstring text;
  } cases[] = {
      {0, L"成功"}, {1, L"失败"}, {2, L"网络连接已经断开"}, {3, L"等待服务端返回超时"}, {-1, L""}, {4, L""},
  };
  // Codes outside 0 to 3, such as -1 and 4, still get a non-null pointer, to an empty string, so
  // callers need no null check.
  for (const Case& c : cases) {
    const wchar_t* text = plugin_.GetErrorDesc(c.code);
    ASSERT_NE(text, nullptr) << c.code;
    EXPECT_EQ(text, c.text) << c.code;
  }
  // The same code gives the same pointer twice, so the texts are stored and not built per call.
  EXPECT_EQ(plugin_.GetErrorDesc(0), plugin_.GetErrorDesc(0));
}

TEST_F(DataComPluginTest, ClassObjectCountsAndNamesLikeEveryPluginObject) {
  ComPtr<IUnknown> object;
  ASSERT_EQ(plugin_.GetClassObject(object.Receive(), kDataComClassId), S_OK);

  constexpr IID kOtherIid{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
  void* out = nullptr;
  // An unknown IID fails with E_FAIL rather than E_NOINTERFACE and leaves out null.
  EXPECT_EQ(object->QueryInterface(kOtherIid, &out), E_FAIL);
  EXPECT_EQ(out, nullptr);
  // IID_IUnknown yields the object's own address and takes a reference. The ComPtr's reference
  // plus this one makes AddRef return 3, and the two Releases drop the added and the queried
  // reference.
  ASSERT_EQ(object->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, object.get());
  EXPECT_EQ(object->AddRef(), 3u);
  object->Release();
  object->Release();

  auto* named = static_cast<CUnknown*>(object.get());
  EXPECT_EQ(named->GetName(), nullptr);
  // SetName returns 1 in every call here, even for null. A null name leaves the stored name as it
  // was, both while unset and after a name is set.
  EXPECT_EQ(named->SetName(nullptr), 1);
  EXPECT_EQ(named->GetName(), nullptr);
  EXPECT_EQ(named->SetName(L"DataCom"), 1);
  const wchar_t* stored = named->GetName();
  // Setting the same text again keeps the stored pointer, so a result of GetName stays valid
  // across such a call.
  EXPECT_EQ(named->SetName(L"DataCom"), 1);
  EXPECT_EQ(named->GetName(), stored);
  EXPECT_EQ(named->SetName(nullptr), 1);
  EXPECT_STREQ(named->GetName(), L"DataCom");
}

}  // namespace
}  // namespace zel
