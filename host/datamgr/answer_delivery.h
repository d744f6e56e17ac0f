// The body of the answer whose completion runs on this thread, shared, so that a store asked to keep those very
// bytes holds on to the body instead of copying it. Any thread; each sees only the deliveries it runs.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zel {

// Bytes together with the buffer that keeps them valid.
struct SharedBytes {
  std::shared_ptr<const std::string> buffer;
  std::string_view bytes;
};

// Announces `body` as the answer delivered on this thread until destroyed; a delivery may run inside another.
class AnswerDelivery {
 public:
  explicit AnswerDelivery(std::shared_ptr<const std::string> body);
  ~AnswerDelivery();
  AnswerDelivery(const AnswerDelivery&) = delete;
  AnswerDelivery& operator=(const AnswerDelivery&) = delete;

 private:
  friend SharedBytes ShareBytes(std::string_view bytes);

  std::shared_ptr<const std::string> body_;
  const AnswerDelivery* outer_;
};

// `bytes` without a copy when they lie inside an answer delivered on this thread, else a copy of them.
SharedBytes ShareBytes(std::string_view bytes);

}  // namespace zel
