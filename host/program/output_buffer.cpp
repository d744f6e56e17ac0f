/*
 * Holds what std::cout is given in one string under a mutex and hands it to the platform's
 * standard output writer at each flush, or sooner once 64 KiB are pending. The first write that
 * does not come out as written marks the buffer lost. From then on, each put reports nothing taken
 * and each sync fails, so the stream goes bad.
 */
#include "host/program/output_buffer.h"

#include <utility>

#include "platform/app/standard_output.h"

namespace zel {

namespace {

// Past this much a text goes out before its flush.
constexpr size_t kMostPending = 64 << 10;

}  // namespace

OutputBuffer::OutputBuffer(std::function<void(const std::string& cause)> on_failure)
    : on_failure_(std::move(on_failure)) {}

OutputBuffer::int_type OutputBuffer::overflow(int_type character) {
  if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
  const char byte = traits_type::to_char_type(character);
  return xsputn(&byte, 1) == 1 ? character : traits_type::eof();
}

std::streamsize OutputBuffer::xsputn(const char* text, std::streamsize count) {
  std::unique_lock lock(mutex_);
  if (lost_) return 0;
  pending_.append(text, static_cast<size_t>(count));
  if (pending_.size() >= kMostPending && !WriteOut(lock)) return 0;
  return count;
}

int OutputBuffer::sync() {
  std::unique_lock lock(mutex_);
  return !lost_ && WriteOut(lock) ? 0 : -1;
}

bool OutputBuffer::WriteOut(std::unique_lock<std::mutex>& lock) {
  const OutputWrite written = WriteStandardOutput(pending_);
  pending_.clear();
  if (written.outcome == OutputWrite::Outcome::kWritten) return true;
  lost_ = true;
  // The lock is let go first: a callback that writes to this stream again would otherwise wait on
  // the mutex its own thread holds.
  lock.unlock();
  if (written.outcome == OutputWrite::Outcome::kFailed && on_failure_) on_failure_(written.cause);
  return false;
}

}  // namespace zel
