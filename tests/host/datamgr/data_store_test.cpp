// The host's stores against what another local program may plant in the data folder: only regular files are read,
// never through a link, never without bound, and nothing is written outside the data folder.

#include "host/datamgr/data_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include "host/datamgr/c_data_com_fun.h"
#include "host/datamgr/host_session.h"
#include "host/datamgr/store_writer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Builds a profile that sets only the user id; the tests expect that user's entries under
// users/<id> of the data folder.
HostProfile User(const std::string& id) {
  HostProfile profile;
  profile.userId = id;
  return profile;
}

// Reads `read` on a thread of its own; a read that blocks on the FIFO at `fifo` is let go by opening its other end
// after 5 s, so that the test ends whatever the store does.
bool BoundedRead(const std::function<bool()>& read, const fs::path& fifo, bool& blocked) {
  // With launch::async the read gets a thread of its own, so a read stuck opening the FIFO blocks
  // only that thread and not the test.
  auto reading = std::async(std::launch::async, read);
  blocked = reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
  if (blocked) {
    // Opening the write end without blocking lets a reader held in open on the FIFO go on; with no
    // reader there, open fails and nothing needs closing.
    int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  // get waits for the read to end, so the result checked is the store's own even when the read had
  // to be let go.
  return reading.get();
}

TEST(DataStoreTest, OnlyARegularFileOfTheDataFolderIsReadAndAnythingElseIsAMissingEntryWithItsCause) {
  TempFolder outside;
  outside.Write("secret", "not the host's");
  // Each case plants the same kind of thing at the internal entry and at the user's config entry,
  // and names the cause the store must log for both.
  struct Case {
    const char* name;
    std::function<void(const fs::path& place)> plant;
    const char* cause;
  } cases[] = {
      {"a FIFO", [](const fs::path& place) { ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0); }, "not a regular file"},
      {"a link to an endless device", [](const fs::path& place) { fs::create_symlink("/dev/zero", place); }, "a link"},
      {"a link to a file outside", [&](const fs::path& place) { fs::create_symlink(outside.path() / "secret", place); },
       "a link"},
      {"a folder", [](const fs::path& place) { fs::create_directory(place); }, "not a regular file"},
      {"a file larger than the largest answer",
       [](const fs::path& place) {
         // The expected cause text fixes kMaxStoreEntryBytes at 67108864, so the planted file of
         // 67108865 bytes is exactly one byte over.
         std::ofstream(place).close();
         fs::resize_file(place, kMaxStoreEntryBytes + 1);  // sparse: takes no room on disk
       },
       "67108865 bytes, larger than 67108864"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    ScopedHostSession session(User("10001"), folder.path());
    // Both store folders are real folders, so only the planted entry itself is out of the
    // ordinary.
    fs::create_directories(folder.path() / "internal");
    fs::create_directories(folder.path() / "users/10001/config");
    const fs::path kept = folder.path() / "internal/ColumnDyna.data";
    const fs::path config = folder.path() / "users/10001/config/RenewNoticeRemind_7";
    c.plant(kept);
    c.plant(config);

    // The store logs each refused entry on stderr with its path inside the data folder and its
    // cause; that text is what the checks below look for.
    testing::internal::CaptureStderr();
    std::string menu = "untouched";
    bool blocked = false;
    EXPECT_FALSE(BoundedRead([&] { return CDataComFun::GetInternalData(L"ColumnDyna.data", menu); }, kept, blocked));
    EXPECT_FALSE(blocked);
    // A refused read leaves the string it was given as it was.
    EXPECT_EQ(menu, "untouched");
    std::string day;
    EXPECT_FALSE(BoundedRead([&] { return ReadStoreEntry(UserStoreFolder("config"), "RenewNoticeRemind_7", day); },
                             config, blocked));
    EXPECT_FALSE(blocked);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("data folder: internal/ColumnDyna.data: " + std::string(c.cause)), std::string::npos)
        << errors;
    EXPECT_NE(errors.find("data folder: users/10001/config/RenewNoticeRemind_7: " + std::string(c.cause)),
              std::string::npos)
        << errors;
    EXPECT_EQ(outside.Read("secret"), "not the host's");
  }
}

TEST(DataStoreTest, AStoreFolderThatIsALinkOutOfTheDataFolderIsNeitherWrittenNorRead) {
  TempFolder outside;
  outside.Write("ColumnDyna.data", "planted");
  TempFolder folder;
  // The internal folder and the user's folder are both links to one outside folder, so any write
  // that followed them would land there.
  fs::create_directory_symlink(outside.path(), folder.path() / "internal");
  fs::create_directories(folder.path() / "users");
  fs::create_directory_symlink(outside.path(), folder.path() / "users/10001");
  ScopedHostSession session(User("10001"), folder.path());

  testing::internal::CaptureStderr();
  // The writes still return true; their refusal shows only in the log and in nothing appearing
  // outside.
  EXPECT_TRUE(CDataComFun::SetInternalData(L"Other.data", "menu", 4));
  EXPECT_TRUE(CDataComFun::SetUserData(L"notes", "mine", 4));
  // Writes finish in FlushStoreEntries, so the checks on the outside folder come after it.
  FlushStoreEntries();
  std::string read;
  EXPECT_FALSE(CDataComFun::GetInternalData(L"ColumnDyna.data", read));
  EXPECT_FALSE(ReadStoreEntry(UserStoreFolder("config"), "anything", read));
  const std::string errors = testing::internal::GetCapturedStderr();

  // Neither write reached the outside folder through either link, and the planted file is not
  // read.
  EXPECT_FALSE(fs::exists(outside.path() / "Other.data"));
  EXPECT_FALSE(fs::exists(outside.path() / "data"));
  EXPECT_EQ(outside.Read("ColumnDyna.data"), "planted");
  EXPECT_TRUE(fs::is_symlink(folder.path() / "internal"));
  EXPECT_NE(errors.find("data folder: internal: a link or no folder"), std::string::npos) << errors;
  EXPECT_NE(errors.find("(entry Other.data not kept)"), std::string::npos) << errors;
  EXPECT_NE(errors.find("(entry ColumnDyna.data read as missing)"), std::string::npos) << errors;
}

TEST(DataStoreTest, TheFirstWriteToAFolderRemovesOnlyItsOwnTemporariesOlderThanAnHour) {
  TempFolder folder;
  ScopedHostSession session(User("10001"), folder.path());
  // Gives a time the given number of hours before now, on the clock that file times use.
  const auto hours_ago = [](int hours) { return fs::file_time_type::clock::now() - std::chrono::hours(hours); };
  struct Entry {
    const char* name;
    int age_hours;
    bool stays;
  } entries[] = {
      {".ColumnDyna.data.Ab3dEf.tmp", 2, false},
      {".Other.data.ZZZZZZ.tmp", 25, false},
      {".ColumnDyna.data.Xy9zW1.tmp", 0, true},  // a write under way in another client
      {".ColumnDyna.data.tmp", 2, true},         // no temporary of the store's form
      {".ColumnDyna.data.Ab-dEf.tmp", 2, true},
      {"ColumnDyna.data.Ab3dEf.tmp", 2, true},
      {".notes", 2, true},
  };
  // Every entry holds the same content, so only its name and age decide whether it is removed.
  for (const Entry& entry : entries) {
    folder.Write(std::string("internal/") + entry.name, "half");
    fs::last_write_time(folder.path() / "internal" / entry.name, hours_ago(entry.age_hours));
  }
  // A folder with a temporary's name and age is still not a file, and it stays.
  fs::create_directory(folder.path() / "internal/.Dir.data.Ab3dEf.tmp");
  fs::last_write_time(folder.path() / "internal/.Dir.data.Ab3dEf.tmp", hours_ago(2));

  // This first write to the internal folder starts the sweep; the flush makes both finish before
  // the checks.
  ASSERT_TRUE(CDataComFun::SetInternalData(L"ColumnDyna.data", "menu", 4));
  FlushStoreEntries();
  // Only ".<entry>.<six letters or digits>.tmp" older than an hour goes: the 2 h and 25 h ones are
  // removed, while the fresh one, the one lacking the six characters, the one with a dash, the one
  // without the leading dot and ".notes" stay.
  for (const Entry& entry : entries) {
    EXPECT_EQ(fs::exists(folder.path() / "internal" / entry.name), entry.stays) << entry.name;
  }
  EXPECT_TRUE(fs::is_directory(folder.path() / "internal/.Dir.data.Ab3dEf.tmp"));
  EXPECT_EQ(folder.Read("internal/ColumnDyna.data"), "menu");
}

}  // namespace
}  // namespace zel
