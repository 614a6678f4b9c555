/*
 * Checks how a notification calls its handlers in joining order, and what happens when handlers
 * join, leave or raise again during delivery. Listeners are known by an address, which is the key
 * for leaving later.
 */
#include "fixture.h"
#include "platform/notification.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace parklot {
namespace {

TEST(NotificationTest, DeliversInJoinOrderAndLeavesByHandler) {
  Notification<int> n;
  std::vector<std::string> calls;
  // Only the addresses serve, as keys; the values are never read.
  int a, b, c;
  n.Join(&a, [&](int v) { calls.push_back(fmt::format("a{}", v)); });
  n.Join(&b, [&](int v) { calls.push_back(fmt::format("b{}", v)); });
  n.Join(&c, [&](int v) { calls.push_back(fmt::format("c{}", v)); });
  n.Raise(1);
  n.Leave(&b);
  n.Raise(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2"}));
  EXPECT_EQ(n.ListenerCount(), 2u);
}

TEST(NotificationTest, JoiningOrLeavingDuringDeliveryIsSafe) {
  Notification<> n;
  std::vector<std::string> calls;
  int first, second, third, late;
  n.Join(&first, [&] {
    calls.push_back("first");
    n.Leave(&first);   // leaves itself
    n.Leave(&second);  // and a listener whose turn has not come
    // A handler that joins during delivery waits for the next raise, so "late" is missing from the
    // first list and comes last in the second.
    n.Join(&late, [&] { calls.push_back("late"); });
  });
  n.Join(&second, [&] { calls.push_back("second"); });
  n.Join(&third, [&] { calls.push_back("third"); });
  n.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
  calls.clear();
  n.Raise();
  EXPECT_EQ(calls, (std::vector<std::string>{"third", "late"}));
}

TEST(NotificationTest, NestedRaisesAndListenersThatLeaveWhenDestroyed) {
  testing::HostFixture f;
  // A local class cannot use an automatic variable of the function around it, hence static.
  static Notification<> money_changed;
  money_changed.Clear();
  struct Counter : Component {
    int heard = 0;
    void OnCreate() override {
      Listen(money_changed, [this] {
        // The first call raises once more and the second does not, which makes 2; without the
        // condition the calls would never end.
        if (++heard == 1) money_changed.Raise();  // a handler may raise again
      });
    }
  };
  auto& object = f.scene().CreateObject("counter");
  auto& counter = object.AddComponent<Counter>();
  money_changed.Raise();
  EXPECT_EQ(counter.heard, 2);
  // Nothing here calls Leave: the end of the component must drop what Listen joined.
  f.scene().Destroy(object);
  f.Frame();
  EXPECT_EQ(money_changed.ListenerCount(), 0u);
  money_changed.Raise();  // must not reach the destroyed component
}

}  // namespace
}  // namespace parklot
