/*
 * Reads a folder of samples into maps keyed by module and interface, finds answer files for
 * requests and writes the address table. ReadSampleFolder walks answers, files and texts, each
 * laid out as <kind>/<module>/<interface>.<ext>, checking every name. AnswerPath checks the
 * request's segments again. AddressTableXml merges the three maps into one XML element per module.
 */
#include "tools/feature_server/sample_folder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

namespace zel {

namespace {

// Module keys and interface names are XML tags and path segments: letters, digits and underscores only, so that
// no request reaches outside the folder.
bool IsPlainWord(const std::string& word) {
  // A leading digit is refused too, since an XML tag cannot start with one: "login_2" passes,
  // while "2login" and "log-in" do not.
  return !word.empty() && !std::isdigit(static_cast<unsigned char>(word[0])) &&
         std::all_of(word.begin(), word.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Calls `take(module, interface, path)` for every file <kind>/<module>/<interface>.<ext>.
template <class Take>
bool ReadKind(const std::filesystem::path& root, const char* kind, std::string& error, Take take) {
  std::error_code failure;
  const std::filesystem::path folder = root / kind;
  if (!std::filesystem::is_directory(folder, failure)) return true;
  for (const auto& module : std::filesystem::directory_iterator(folder, failure)) {
    if (!module.is_directory()) continue;
    const std::string module_key = module.path().filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(module.path(), failure)) {
      if (!entry.is_regular_file()) continue;
      // The stem drops the extension, so answers/app/login.json gives module app and interface
      // login. Two files with one stem keep whichever is visited last.
      const std::string name = entry.path().stem().string();
      // One bad name fails the whole folder. A module key is only checked once the module holds a
      // file.
      if (!IsPlainWord(module_key) || !IsPlainWord(name)) {
        error = "not a module key and interface name: " + std::filesystem::relative(entry.path(), root).string();
        return false;
      }
      take(module_key, name, entry.path());
    }
  }
  if (failure) error = folder.string() + ": " + failure.message();
  return !failure;
}

}  // namespace

bool ReadSampleFolder(const std::filesystem::path& root, SampleFolder& folder, std::string& error) {
  std::error_code failure;
  folder.root = std::filesystem::absolute(root, failure);
  if (failure || !std::filesystem::is_directory(folder.root, failure)) {
    error = "not a folder: " + root.string();
    return false;
  }
  // The && chain stops at the first kind that fails, leaving the earlier maps filled.
  return ReadKind(folder.root, "answers", error,
                  [&](const std::string& module, const std::string& name, const std::filesystem::path& path) {
                    folder.answers[{module, name}] = path;
                  }) &&
         ReadKind(folder.root, "files", error,
                  [&](const std::string& module, const std::string& name, const std::filesystem::path& path) {
                    folder.files[{module, name}] = path.lexically_normal().string();
                  }) &&
         ReadKind(folder.root, "texts", error,
                  [&](const std::string& module, const std::string& name, const std::filesystem::path& path) {
                    folder.texts[{module, name}] = ReadText(path);
                  });
}

std::optional<std::filesystem::path> AnswerPath(const std::filesystem::path& root, const std::string& module,
                                                const std::string& interface) {
  if (!IsPlainWord(module) || !IsPlainWord(interface)) return std::nullopt;
  // Only .json files answer, whatever extension ReadSampleFolder accepted. The file is looked up
  // at each request, so one added later is served.
  std::filesystem::path path = root / "answers" / module / (interface + ".json");
  std::error_code failure;
  if (!std::filesystem::is_regular_file(path, failure)) return std::nullopt;
  return path;
}

std::string AddressTableXml(const SampleFolder& folder, const std::string& base_url) {
  std::map<std::pair<std::string, std::string>, std::string> entries = folder.files;
  // insert keeps existing keys, so a file entry beats a text of the same name, and the answers
  // loop overwrites both.
  entries.insert(folder.texts.begin(), folder.texts.end());
  for (const auto& [key, path] : folder.answers) entries[key] = base_url + "/" + key.first + "/" + key.second;

  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  pugi::xml_node table = document.append_child("root");
  pugi::xml_node module;
  for (const auto& [key, text] : entries) {
    // The map is ordered by module, then interface, so each module's entries are adjacent and one
    // element per module suffices. For example, answer app/login gives
    // <app><login>base/app/login</login></app>.
    if (module.empty() || key.first != module.name()) module = table.append_child(key.first.c_str());
    module.append_child(key.second.c_str()).text().set(text.c_str());
  }
  std::ostringstream xml;
  document.save(xml, "  ", pugi::format_indent, pugi::encoding_utf8);
  return xml.str();
}

}  // namespace zel
