#include "datacom/include/product_edition_names.h"

#include <algorithm>
#include <string_view>

namespace zel {

namespace {

// The host's enumeration as its declaration spells it, a comma after every member, and each member's text.
constexpr char kMemberList[] =
    "Product_Mevo_Vok = 1,Product_Rov,Product_Mevo_Tv,Product_Lumo,Product_Mevo_Zev,Product_Ux,Product_Club,"
    "Product_Turo,Product_MEVO_PRO,Product_Max,";
constexpr std::string_view kMembers[kProductEditionCount] = {
    "Product_Mevo_Vok = 1", "Product_Rov",  "Product_Mevo_Tv", "Product_Lumo",     "Product_Mevo_Zev",
    "Product_Ux",           "Product_Club", "Product_Turo",    "Product_MEVO_PRO", "Product_Max",
};

// Each entry points into one writable copy of the list, cut after its member's name: at the first equals sign,
// blank, tab or line feed, else at the member's comma.
struct EditionNames {
  EditionNames() {
    std::copy(std::begin(kMemberList), std::end(kMemberList), text);
    char* place = text;
    for (size_t i = 0; i < kProductEditionCount; ++i) {
      entries[i] = place;
      size_t name_end = std::min(kMembers[i].find_first_of("= \t\n"), kMembers[i].size());
      place[name_end] = '\0';
      place += kMembers[i].size() + 1;
    }
  }

  char text[sizeof(kMemberList)];
  std::array<const char*, kProductEditionCount> entries{};
};

static_assert([] {
  size_t length = 0;
  for (std::string_view member : kMembers) length += member.size() + 1;
  return length + 1 == sizeof(kMemberList);
}());

// Built while the library loads, not at the host's first look.
[[maybe_unused]] const auto& kBuiltAtLoad = ProductEditionNames();

}  // namespace

const std::array<const char*, kProductEditionCount>& ProductEditionNames() {
  static const EditionNames names;
  return names.entries;
}

}  // namespace zel
