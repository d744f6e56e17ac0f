// The memory that reading one answer may take: a list of null elements is small on the wire and large as records,
// and larger still as the JSON tree it is parsed into. The completion opens the budget of the answer it reads; the
// tree that its text could make is charged before the parse, every fill of a list charges its records before it
// makes them. What all answers being read at once take is bounded too, so that answers of several request types,
// read side by side, cannot add up past it. The budget is the calling thread's; the bound of all is the process's.
#pragma once

#include <chrono>
#include <cstddef>
#include <exception>

namespace zel {

// A list answer's records may take 16 bytes for each byte of the answer, at least 16 MB (a short answer of large
// records stays far below any memory bound) and at most 512 MB: a realistic answer (thousands of stocks with every
// field) takes a small part of that.
inline constexpr size_t kRecordBytesPerAnswerByte = 16;
inline constexpr size_t kMinAnswerRecordBytes = size_t{16} << 20;
inline constexpr size_t kMaxAnswerRecordBytes = size_t{512} << 20;
// The JSON tree of one answer: a realistic answer's takes a few megabytes; one of tens of megabytes with every
// field stays below this.
inline constexpr size_t kMaxAnswerTreeBytes = size_t{512} << 20;
// The trees and records of all answers being read at once.
inline constexpr size_t kMaxAnswerBytesInFlight = size_t{1} << 30;
// How long an answer waits for the room that other answers hold in the bound of all: as long as an exchange of
// the host's transport may last.
inline constexpr std::chrono::seconds kMaxWaitForRoom{30};

// An answer that is not read, for the cause its what() says.
class AnswerRefused : public std::exception {};

// The tree or the records would take more than the answer's own budget.
class AnswerTooLarge : public AnswerRefused {
 public:
  const char* what() const noexcept override { return "answer too large for its records"; }
};

// The answer fits its own budget, but other answers held the bound of all for as long as it could wait.
class NoRoomForAnswer : public AnswerRefused {
 public:
  const char* what() const noexcept override {
    return "no room for its records: the answers read beside it held their shared bound of 1 GiB";
  }
};

// The budget of an answer of `answer_bytes` on this thread for the object's life; the one it replaced (none, as a
// rule) comes back afterwards. Its first charge, when it would pass the bound of all answers, waits up to
// `wait_for_room` from the budget's start for other answers to end; later ones, which hold room already, never wait.
// What it charged returns to the bound of all when it ends.
class AnswerBudget {
 public:
  explicit AnswerBudget(size_t answer_bytes, std::chrono::milliseconds wait_for_room = kMaxWaitForRoom);
  ~AnswerBudget();
  AnswerBudget(const AnswerBudget&) = delete;
  AnswerBudget& operator=(const AnswerBudget&) = delete;

 private:
  size_t saved_records_left_;
  size_t saved_tree_left_;
  size_t saved_charged_;
  bool saved_open_;
  std::chrono::steady_clock::time_point saved_room_deadline_;
};

// Charges `count` records of `record_bytes` each to the open budget, before they are made; throws AnswerTooLarge
// when they would take more than is left of it, NoRoomForAnswer when the room of all answers did not come. Without an
// open budget (a file of the installation) nothing is charged.
void ChargeRecords(size_t count, size_t record_bytes);

template <class Record>
void ChargeRecords(size_t count) {
  ChargeRecords(count, sizeof(Record));
}

// Charges a JSON tree of `bytes` to the open budget, before it is parsed; throws as ChargeRecords does. Without an open
// budget nothing is charged.
void ChargeTree(size_t bytes);

}  // namespace zel
