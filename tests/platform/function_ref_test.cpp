// A callable handed down for one call without a copy.

#include "platform/function_ref.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace parklot {
namespace {

int Twice(int x) { return 2 * x; }

int Apply(FunctionRef<int(int)> f, int x) { return f(x); }

TEST(FunctionRefTest, CallsWhatItWasMadeFromWithoutCopyingIt) {
  // A lambda with more captures than a std::function holds in place, and its state seen
  // from outside: the call reached the caller's own object.
  int calls = 0;
  const int a = 1, b = 2, c = 3;
  auto counting = [&calls, a, b, c](int x) {
    ++calls;
    return x + a + b + c;
  };
  EXPECT_EQ(Apply(counting, 10), 16);
  EXPECT_EQ(Apply(counting, 0), 6);
  EXPECT_EQ(calls, 2);

  EXPECT_EQ(Apply(&Twice, 21), 42) << "a function";
  const std::function<int(int)> held = [](int x) { return -x; };
  EXPECT_EQ(Apply(held, 5), -5) << "a std::function";
  EXPECT_EQ(Apply([](int x) { return x * x; }, 7), 49) << "a temporary, alive for the call";

  // Arguments are forwarded, not copied into the callable.
  std::string text = "lot";
  const auto append = [](std::string& s) { s += " full"; };
  const FunctionRef<void(std::string&)> ref = append;
  ref(text);
  EXPECT_EQ(text, "lot full");
}

}  // namespace
}  // namespace parklot
