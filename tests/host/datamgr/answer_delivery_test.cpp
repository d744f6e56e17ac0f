/*
 * Checks that ShareBytes hands out the very bytes of an answer body only while an AnswerDelivery
 * for that body is alive on the calling thread. Inside such a delivery, a view lying wholly within
 * the body comes back with the body as its buffer and the same data pointer. Any other view comes
 * back equal in content but held elsewhere. Deliveries nest, and each stops sharing when its own
 * scope ends.
 */
#include "host/datamgr/answer_delivery.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

namespace zel {
namespace {

TEST(AnswerDeliveryTest, OnlyBytesInsideTheAnswerBeingDeliveredAreShared) {
  auto body = std::make_shared<const std::string>("0123456789");
  const std::string_view whole(*body);
  const std::string elsewhere = "0123456789";
  struct Case {
    const char* name;
    std::string_view bytes;
    bool shared;
  } cases[] = {
      {"the whole body", whole, true},
      {"a part of it", whole.substr(2, 5), true},
      {"its last byte", whole.substr(9), true},
      // The body's terminating NUL lies just past its end.
      {"running past its end", std::string_view(body->data() + 5, 6), false},
      {"the same text elsewhere", elsewhere, false},
      {"no bytes", std::string_view(), false},
  };
  {
    AnswerDelivery delivery(body);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // The content must match in every case; only the buffer and the data pointer show whether
      // the body itself was shared.
      SharedBytes kept = ShareBytes(c.bytes);
      EXPECT_EQ(kept.bytes, c.bytes);
      EXPECT_EQ(kept.buffer == body, c.shared);
      // An empty view has no address worth comparing, so only its buffer is checked.
      if (!c.bytes.empty()) {
        EXPECT_EQ(kept.bytes.data() == c.bytes.data(), c.shared);
      }
    }
    SharedBytes on_another_thread;
    // The delivery was opened on this thread, so the same view taken on another thread is not
    // shared.
    std::thread([&] { on_another_thread = ShareBytes(whole); }).join();
    EXPECT_NE(on_another_thread.buffer, body);
    EXPECT_EQ(on_another_thread.bytes, whole);
  }
  SharedBytes after = ShareBytes(whole);
  EXPECT_NE(after.buffer, body) << "the delivery has ended";
  EXPECT_EQ(after.bytes, whole);
}

TEST(AnswerDeliveryTest, ADeliveryInsideAnotherEndsOnItsOwn) {
  auto outer_body = std::make_shared<const std::string>("outer");
  auto inner_body = std::make_shared<const std::string>("inner");
  AnswerDelivery outer(outer_body);
  {
    AnswerDelivery inner(inner_body);
    EXPECT_EQ(ShareBytes(*inner_body).buffer, inner_body);
    EXPECT_EQ(ShareBytes(*outer_body).buffer, outer_body);
  }
  // Leaving the inner scope ends sharing for the inner body only; the outer delivery still shares
  // its own.
  EXPECT_NE(ShareBytes(*inner_body).buffer, inner_body);
  EXPECT_EQ(ShareBytes(*outer_body).buffer, outer_body);
}

}  // namespace
}  // namespace zel
