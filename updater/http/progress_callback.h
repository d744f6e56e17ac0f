// Progress of a long operation as (done, total) in bytes. Called on the thread doing the work.
#pragma once

#include <functional>

namespace zel {

using ProgressCallback = std::function<void(double done, double total)>;

}  // namespace zel
