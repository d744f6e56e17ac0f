// The folder of sample answers that the sample feature server serves, and the address table that names them.
// Read on the server's main thread; AnswerPath on any thread.
//
//   answers/<module>/<interface>.json   the body of every GET and POST to /<module>/<interface>
//   files/<module>/<interface>.<ext>    a local file that the table names by its absolute path
//   texts/<module>/<interface>.txt      an entry whose text goes into the table as it is (a page address format)
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace zel {

struct SampleFolder {
  std::filesystem::path root;
  // By (module, interface): a local file's absolute path, a text entry's text, an answer's file.
  std::map<std::pair<std::string, std::string>, std::string> files;
  std::map<std::pair<std::string, std::string>, std::string> texts;
  std::map<std::pair<std::string, std::string>, std::filesystem::path> answers;
};

// Every entry under `root`; false, with the reason, when it is no folder or a name would not do as an XML tag.
bool ReadSampleFolder(const std::filesystem::path& root, SampleFolder& folder, std::string& error);

// The answer file of /<module>/<interface>; none for a name that is not a plain word or a missing file.
std::optional<std::filesystem::path> AnswerPath(const std::filesystem::path& root, const std::string& module,
                                                const std::string& interface);

// Config/urlcom.xml naming every answer at `base_url` + "/<module>/<interface>", every file by its path and every
// text as it is.
std::string AddressTableXml(const SampleFolder& folder, const std::string& base_url);

}  // namespace zel
