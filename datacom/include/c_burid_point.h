// The host's tracking-point class, without data; the plug-in defines its copy assignment for the host. Any
// thread.
#pragma once

namespace zel {

class CBuridPoint {
 public:
  CBuridPoint() = default;
  CBuridPoint(const CBuridPoint&) = default;
  // Copies nothing.
  CBuridPoint& operator=(const CBuridPoint& other);
};

}  // namespace zel
