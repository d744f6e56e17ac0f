// One advert of the banner, as the host hands it over and gets it back in its callback. Any thread; a record is
// used by one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zel {

struct AdvInfoParas {
  std::wstring gif_path;
  std::wstring text2;           // carried unchanged to the callback
  std::wstring impression_key;  // an impression is reported once per key and process
  std::wstring text4;           // carried unchanged to the callback
  // Gets a copy of the record and the event code (0 click, 2 close, 3 impression); may be empty.
  std::function<void(AdvInfoParas, int32_t)> callback;
};

}  // namespace zel
