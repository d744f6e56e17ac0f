#include "datacom/kit/local_json_file.h"

#include <cstring>
#include <string>

#include "datacom/kit/read_whole_file.h"
#include "datacom/plugin/qv_business_manager.h"

namespace zel {

Json::Value ReadLocalJsonFile(std::string_view module, std::string_view name) {
  std::string path = QVBusinessManager::GetInstance().GetUrl(module, name);
  std::string text;
  // A file read only in part is not parsed: its JSON would be cut.
  if (!ReadWholeFile(path, text)) text.clear();
  Json::Value root;
  Json::Reader reader;
  const char* begin = text.data();
  if (!reader.parse(begin, begin + strnlen(begin, text.size()), root)) return Json::Value();
  return root;
}

}  // namespace zel
