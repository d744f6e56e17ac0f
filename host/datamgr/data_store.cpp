#include "host/datamgr/data_store.h"

#include <chrono>
#include <iostream>
#include <mutex>
#include <set>

#include "host/datamgr/terminal_text.h"

namespace zel {

namespace {

constexpr size_t kMaxNameLength = 200;
// A write under way in another client takes far less; an older temporary was left by a write cut short.
constexpr std::chrono::hours kStaleTemporaryAge(1);

// Entry names come from answers: control characters are shown escaped.
void ReportRefusal(const StoreFolder& folder, const ContainedFolder& opened, bool in_folder, std::string_view what) {
  std::string place = in_folder ? folder.below.string() + "/" : "";
  std::cerr << TerminalText("data folder: " + place + opened.cause() + " (" + std::string(what) + ")") + "\n"
            << std::flush;
}

// Whether this process has not written to `folder` before.
bool FirstWriteTo(const StoreFolder& folder) {
  static std::mutex mutex;
  static std::set<StoreFolder> written;
  std::lock_guard lock(mutex);
  return written.insert(folder).second;
}

}  // namespace

bool IsStoreEntryName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameLength && name.front() != '.' &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool WriteStoreEntry(const StoreFolder& folder, std::string_view name, std::string_view bytes,
                     ContainedFolder::Durability durability) {
  if (folder.empty() || !IsStoreEntryName(name)) return false;
  ContainedFolder opened(folder.dataFolder, folder.below, /*create=*/true);
  if (!opened.ok()) {
    ReportRefusal(folder, opened, false, "entry " + std::string(name) + " not kept");
    return false;
  }
  if (FirstWriteTo(folder)) opened.RemoveStaleTemporaries(kStaleTemporaryAge);
  // Other clients may share the data folder and keep the same entry at once.
  if (opened.ReplaceFile(name, bytes, durability)) return true;
  ReportRefusal(folder, opened, true, "not kept");
  return false;
}

bool ReadStoreEntry(const StoreFolder& folder, std::string_view name, std::string& bytes) {
  if (folder.empty() || !IsStoreEntryName(name)) return false;
  ContainedFolder opened(folder.dataFolder, folder.below, /*create=*/false);
  if (!opened.ok()) {
    if (!opened.missing()) ReportRefusal(folder, opened, false, "entry " + std::string(name) + " read as missing");
    return false;
  }
  switch (opened.ReadFile(name, kMaxStoreEntryBytes, bytes)) {
    case ContainedFolder::Read::kRead:
      return true;
    case ContainedFolder::Read::kMissing:
      return false;
    case ContainedFolder::Read::kRefused:
      ReportRefusal(folder, opened, true, "read as missing");
      return false;
  }
  return false;
}

}  // namespace zel
