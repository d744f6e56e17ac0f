// The data component's class object, handed to the host by GetClassObject. The host's thread.
#pragma once

#include "platform/com/c_unknown.h"

namespace zel {

class DataComManager : public CUnknown {
 public:
  DataComManager();
  DataComManager(const DataComManager& other);
  DataComManager& operator=(const DataComManager& other);
  ~DataComManager() override;

  // Registers the dispatcher with the host and the feature managers' request types (again).
  void Initialize();
  // Shuts the feature managers down and frees them; requests are declined from then on.
  void UnInitialize();
};

}  // namespace zel
