/*
 * Turns a plug-in result into text: the eight-digit hexadecimal code, named as well for S_OK and
 * E_FAIL.
 */
#include "host/program/result_text.h"

#include <cstdint>
#include <cstdio>

namespace zel {

std::string ResultText(HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof(code), "0x%08X", static_cast<uint32_t>(result));
  if (result == S_OK) return std::string("S_OK (") + code + ")";
  if (result == E_FAIL) return std::string("E_FAIL (") + code + ")";
  return code;
}

}  // namespace zel
