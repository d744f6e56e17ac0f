// The records and statics of the shared header as the built plug-in exports them to the host: found by their
// decorated names with dlsym, and behaving through those addresses as the host calls them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <new>
#include <string>

#include "datacom/include/keyboard_item_info.h"
#include "datacom/include/product_edition_names.h"
#include "host/program/plugin_host.h"
#include "platform/com/c_unknown.h"
#include "platform/com/com_ptr.h"

namespace zel {
namespace {

// These are mangled symbol names, looked up as the host looks them up. Any change of namespace,
// parameter type or qualifier in the headers changes them. The GetIndPoolApplyInfo entry carries
// libstdc++'s std::__cxx11 string, so it matches only that library ABI.
constexpr const char* kExports[] = {
    "_ZN3zel16KeyboardItemInfoC1Ev",
    "_ZN3zel16KeyboardItemInfoC1EPKwS2_S2_RKiS4_PNS_8IUnknownERKj",
    "_ZN3zel16KeyboardItemInfoC1ERKNS_20KeyboardItemInfoBaseE",
    "_ZN3zel16KeyboardItemInfoC1ERKS0_",
    "_ZN3zel16KeyboardItemInfoC1EOS0_",
    "_ZN3zel16KeyboardItemInfoaSERKS0_",
    "_ZN3zel16KeyboardItemInfoaSEOS0_",
    "_ZN3zel16KeyboardItemInfoD1Ev",
    "_ZN3zel23QVSiftConditionAttrListC1Ev",
    "_ZN3zel23QVSiftConditionAttrListaSERKS0_",
    "_ZN3zel11CBuridPointaSERKS0_",
    "_ZN3zel11CDataComFunaSERKS0_",
    "_ZN3zel11CDataComFun8IsQiQuanEh",
    "_ZN3zel11CDataComFun11IsZeroValueEd",
    "_ZN3zel11CDataComFun10IsPositiveEd",
    "_ZN3zel11CDataComFun10IsNegativeEd",
    "_ZN3zel11CDataComFun12CalcZhangDieEffi",
    "_ZN3zel8CDataMgr20SetSendExDataMessageESt8functionIFiPNS_15WindowHandleTagEjjjiEE",
    "_ZN3zel8CDataMgr20SetPostExDataMessageESt8functionIFiPNS_15WindowHandleTagEjjjiEE",
    "_ZN3zel8CDataMgr23SetSendBroadcastCommandESt8functionIFijiEE",
    "_ZN3zel8CDataMgr23SetPostBroadcastCommandESt8functionIFijiEE",
    "_ZN3zel8CDataMgr19GetIndPoolApplyInfoERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE",
    "_ZN3zel19ProductEditionNamesEv",
};

class SharedRecordsExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostStatus loaded = plugin_.Load(ZEL_DATACOM_PLUGIN);
    ASSERT_TRUE(loaded.ok()) << loaded.cause();
  }
  void TearDown() override { plugin_.Unload(); }

  // Casts the raw symbol address to the given function type, and a missing name gives null.
  // Nothing checks that the type matches the exported declaration.
  template <class Function>
  Function Find(const char* name) {
    return reinterpret_cast<Function>(plugin_.Symbol(name));
  }

  PluginHost plugin_;
};

TEST_F(SharedRecordsExportTest, EveryRecordAndStaticIsExported) {
  for (const char* name : kExports) {
    SCOPED_TRACE(name);
    EXPECT_NE(plugin_.Symbol(name), nullptr);
  }
}

TEST_F(SharedRecordsExportTest, TheExportedStaticsKeepTheirBounds) {
  auto is_zero = Find<bool (*)(double)>("_ZN3zel11CDataComFun11IsZeroValueEd");
  auto is_positive = Find<bool (*)(double)>("_ZN3zel11CDataComFun10IsPositiveEd");
  auto is_negative = Find<bool (*)(double)>("_ZN3zel11CDataComFun10IsNegativeEd");
  auto is_option = Find<bool (*)(uint8_t)>("_ZN3zel11CDataComFun8IsQiQuanEh");
  ASSERT_TRUE(is_zero && is_positive && is_negative && is_option);
  // The bounds sit at 0.00001 in magnitude: that value itself counts as positive or negative and
  // not as zero. is_option takes 203 and rejects 205.
  EXPECT_FALSE(is_zero(0.00001));
  EXPECT_FALSE(is_zero(-0.00001));
  EXPECT_TRUE(is_zero(0.0));
  EXPECT_TRUE(is_positive(0.00001));
  EXPECT_TRUE(is_negative(-0.00001));
  EXPECT_TRUE(is_option(203));
  EXPECT_FALSE(is_option(205));
}

TEST_F(SharedRecordsExportTest, TheEditionTableIsBuiltAtLoad) {
  using Names = const std::array<const char*, kProductEditionCount>& (*)();
  auto names = Find<Names>("_ZN3zel19ProductEditionNamesEv");
  ASSERT_TRUE(names);
  // Index 0 holds the first name and index 9 the tenth. Reading them through the exported function
  // shows the table is filled once the plug-in is loaded.
  EXPECT_EQ(std::string(names()[0]), "Product_Mevo_Vok");
  EXPECT_EQ(std::string(names()[9]), "Product_Max");
}

TEST_F(SharedRecordsExportTest, TheExportedCopyTakesItsOwnReference) {
  // Constructors and destructor called as the host calls them: the object's address first.
  using Make = void (*)(KeyboardItemInfo*, const wchar_t*, const wchar_t*, const wchar_t*, const int32_t&,
                        const int32_t&, IUnknown*, const uint32_t&);
  using Copy = void (*)(KeyboardItemInfo*, const KeyboardItemInfo&);
  using Destroy = void (*)(KeyboardItemInfo*);
  // Members are called as free functions with the object's address as the first argument, which is
  // how the ABI passes this.
  auto make = Find<Make>("_ZN3zel16KeyboardItemInfoC1EPKwS2_S2_RKiS4_PNS_8IUnknownERKj");
  auto copy = Find<Copy>("_ZN3zel16KeyboardItemInfoC1ERKS0_");
  auto destroy = Find<Destroy>("_ZN3zel16KeyboardItemInfoD1Ev");
  ASSERT_TRUE(make && copy && destroy);

  ComPtr<CUnknown> object(new CUnknown());
  // Raw aligned storage: the exported constructors build the objects in place, and only the
  // exported destructor ends them, hence the explicit destroy calls below.
  alignas(KeyboardItemInfo) unsigned char first_place[sizeof(KeyboardItemInfo)];
  alignas(KeyboardItemInfo) unsigned char second_place[sizeof(KeyboardItemInfo)];
  auto* first = reinterpret_cast<KeyboardItemInfo*>(first_place);
  auto* second = reinterpret_cast<KeyboardItemInfo*>(second_place);
  const int32_t number = 5;
  const uint32_t third = 6;
  // A null third text and an empty second text are both accepted, and number fills both int32_t
  // parameters.
  make(first, L"600000", L"", nullptr, number, number, object.get(), third);
  copy(second, *first);
  EXPECT_EQ(second->object, object.get());
  EXPECT_EQ(second->firstText, L"600000");
  // 4 counts the ComPtr's reference, one for each of the two items, and the one this AddRef took.
  // The Release undoes the last.
  EXPECT_EQ(object->AddRef(), 4u);
  object->Release();
  destroy(second);
  destroy(first);
  // After both destructors only the ComPtr's reference is left, so AddRef returns 2.
  EXPECT_EQ(object->AddRef(), 2u);
  object->Release();
}

}  // namespace
}  // namespace zel
