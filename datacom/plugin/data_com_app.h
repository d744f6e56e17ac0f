// The data component's application object: one static instance, built when the library is loaded and destroyed
// when it is unloaded. Load time only.
#pragma once

namespace zel {

class DataComApp {
 public:
  // Starts the application object.
  DataComApp();
  bool InitInstance();
};

}  // namespace zel
