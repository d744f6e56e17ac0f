// Feeds each input as the replacement journal "upgrade.txn" and checks that what it reads survives being
// written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "updater/upgrade/upgrade_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<zel::UpgradeEntry> entries = zel::ParseJournal(text);
  for (const auto& entry : entries) {
    // Lines end at LF and the last field is the flag: what was read never holds a separator again.
    if (!zel::IsJournalSafePath(entry.target) || !zel::IsJournalSafePath(entry.backup) ||
        !zel::IsJournalSafePath(entry.update)) {
      return 0;
    }
  }
  if (zel::ParseJournal(zel::FormatJournal(entries)) != entries) std::abort();
  return 0;
}
