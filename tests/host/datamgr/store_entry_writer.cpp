// A client process that keeps the column menu in a data folder it shares with other clients: once FOLDER/go
// exists (so that all of them start together), it keeps one body, made of one letter, several times, each time
// until it is on disk.
//
//   zel_store_entry_writer FOLDER LETTER BYTES ROUNDS
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "host/datamgr/c_data_com_fun.h"
#include "host/datamgr/host_session.h"
#include "host/datamgr/store_writer.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!std::filesystem::exists(std::filesystem::path(argv[1]) / "go")) {
    if (std::chrono::steady_clock::now() > deadline) return 3;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  zel::SetHostDataFolder(argv[1]);
  const std::string body(std::strtoul(argv[3], nullptr, 10), argv[2][0]);
  const unsigned long rounds = std::strtoul(argv[4], nullptr, 10);
  for (unsigned long round = 0; round < rounds; ++round) {
    if (!zel::CDataComFun::SetInternalData(L"ColumnDyna.data", body.data(), static_cast<uint32_t>(body.size()))) {
      return 1;
    }
    zel::FlushStoreEntries();
  }
  return 0;
}
