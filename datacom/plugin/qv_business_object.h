// The base of every feature manager of the data component. Init and UnInit run on the host's thread, while the
// host dispatches nothing.
#pragma once

namespace zel {

class QVBusinessObject {
 public:
  virtual ~QVBusinessObject() = default;
  // Registers the manager's request types (and named queries) with the dispatcher.
  virtual void Init() = 0;
  virtual void UnInit() = 0;
};

}  // namespace zel
