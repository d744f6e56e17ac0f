#include "host/program/exchange_failure_report.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>
#include <vector>

#include "configcrypt/encrypted_document.h"
#include "datacom/records/request_interfaces.h"
#include "host/datamgr/terminal_text.h"
#include "platform/app/program_folder.h"
#include "platform/text/masked_credentials.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

// The size of the address table beside the program when it is too large to be read (the plain file when there is
// one, else its encrypted form, as the plug-in reads them), which leaves every address empty.
std::optional<uintmax_t> OversizedAddressTableBytes() {
  const std::filesystem::path plain = std::filesystem::path(WideToUtf8(ProgramFolder())) / "Config/urlcom.xml";
  std::error_code error;
  std::filesystem::path table =
      std::filesystem::exists(plain, error) ? plain : std::filesystem::path(plain.string() + ".yt");
  uintmax_t size = std::filesystem::file_size(table, error);
  if (error || size <= kMaxEncryptedDocumentBytes) return std::nullopt;
  return size;
}

}  // namespace

void ReportExchangeFailures(CDataMgr& data_mgr) {
  data_mgr.SetExchangeFailureSink([](const CDataMgr::ExchangeFailure& failure) {
    // One write per line, so that lines of several threads do not mix.
    std::cerr << DescribeExchangeFailure(failure) + "\n" << std::flush;
  });
}

std::string DescribeExchangeFailure(const CDataMgr::ExchangeFailure& failure) {
  std::string line = "request " + std::to_string(failure.requestType) + " failed: ";
  std::vector<RequestInterface> interfaces = FindRequestInterfaces(failure.requestType);
  // The address comes from the address table, the cause may quote a server's header.
  if (!failure.url.empty() || interfaces.empty()) {
    return line + TerminalText(MaskedCredentials(failure.url)) + (failure.url.empty() ? "" : ": ") +
           TerminalText(MaskedCredentials(failure.cause));
  }
  if (std::optional<uintmax_t> size = OversizedAddressTableBytes()) {
    return line + "address table too large: " + std::to_string(*size) + " bytes, cap " +
           std::to_string(kMaxEncryptedDocumentBytes >> 20) + " MiB";
  }
  line += "no address for ";
  for (size_t i = 0; i < interfaces.size(); ++i) {
    if (i > 0) line += " or ";
    line += std::string(interfaces[i].module) + "/" + std::string(interfaces[i].name);
  }
  return line;
}

}  // namespace zel
