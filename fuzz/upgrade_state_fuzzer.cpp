// Feeds each input as the state file "upgrade_state.ini": reading it, the daily limit and the count of one more
// failure, which must always end in today's date with a count of at least 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "updater/startup/upgrade_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zel::WriteFuzzFile(zel::FuzzProgramFolder() / "upgrade_state.ini", data, size);
  zel::StatusOr<zel::UpgradeState> state = zel::ReadUpgradeState();
  if (state.ok() && (state->fail_count < 0 || state->date.size() > 31)) std::abort();
  // Whether today allows an attempt is of no interest here, only that the limit reads any state without harm.
  static_cast<void>(zel::UpgradeAllowedToday());
  zel::RecordUpgradeFailure();
  state = zel::ReadUpgradeState();
  if (state.ok() && (state->date != zel::GetTodayText() || state->fail_count < 1)) std::abort();
  return 0;
}
