// Feeds each input as the replacement journal "upgrade.txn": what the text parser reads must survive being written
// and read again, and what start-up's reader keeps of the file must lie inside the program folder. "$APP" in the
// input stands for the program folder, so that inputs reach paths inside it as well as outside.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_folder.h"
#include "platform/fs/resolved_path.h"
#include "updater/layout/installation_layout.h"
#include "updater/upgrade/upgrade_journal.h"

namespace {

bool Inside(const std::wstring& path, const std::wstring& folder) {
  std::wstring resolved = zel::ResolvedPath(path);
  return resolved.size() > folder.size() && resolved.starts_with(folder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  zel::StatusOr<std::vector<zel::JournalLine>> parsed = zel::ParseJournal(text);
  bool safe = parsed.ok();
  for (const auto& line : parsed.value_or({})) {
    // Lines end at LF and the last field is the flag: what was read never holds a separator again.
    safe =
        safe && zel::IsJournalSafe(line.target) && zel::IsJournalSafe(line.backup) && zel::IsJournalSafe(line.update);
  }
  if (safe && zel::ParseJournal(zel::FormatJournal(*parsed)).value() != *parsed) std::abort();
  // A replacement marks each line done by changing one byte in place: the journal must read as if written whole.
  if (safe) {
    zel::UpgradeJournal marked(zel::FuzzProgramFolder().wstring() + L"/marked.txn");
    if (!marked.write(*parsed).ok()) std::abort();
    std::vector<zel::JournalLine> done = *parsed;
    for (std::size_t i = 0; i < done.size(); ++i) {
      marked.markDone(i);
      done[i].done = true;
    }
    marked.release();
    std::ifstream file(zel::FuzzProgramFolder() / "marked.txn", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (written != zel::FormatJournal(done)) std::abort();
  }

  const std::string folder = zel::FuzzProgramFolder().string();
  std::string journal(text);
  for (size_t at = journal.find("$APP"); at != std::string::npos; at = journal.find("$APP", at + folder.size())) {
    journal.replace(at, 4, folder);
  }
  zel::WriteFuzzFile(zel::FuzzProgramFolder() / "upgrade.txn", reinterpret_cast<const std::uint8_t*>(journal.data()),
                     journal.size());
  zel::UpgradeJournal loaded(zel::FuzzProgramFolder().wstring() + L"/upgrade.txn");
  static_cast<void>(loaded.load(zel::FuzzProgramFolder().wstring()));
  const std::wstring inside = zel::ResolvedPath(zel::FuzzProgramFolder().wstring()) + L"/";
  for (const zel::JournalLine& line : loaded.lines()) {
    if (!Inside(line.target, inside) || !Inside(line.update, inside) ||
        (!line.backup.empty() && !Inside(line.backup, inside))) {
      std::abort();
    }
  }
  return 0;
}
