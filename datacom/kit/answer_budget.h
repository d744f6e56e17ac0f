// The memory that the records of one answer may take: a list of null elements is small on the wire and
// large as records, so the records an answer fills are counted against a bound set by the answer's size. The
// completion opens the budget of the answer it fills; every fill of a list charges its records to it. On the
// thread that fills the answer.
#pragma once

#include <cstddef>
#include <exception>

namespace zel {

// A list answer's records may take 16 bytes for each byte of the answer, at least 16 MB (a short answer of large
// records stays far below any memory bound) and at most 512 MB: a realistic answer (thousands of stocks with every
// field) takes a small part of that.
inline constexpr size_t kRecordBytesPerAnswerByte = 16;
inline constexpr size_t kMinAnswerRecordBytes = size_t{16} << 20;
inline constexpr size_t kMaxAnswerRecordBytes = size_t{512} << 20;

// The records would take more than the answer's budget.
class AnswerTooLarge : public std::exception {
 public:
  const char* what() const noexcept override { return "answer too large for its records"; }
};

// The budget of an answer of `answer_bytes` on this thread for the object's life; the one it replaced (none, as a
// rule) comes back afterwards.
class AnswerBudget {
 public:
  explicit AnswerBudget(size_t answer_bytes);
  ~AnswerBudget();
  AnswerBudget(const AnswerBudget&) = delete;
  AnswerBudget& operator=(const AnswerBudget&) = delete;

 private:
  size_t saved_left_;
  bool saved_open_;
};

// Charges `count` records of `record_bytes` each to the open budget, before they are made; throws AnswerTooLarge
// when they would take more than is left. Without an open budget (a file of the installation) nothing is charged.
void ChargeRecords(size_t count, size_t record_bytes);

template <class Record>
void ChargeRecords(size_t count) {
  ChargeRecords(count, sizeof(Record));
}

}  // namespace zel
