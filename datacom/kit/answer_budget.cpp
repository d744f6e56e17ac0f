#include "datacom/kit/answer_budget.h"

#include <algorithm>
#include <atomic>

namespace zel {

namespace {

thread_local size_t records_left = 0;
thread_local size_t tree_left = 0;
// What the open budget took from the bound of all answers.
thread_local size_t charged = 0;
thread_local bool budget_open = false;

std::atomic<size_t> bytes_in_flight{0};

// Takes `bytes` from the bound of all answers being read; throws AnswerTooLarge, taking nothing, when they would
// pass it.
void TakeFromAll(size_t bytes) {
  size_t now = bytes_in_flight.load(std::memory_order_relaxed);
  do {
    if (bytes > kMaxAnswerBytesInFlight - now) throw AnswerTooLarge();
  } while (!bytes_in_flight.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
  charged += bytes;
}

}  // namespace

AnswerBudget::AnswerBudget(size_t answer_bytes)
    : saved_records_left_(records_left),
      saved_tree_left_(tree_left),
      saved_charged_(charged),
      saved_open_(budget_open) {
  const size_t most = kMaxAnswerRecordBytes / kRecordBytesPerAnswerByte;
  records_left = std::max(std::min(answer_bytes, most) * kRecordBytesPerAnswerByte, kMinAnswerRecordBytes);
  tree_left = kMaxAnswerTreeBytes;
  charged = 0;
  budget_open = true;
}

AnswerBudget::~AnswerBudget() {
  bytes_in_flight.fetch_sub(charged, std::memory_order_relaxed);
  records_left = saved_records_left_;
  tree_left = saved_tree_left_;
  charged = saved_charged_;
  budget_open = saved_open_;
}

void ChargeRecords(size_t count, size_t record_bytes) {
  if (!budget_open) return;
  if (record_bytes != 0 && count > records_left / record_bytes) throw AnswerTooLarge();
  TakeFromAll(count * record_bytes);
  records_left -= count * record_bytes;
}

void ChargeTree(size_t bytes) {
  if (!budget_open) return;
  if (bytes > tree_left) throw AnswerTooLarge();
  TakeFromAll(bytes);
  tree_left -= bytes;
}

}  // namespace zel
