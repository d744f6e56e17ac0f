// The state file "upgrade_state.ini" beside the program: the local date of the last recorded upgrade
// attempt and the number of failed attempts on that date, which limits the attempts of a day. Any thread,
// one at a time.
#pragma once

#include <string>

namespace zel {

// Failed attempts a day after which the verify stage gives up.
inline constexpr int kMaxUpgradeFailuresPerDay = 3;

// Program folder + "upgrade_state.ini".
std::wstring GetUpgradeStatePath();

// The local date as "%04d-%02d-%02d".
std::wstring GetTodayText();

// Section "upgrade": "date" (at most 31 characters, "" when missing) and "fail_count" (0 when missing,
// not a number or negative). A missing or unreadable file reads as both defaults.
void ReadUpgradeState(std::wstring& date, int& count);

// Writes "date" and "fail_count" ("%d"), keeping whatever else the file holds.
void WriteUpgradeState(const std::wstring& date, int count);

// One more failure today: the stored count plus one when the stored date is today, otherwise 1.
void RecordUpgradeFailure();

// The daily limit of the verify stage: starts a new day (today, count 0) when the stored date is another
// day, and is false when today already saw kMaxUpgradeFailuresPerDay failures.
bool UpgradeAllowedToday();

}  // namespace zel
