// Callables bound weakly to an object: they do nothing once the object is destroyed. Bind and call
// on the thread that destroys the object (the UI thread for windows).
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace zel::ui {

class SupportsWeakCallback {
 public:
  // A wrapper that calls `callable` while this object lives; afterwards it returns a
  // value-initialised result (false for bool) without calling it.
  template <typename Callable>
  auto ToWeakCallback(Callable callable) const {
    return [alive = std::weak_ptr<char>(flag_), callable = std::move(callable)](auto&&... args) {
      using Result = decltype(callable(std::forward<decltype(args)>(args)...));
      if (alive.expired()) {
        if constexpr (std::is_void_v<Result>) {
          return;
        } else {
          return Result{};
        }
      }
      return callable(std::forward<decltype(args)>(args)...);
    };
  }

 private:
  std::shared_ptr<char> flag_ = std::make_shared<char>();
};

}  // namespace zel::ui
