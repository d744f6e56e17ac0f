/*
 * Keeps a per-thread stack of deliveries linked through outer_. Each constructor pushes itself,
 * and each destructor restores the one it found, so deliveries must end in reverse order.
 * ShareBytes walks the stack from the innermost delivery and shares the first body that holds the
 * bytes; otherwise it copies them.
 */
#include "host/datamgr/answer_delivery.h"

#include <cstdint>

namespace zel {

namespace {

thread_local const AnswerDelivery* current_delivery = nullptr;

bool Holds(const std::string& body, std::string_view bytes) {
  auto begin = reinterpret_cast<uintptr_t>(body.data());
  auto first = reinterpret_cast<uintptr_t>(bytes.data());
  // Compares addresses as integers and subtracts only once first >= begin. A view that ends
  // exactly at the body's end still counts as inside.
  return first >= begin && first - begin <= body.size() && bytes.size() <= body.size() - (first - begin);
}

}  // namespace

AnswerDelivery::AnswerDelivery(std::shared_ptr<const std::string> body)
    : body_(std::move(body)), outer_(current_delivery) {
  current_delivery = this;
}

AnswerDelivery::~AnswerDelivery() { current_delivery = outer_; }

SharedBytes ShareBytes(std::string_view bytes) {
  if (!bytes.empty()) {
    for (const AnswerDelivery* delivery = current_delivery; delivery; delivery = delivery->outer_) {
      if (delivery->body_ && Holds(*delivery->body_, bytes)) return {delivery->body_, bytes};
    }
  }
  auto copy = std::make_shared<const std::string>(bytes);
  return {copy, *copy};
}

}  // namespace zel
