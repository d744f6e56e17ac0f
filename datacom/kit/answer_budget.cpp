#include "datacom/kit/answer_budget.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace zel {

namespace {

thread_local size_t records_left = 0;
thread_local size_t tree_left = 0;
// What the open budget took from the bound of all answers.
thread_local size_t charged = 0;
thread_local bool budget_open = false;
// Until when the open budget waits for room in the bound of all.
thread_local std::chrono::steady_clock::time_point room_deadline;

std::mutex room_mutex;
std::condition_variable room_freed;
size_t bytes_in_flight = 0;

// Takes `bytes` from the bound of all answers being read; throws NoRoomForAnswer, taking nothing, when there is no
// room. An answer that holds nothing yet waits for other answers to give room back; one that holds room does not,
// so that no two answers wait for each other.
void TakeFromAll(size_t bytes) {
  std::unique_lock lock(room_mutex);
  auto fits = [&] { return bytes <= kMaxAnswerBytesInFlight - bytes_in_flight; };
  if (charged > 0 ? !fits() : !room_freed.wait_until(lock, room_deadline, fits)) throw NoRoomForAnswer();
  bytes_in_flight += bytes;
  charged += bytes;
}

}  // namespace

AnswerBudget::AnswerBudget(size_t answer_bytes, std::chrono::milliseconds wait_for_room)
    : saved_records_left_(records_left),
      saved_tree_left_(tree_left),
      saved_charged_(charged),
      saved_open_(budget_open),
      saved_room_deadline_(room_deadline) {
  const size_t most = kMaxAnswerRecordBytes / kRecordBytesPerAnswerByte;
  records_left = std::max(std::min(answer_bytes, most) * kRecordBytesPerAnswerByte, kMinAnswerRecordBytes);
  tree_left = kMaxAnswerTreeBytes;
  charged = 0;
  budget_open = true;
  room_deadline = std::chrono::steady_clock::now() + wait_for_room;
}

AnswerBudget::~AnswerBudget() {
  if (charged > 0) {
    {
      std::lock_guard lock(room_mutex);
      bytes_in_flight -= charged;
    }
    room_freed.notify_all();
  }
  room_deadline = saved_room_deadline_;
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
