/*
 * Keeps the profile and the data folder in one function-local static guarded by a mutex. Readers
 * take copies under the lock, so a profile pointer a caller holds stays valid after a later
 * SetHostProfile. The store folders are derived from both on each call.
 */
#include "host/datamgr/host_session.h"

#include <mutex>
#include <string>

#include "host/datamgr/store_writer.h"

namespace zel {

namespace {

struct Session {
  std::mutex mutex;
  std::shared_ptr<const HostProfile> profile;
  std::filesystem::path data_folder;
};

Session& TheSession() {
  static Session session;
  return session;
}

}  // namespace

void SetHostProfile(std::shared_ptr<const HostProfile> profile) {
  Session& session = TheSession();
  std::lock_guard lock(session.mutex);
  session.profile = std::move(profile);
}

std::shared_ptr<const HostProfile> CurrentHostProfile() {
  // An empty profile made once is returned while none is set, which is why the result is never
  // null.
  static const auto nobody = std::make_shared<const HostProfile>();
  Session& session = TheSession();
  std::lock_guard lock(session.mutex);
  return session.profile ? session.profile : nobody;
}

void SetHostDataFolder(const std::filesystem::path& folder) {
  // Entries still on their way belong to the folder they were kept in.
  FlushStoreEntries();
  Session& session = TheSession();
  std::lock_guard lock(session.mutex);
  session.data_folder = folder;
}

std::filesystem::path HostDataFolder() {
  Session& session = TheSession();
  std::lock_guard lock(session.mutex);
  return session.data_folder;
}

StoreFolder InternalStoreFolder() {
  std::filesystem::path data = HostDataFolder();
  if (data.empty()) return {};
  return {data, "internal"};
}

StoreFolder UserStoreFolder(std::string_view kind) {
  std::filesystem::path data = HostDataFolder();
  std::string user = CurrentHostProfile()->userId;
  // The user id must pass IsStoreEntryName, so an id with "/" or a leading dot gets no folder.
  // User "42" with kind "config" gives users/42/config.
  if (data.empty() || !IsStoreEntryName(user)) return {};
  return {data, std::filesystem::path("users") / user / kind};
}

}  // namespace zel
