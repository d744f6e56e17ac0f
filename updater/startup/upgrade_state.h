// The state file "upgrade_state.ini" beside the program: the local date of the last recorded upgrade
// attempt and the number of failed attempts on that date, which limits the attempts of a day. Any thread,
// one at a time.
#pragma once

#include <string>

#include "updater/common/status.h"

namespace zel {

// Failed attempts a day after which the verify stage gives up.
inline constexpr int kMaxUpgradeFailuresPerDay = 3;

// Program folder + "upgrade_state.ini".
std::wstring GetUpgradeStatePath();

// The local date as "%04d-%02d-%02d".
std::wstring GetTodayText();

// What "upgrade_state.ini" holds in its section "upgrade".
struct UpgradeState {
  // "date": at most 31 characters, "" when missing.
  std::wstring date;
  // "fail_count": 0 when missing, not a number or negative.
  int fail_count = 0;
};

// A missing file, or one that holds no INI text, reads as both defaults; one that cannot be read (a folder, a read
// error) is a failure with its cause.
StatusOr<UpgradeState> ReadUpgradeState();

// Writes "date" and "fail_count" ("%d"), keeping whatever else the file holds, by replacing the file whole (a new
// file renamed over it, so that a link at its name is replaced, never followed).
Status WriteUpgradeState(const std::wstring& date, int count);

// One more failure today: the stored count plus one when the stored date is today, otherwise 1. A state that
// cannot be read or written is recorded with its cause.
void RecordUpgradeFailure();

// Today's count back to 0 after a successful upgrade; a state that cannot be written is recorded.
void RecordUpgradeSuccess();

// The daily limit of the verify stage: starts a new day (today, count 0) when the stored date is another
// day, and is false when today already saw kMaxUpgradeFailuresPerDay failures. A state that cannot be read or
// written is a failure with its cause ("read <path>: ..." or "write <path>: ..."), which the caller records and
// counts as such a day: a broken state never lets the program retry without end.
StatusOr<bool> UpgradeAllowedToday();

}  // namespace zel
