// The records and statics that the plug-in defines for the host: the keyboard item's reference to its object
// through every constructor and assignment, the value tests at their exact bounds, the edition names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "datacom/include/c_burid_point.h"
#include "datacom/include/keyboard_item_info.h"
#include "datacom/include/product_edition_names.h"
#include "datacom/include/qv_sift_condition_attr_list.h"
#include "host/datamgr/c_data_com_fun.h"
#include "host/datamgr/c_data_mgr.h"
#include "platform/com/c_unknown.h"
#include "platform/com/com_ptr.h"

namespace zel {
namespace {

// The references held on `object`.
uint32_t Count(IUnknown* object) {
  // AddRef returns the new count, so one less is the count before the call, and the Release
  // restores it. With only the fixture's ComPtr holding the object, AddRef gives 2 and Count
  // returns 1.
  uint32_t count = object->AddRef() - 1;
  object->Release();
  return count;
}

class KeyboardItemInfoTest : public ::testing::Test {
 protected:
  // The test holds one reference to each.
  ComPtr<CUnknown> first_{new CUnknown()};
  ComPtr<CUnknown> second_{new CUnknown()};
};

TEST_F(KeyboardItemInfoTest, DefaultsAndTheConstructorFromValues) {
  KeyboardItemInfo defaults;
  EXPECT_TRUE(defaults.firstText.empty() && defaults.secondText.empty() && defaults.thirdText.empty());
  // By default the numbers are all-ones or -1, except fourthNumber, which is 0, and there is no
  // object.
  EXPECT_EQ(defaults.firstNumber, 0xFFFF);
  EXPECT_EQ(defaults.secondNumber, -1);
  EXPECT_EQ(defaults.thirdNumber, 0xFFFFFFFFu);
  EXPECT_EQ(defaults.flag, 0xFF);
  EXPECT_EQ(defaults.fourthNumber, 0u);
  EXPECT_EQ(defaults.object, nullptr);

  // Wider than 16 bits on purpose: 0x12345 is stored as 0x2345, so firstNumber keeps only the low
  // 16 bits.
  const int32_t wide_number = 0x12345;
  const int32_t second = -7;
  const uint32_t third = 42;
  {
    // A null second text gives an empty string.
    KeyboardItemInfo item(L"600000", nullptr, L"浦发银行", wide_number, second, first_.get(), third);
    EXPECT_EQ(item.firstText, L"600000");
    EXPECT_TRUE(item.secondText.empty());
    EXPECT_EQ(item.thirdText, L"浦发银行");
    EXPECT_EQ(item.firstNumber, 0x2345);
    EXPECT_EQ(item.secondNumber, -7);
    EXPECT_EQ(item.thirdNumber, 42u);
    EXPECT_EQ(item.flag, 0xFF);
    EXPECT_EQ(item.fourthNumber, 0u);
    EXPECT_EQ(item.object, first_.get());
    // The item took its own reference, so the fixture's reference plus the item's makes 2.
    EXPECT_EQ(Count(first_.get()), 2u);
  }
  // Leaving the scope destroyed the item, which released its reference.
  EXPECT_EQ(Count(first_.get()), 1u);

  // A null object is accepted, and no reference is taken.
  KeyboardItemInfo without_object(nullptr, nullptr, nullptr, wide_number, second, nullptr, third);
  EXPECT_EQ(without_object.object, nullptr);
}

TEST_F(KeyboardItemInfoTest, FromTheBaseRecordWithoutNumberFourAndObject) {
  // Aggregate order is the three texts, then firstNumber, secondNumber, thirdNumber and flag.
  KeyboardItemInfoBase base{L"a", L"b", L"c", 3, 4, 5, 6};
  KeyboardItemInfo item(base);
  EXPECT_EQ(item.firstText, L"a");
  EXPECT_EQ(item.thirdText, L"c");
  EXPECT_EQ(item.firstNumber, 3);
  EXPECT_EQ(item.secondNumber, 4);
  EXPECT_EQ(item.thirdNumber, 5u);
  // flag comes from the base, whereas the value constructor leaves it at 0xFF.
  EXPECT_EQ(item.flag, 6);
  EXPECT_EQ(item.fourthNumber, 0u);
  EXPECT_EQ(item.object, nullptr);
}

TEST_F(KeyboardItemInfoTest, CopiesHoldTheirOwnReference) {
  const int32_t number = 1;
  const uint32_t third = 2;
  // source holds one reference, so first_ stands at 2 before the copy.
  KeyboardItemInfo source(L"x", L"y", L"z", number, number, first_.get(), third);
  source.fourthNumber = 9;
  {
    KeyboardItemInfo copy(source);
    EXPECT_EQ(copy.object, first_.get());
    EXPECT_EQ(copy.fourthNumber, 9u);
    EXPECT_EQ(copy.secondText, L"y");
    // The copy adds its own reference, making 3.
    EXPECT_EQ(Count(first_.get()), 3u);
  }
  EXPECT_EQ(Count(first_.get()), 2u);

  KeyboardItemInfo target(L"t", L"t", L"t", number, number, second_.get(), third);
  // Copy assignment releases second_, back to the fixture's 1, and takes a reference on first_,
  // making 3. Every field comes across, fourthNumber included.
  target = source;
  EXPECT_EQ(target.object, first_.get());
  EXPECT_EQ(target.firstText, L"x");
  EXPECT_EQ(target.fourthNumber, 9u);
  EXPECT_EQ(Count(first_.get()), 3u);
  EXPECT_EQ(Count(second_.get()), 1u);

  // The same object: no reference taken or dropped.
  target = source;
  EXPECT_EQ(Count(first_.get()), 3u);
  KeyboardItemInfo& same = target;
  // Self-assignment through a reference also keeps the object and its count.
  target = same;
  EXPECT_EQ(target.object, first_.get());
  EXPECT_EQ(Count(first_.get()), 3u);

  KeyboardItemInfo empty;
  // Assigning a default item drops target's reference and leaves it with no object, taking first_
  // from 3 to 2.
  target = empty;
  EXPECT_EQ(target.object, nullptr);
  EXPECT_EQ(Count(first_.get()), 2u);
}

TEST_F(KeyboardItemInfoTest, MovesTakeTheReferenceOver) {
  const int32_t number = 1;
  const uint32_t third = 2;
  KeyboardItemInfo source(L"x", L"y", L"z", number, number, first_.get(), third);
  // A move hands the reference over without AddRef: the source is left null and first_ stays at 2.
  KeyboardItemInfo moved(std::move(source));
  EXPECT_EQ(moved.object, first_.get());
  EXPECT_EQ(source.object, nullptr);
  EXPECT_EQ(moved.thirdText, L"z");
  EXPECT_EQ(Count(first_.get()), 2u);

  KeyboardItemInfo target(L"t", L"t", L"t", number, number, second_.get(), third);
  // Move assignment releases target's old object, taking second_ back to 1. It takes over moved's
  // reference, so first_ stays at 2.
  target = std::move(moved);
  EXPECT_EQ(target.object, first_.get());
  EXPECT_EQ(moved.object, nullptr);
  EXPECT_EQ(target.firstText, L"x");
  EXPECT_EQ(Count(first_.get()), 2u);
  EXPECT_EQ(Count(second_.get()), 1u);

  KeyboardItemInfo& same = target;
  // A self-move keeps the object, the text and the count, so the reference is neither dropped nor
  // doubled.
  target = std::move(same);
  EXPECT_EQ(target.object, first_.get());
  EXPECT_EQ(target.firstText, L"x");
  EXPECT_EQ(Count(first_.get()), 2u);
}

TEST(SiftConditionAttrListTest, StartsAtZeroAndCopiesBothWords) {
  QVSiftConditionAttrList list;
  EXPECT_EQ(list.firstWord, 0u);
  EXPECT_EQ(list.secondWord, 0u);
  QVSiftConditionAttrList other;
  other.firstWord = 7;
  other.secondWord = 0xFFFFFFFF;
  // Assignment copies both words, the all-ones value unchanged.
  list = other;
  EXPECT_EQ(list.firstWord, 7u);
  EXPECT_EQ(list.secondWord, 0xFFFFFFFFu);
}

TEST(DataComFunTest, ValueTestsAtTheirExactBounds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    bool zero;
    bool positive;
    bool negative;
  } cases[] = {
      {0.0, true, false, false},
      {-0.0, true, false, false},
      {0.00001, false, true, false},
      {-0.00001, false, false, true},
      {std::nextafter(0.00001, 0.0), true, false, false},
      {std::nextafter(-0.00001, 0.0), true, false, false},
      {0.5, false, true, false},
      {-3.0, false, false, true},
      {infinity, false, true, false},
      {-infinity, false, false, true},
      {nan, false, false, false},
  };
  // The cases fix the bounds at exactly 0.00001 in magnitude: that value is non-zero, while the
  // next double toward zero counts as zero. -0.0 is zero, the infinities take their sign, and NaN
  // satisfies none of the three tests.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(CDataComFun::IsZeroValue(c.value), c.zero);
    EXPECT_EQ(CDataComFun::IsPositive(c.value), c.positive);
    EXPECT_EQ(CDataComFun::IsNegative(c.value), c.negative);
  }
}

TEST(DataComFunTest, OptionKinds) {
  // All 256 values are tried, so 11, 203 and 204 are the only kinds that answer true.
  for (int kind = 0; kind <= 255; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(CDataComFun::IsQiQuan(static_cast<uint8_t>(kind)), kind == 11 || kind == 203 || kind == 204);
  }
}

TEST(DataComFunTest, TheChangeIsTakenAfterRounding) {
  struct Case {
    float value;
    float base;
    int32_t decimals;
    float change;
  } cases[] = {
      {2.675f, 2.674f, 2, 0.01f},                                  // 2.68 - 2.67: the raw difference would be 0.001
      {10.0f, 10.0f, 2, 0.0f},    {1.25f, 1.0f, 1, 0.3f},          // 1.3 - 1.0
      {-1.25f, 0.0f, 1, -1.3f},   {3.14159f, 1.0f, 12, 2.14159f},  // an unsupported count of places rounds nothing
  };
  // The -1.25 case shows that a negative half rounds away from zero, to -1.3, before the base is
  // subtracted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The tolerance absorbs float rounding in results such as 0.3, which a float cannot hold
    // exactly.
    EXPECT_NEAR(CDataComFun::CalcZhangDie(c.value, c.base, c.decimals), c.change, 1e-6f);
  }
}

TEST(DataComFunTest, EmptyClassesCopyNothing) {
  CDataComFun fun;
  CDataComFun other;
  // Assignment for these classes returns the left operand.
  EXPECT_EQ(&(fun = other), &fun);
  CBuridPoint point;
  CBuridPoint other_point;
  EXPECT_EQ(&(point = other_point), &point);
}

TEST(DataMgrInlineMembersTest, NoIndicatorPoolApplication) {
  // Built with a null argument, the data manager reports no application for any pool name, the
  // empty one included.
  CDataMgr data_mgr(nullptr);
  EXPECT_EQ(data_mgr.GetIndPoolApplyInfo(L"pool"), nullptr);
  EXPECT_EQ(data_mgr.GetIndPoolApplyInfo(L""), nullptr);
}

TEST(ProductEditionNamesTest, BareNamesInDeclarationOrder) {
  const char* expected[] = {"Product_Mevo_Vok", "Product_Rov", "Product_Mevo_Tv", "Product_Lumo",
                            "Product_Mevo_Zev", "Product_Ux",  "Product_Club",    "Product_Turo",
                            "Product_MEVO_PRO", "Product_Max"};
  const auto& names = ProductEditionNames();
  for (size_t i = 0; i < kProductEditionCount; ++i) {
    SCOPED_TRACE(i);
    // This is checked first because building a std::string from a null pointer is undefined.
    ASSERT_NE(names[i], nullptr);
    EXPECT_EQ(std::string(names[i]), expected[i]);
  }
  // Built once: a later look gives the same entries.
  EXPECT_EQ(&ProductEditionNames(), &names);
  EXPECT_EQ(ProductEditionNames()[0], names[0]);
}

}  // namespace
}  // namespace zel
