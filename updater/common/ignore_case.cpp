/*
 * Folds only ASCII A to Z to lower case; every other character, accented letters included, must
 * match exactly.
 */
#include "updater/common/ignore_case.h"

namespace zel {

namespace {

wchar_t FoldCase(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

}  // namespace

bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b) {
  // Equal sizes turn the prefix test into a full comparison.
  return a.size() == b.size() && StartsWithIgnoreCase(a, b);
}

bool StartsWithIgnoreCase(std::wstring_view text, std::wstring_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (FoldCase(text[i]) != FoldCase(prefix[i])) return false;
  }
  return true;
}

}  // namespace zel
