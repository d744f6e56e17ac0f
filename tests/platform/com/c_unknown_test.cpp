/*
 * Checks CUnknown's reference count, its answers to QueryInterface and GetUnknown, its stored name
 * and what its copies take over, and checks ComPtr's holding of references. Tracked adds only a
 * flag that its destructor sets through a bool owned by the test, so a test can see the exact
 * Release that frees the object. The tests pair every reference they take with a Release, by hand
 * or through a ComPtr going out of scope.
 */
#include "platform/com/c_unknown.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/com/com_ptr.h"

namespace zel {
namespace {

// Tells the test when it is destroyed.
class Tracked : public CUnknown {
 public:
  // `destroyed` may be null; the destructor then reports nothing.
  explicit Tracked(bool* destroyed = nullptr) : destroyed_(destroyed) {}
  // The defaulted copy shares the flag pointer; the name and count a copy gets come from
  // CUnknown's own copy.
  Tracked(const Tracked& other) = default;
  Tracked& operator=(const Tracked& other) = default;
  ~Tracked() override {
    if (destroyed_) *destroyed_ = true;
  }

 private:
  bool* destroyed_;
};

// An interface id other than IUnknown's, used to see a query being refused.
constexpr IID kOtherIid{0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// A new object starts with no holders: the first AddRef returns 1, and the Release that brings the
// count back to 0 destroys it.
TEST(CUnknownTest, NewObjectHasNoNameAndItsFirstReleaseFreesIt) {
  bool destroyed = false;
  auto* object = new Tracked(&destroyed);
  EXPECT_EQ(object->GetName(), nullptr);
  EXPECT_EQ(object->AddRef(), 1u);
  EXPECT_EQ(object->AddRef(), 2u);
  EXPECT_EQ(object->Release(), 1u);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_TRUE(destroyed);
}

TEST(CUnknownTest, QueryInterfaceAnswersOnlyIUnknown) {
  ComPtr<Tracked> object(new Tracked());
  // Preset to a marker so the test can see that a refused query leaves `out` untouched.
  void* out = reinterpret_cast<void*>(0x1234);

  EXPECT_EQ(object->QueryInterface(kOtherIid, &out), E_FAIL);
  EXPECT_EQ(out, reinterpret_cast<void*>(0x1234));
  // A null out pointer is refused even for IUnknown.
  EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_FAIL);

  EXPECT_EQ(object->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, static_cast<IUnknown*>(object.get()));
  // The pointer's reference and the one QueryInterface added.
  EXPECT_EQ(object->AddRef(), 3u);
  // These two take back the test's AddRef and QueryInterface's reference, leaving the pointer's
  // own one for its destructor.
  object->Release();
  object->Release();
}

TEST(CUnknownTest, GetUnknownHandsOutTheObjectWithAReference) {
  ComPtr<Tracked> object(new Tracked());
  IUnknown* unknown = nullptr;
  EXPECT_EQ(object->GetUnknown(&unknown), S_OK);
  EXPECT_EQ(unknown, static_cast<IUnknown*>(object.get()));
  // Returning 1 shows GetUnknown added exactly one reference on top of the pointer's.
  EXPECT_EQ(unknown->Release(), 1u);
  EXPECT_EQ(object->GetUnknown(nullptr), E_FAIL);
}

TEST(CUnknownTest, SetNameKeepsOrReplacesTheName) {
  ComPtr<Tracked> object(new Tracked());

  // SetName returns 1 even for null, and null leaves an unnamed object unnamed.
  EXPECT_EQ(object->SetName(nullptr), 1);
  EXPECT_EQ(object->GetName(), nullptr);

  EXPECT_EQ(object->SetName(L"数据"), 1);
  const wchar_t* stored = object->GetName();
  ASSERT_NE(stored, nullptr);
  EXPECT_STREQ(stored, L"数据");

  std::wstring same = L"数据";
  EXPECT_EQ(object->SetName(same.c_str()), 1);
  // An equal text keeps the very same stored buffer rather than a new copy.
  EXPECT_EQ(object->GetName(), stored);

  EXPECT_EQ(object->SetName(nullptr), 1);
  // Null after a name keeps the name instead of clearing it.
  EXPECT_EQ(object->GetName(), stored);

  // Names compare exactly: a trailing space or a change of case counts as a new name.
  EXPECT_EQ(object->SetName(L"数据 "), 1);
  EXPECT_STREQ(object->GetName(), L"数据 ");
  EXPECT_EQ(object->SetName(L"Data"), 1);
  EXPECT_STREQ(object->GetName(), L"Data");
  EXPECT_EQ(object->SetName(L"data"), 1);
  EXPECT_STREQ(object->GetName(), L"data");
}

TEST(CUnknownTest, SetNameWithATextInsideTheStoredName) {
  ComPtr<Tracked> object(new Tracked());
  object->SetName(L"prefix-name");
  // The argument points into the stored name itself ("prefix-" is 7 characters, so it starts at
  // "name"); the result shows the text was read before the old storage went.
  object->SetName(object->GetName() + 7);
  EXPECT_STREQ(object->GetName(), L"name");
}

// A copy gets its own storage for the name, and its count starts at zero whatever the source held.
TEST(CUnknownTest, CopiesOwnTheirNameAndStartWithoutHolders) {
  auto* source = new Tracked();
  source->AddRef();
  source->AddRef();
  source->SetName(L"source");

  auto* copy = new Tracked(*source);
  EXPECT_STREQ(copy->GetName(), L"source");
  EXPECT_NE(copy->GetName(), source->GetName());
  EXPECT_EQ(copy->AddRef(), 1u);

  auto* target = new Tracked();
  target->AddRef();
  target->SetName(L"target");
  *target = *source;
  EXPECT_STREQ(target->GetName(), L"source");
  EXPECT_NE(target->GetName(), source->GetName());
  // The target keeps its own single holder.
  EXPECT_EQ(target->Release(), 0u);

  // Each object is freed by the Release that takes its count to 0; source needs two, matching its
  // two AddRefs.
  EXPECT_EQ(copy->Release(), 0u);
  source->Release();
  EXPECT_EQ(source->Release(), 0u);
}

// Eight threads pair AddRef with Release 10000 times each while the test's reference keeps the
// count above zero; a lost update would free the object early or leave the last Release above 0.
TEST(CUnknownTest, AddRefAndReleaseFromManyThreadsFreeTheObjectOnce) {
  bool destroyed = false;
  auto* object = new Tracked(&destroyed);
  object->AddRef();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([object] {
      for (int i = 0; i < 10000; ++i) {
        object->AddRef();
        object->Release();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(object->Release(), 0u);
  EXPECT_TRUE(destroyed);
}

TEST(ComPtrTest, HoldsOneReferenceForItsLife) {
  bool destroyed = false;
  auto* raw = new Tracked(&destroyed);
  {
    ComPtr<Tracked> first(raw);
    ComPtr<IUnknown> second = first;
    ComPtr<Tracked> moved = std::move(first);
    EXPECT_FALSE(first);
    // first's reference moved into `moved`, `second` added one, and this AddRef makes 3; Adopt
    // then takes over that third one without adding.
    EXPECT_EQ(raw->AddRef(), 3u);
    ComPtr<Tracked> adopted = ComPtr<Tracked>::Adopt(raw);
    // Down to 2; `moved` and `adopted` release the rest at the end of the scope.
    second = nullptr;
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
}

TEST(ComPtrTest, ReceiveDropsTheOldObjectAndTakesTheNewReference) {
  bool first_destroyed = false;
  bool second_destroyed = false;
  ComPtr<Tracked> pointer(new Tracked(&first_destroyed));
  // Receive releases the held object at once and hands out the emptied slot for a callee to fill.
  Tracked** out = pointer.Receive();
  EXPECT_TRUE(first_destroyed);
  EXPECT_EQ(*out, nullptr);
  *out = new Tracked(&second_destroyed);
  (*out)->AddRef();
  pointer = nullptr;
  EXPECT_TRUE(second_destroyed);
}

}  // namespace
}  // namespace zel
