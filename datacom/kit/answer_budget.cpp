#include "datacom/kit/answer_budget.h"

#include <algorithm>

namespace zel {

namespace {

thread_local size_t budget_left = 0;
thread_local bool budget_open = false;

}  // namespace

AnswerBudget::AnswerBudget(size_t answer_bytes) : saved_left_(budget_left), saved_open_(budget_open) {
  const size_t most = kMaxAnswerRecordBytes / kRecordBytesPerAnswerByte;
  budget_left = std::max(std::min(answer_bytes, most) * kRecordBytesPerAnswerByte, kMinAnswerRecordBytes);
  budget_open = true;
}

AnswerBudget::~AnswerBudget() {
  budget_left = saved_left_;
  budget_open = saved_open_;
}

void ChargeRecords(size_t count, size_t record_bytes) {
  if (!budget_open) return;
  if (record_bytes != 0 && count > budget_left / record_bytes) throw AnswerTooLarge();
  budget_left -= count * record_bytes;
}

}  // namespace zel
