// Store entries written on a thread of their own, so that the thread that keeps an answer (a request's
// completion) only hands it over. Any thread. A reader sees an entry whole: the bytes last queued for it while they
// wait, and the file (written beside its place and renamed over it) afterwards. Entries are not put on disk: after a
// power cut an entry may be empty or gone, and is then read as missing.
#pragma once

#include <string>
#include <string_view>

#include "host/datamgr/data_store.h"

namespace zel {

// Queues `bytes` as the entry `name` of `folder`: held without a copy when they lie in the answer being delivered
// on this thread (answer_delivery.h), else copied, and let go once written; a newer write of the same entry before
// this one reaches the disk takes its place. False, and nothing queued, when `folder` is empty or `name` cannot name an
// entry. A write that the file system refuses later leaves the entry as it was on disk.
bool QueueStoreEntry(const StoreFolder& folder, std::string_view name, std::string_view bytes);

// The bytes last queued for the entry while they wait, else the entry on disk.
bool ReadLatestStoreEntry(const StoreFolder& folder, std::string_view name, std::string& bytes);

// Returns once every entry queued before the call has been written (or refused).
void FlushStoreEntries();

}  // namespace zel
