#pragma once
// A callable handed down for the length of one call, not kept: no copy of it is made, where
// a std::function would put a lambda with more than two captures on the heap.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace parklot {

template <typename Signature>
class FunctionRef;

template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
 public:
  // Converts from any callable, as std::function does; the callable must outlive the call.
  template <typename F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
  FunctionRef(F&& f) noexcept  // NOLINT(bugprone-forwarding-reference-overload): the copy is excluded above
      : callable_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* callable, Args... args) -> R {
          return std::invoke(*static_cast<std::add_pointer_t<F>>(callable), std::forward<Args>(args)...);
        }) {}

  R operator()(Args... args) const { return call_(callable_, std::forward<Args>(args)...); }

 private:
  void* callable_;
  R (*call_)(void*, Args...);
};

}  // namespace parklot
