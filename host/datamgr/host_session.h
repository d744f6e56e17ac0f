// The host's process-wide session: the profile of the signed-in user and the folder where the host keeps its
// data, with the store folders inside it. Any thread; the host sets both at start-up and whenever the user changes.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "host/datamgr/data_store.h"
#include "host/datamgr/host_profile.h"

namespace zel {

// Null signs the user out and forgets the markets.
void SetHostProfile(std::shared_ptr<const HostProfile> profile);
// Never null: without a profile nobody is signed in and no market is known.
std::shared_ptr<const HostProfile> CurrentHostProfile();

// Empty: the host keeps nothing on disk. Waits until the store entries kept so far are written.
void SetHostDataFolder(const std::filesystem::path& folder);
std::filesystem::path HostDataFolder();

// Where the host keeps raw answers of its own; empty when the host keeps no data folder.
StoreFolder InternalStoreFolder();
// The signed-in user's store of that kind ("data", "config"); empty when the host keeps no data folder, nobody is
// signed in, or the user's id cannot name a folder.
StoreFolder UserStoreFolder(std::string_view kind);

}  // namespace zel
