// The signed-in user and the client as the data component sees them, from the host's profile. Any thread.
#pragma once

#include <string>

namespace zel {

class QVBaseData {
 public:
  // Empty when nobody is signed in.
  static std::string GetUserID();
  static std::string GetUserToken();
  // The client's version.
  static std::string GetVersion();
  static std::string GetSysProductID();
  // The client's edition test.
  static bool IsTZQV();
};

}  // namespace zel
