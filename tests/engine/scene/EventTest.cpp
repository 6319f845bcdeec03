/*
 * Checks an event that calls its subscribers in order, and the tokens that keep them subscribed. A
 * callback stays until its token unsubscribes or goes. The tests change the list while a raise is
 * running, raise again from within a callback, and destroy the event before its token.
 */
#include "engine/scene/Event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eng {
namespace {

using ::testing::ElementsAre;

TEST(EventTest, SubscribersCalledInOrderWithTheArguments) {
    Event<int, const std::string&> event;
    std::vector<std::string> calls;
    Subscription first =
        event.Subscribe([&](int n, const std::string& s) { calls.push_back("1:" + s + std::to_string(n)); });
    Subscription second =
        event.Subscribe([&](int n, const std::string& s) { calls.push_back("2:" + s + std::to_string(n)); });
    event.Raise(7, "x");
    EXPECT_THAT(calls, ElementsAre("1:x7", "2:x7"));
}

TEST(EventTest, RemovedDuringARaiseIsNotCalledAddedWaitsForTheNext) {
    Event<> event;
    std::vector<std::string> calls;
    // Empty for now: the first callback captures it by reference, so it has to exist before that
    // lambda.
    Subscription second;
    std::optional<Subscription> third;
    std::vector<Subscription> added;
    Subscription first = event.Subscribe([&] {
        calls.push_back("first");
        second.Unsubscribe();
        first.Unsubscribe();  // itself, while it runs
        // The token is kept in a list, as dropping it would unsubscribe the callback at once.
        added.push_back(event.Subscribe([&] { calls.push_back("added"); }));
    });
    second = event.Subscribe([&] { calls.push_back("second"); });
    third.emplace(event.Subscribe([&] { calls.push_back("third"); }));
    event.Raise();
    EXPECT_THAT(calls, ElementsAre("first", "third"));
    calls.clear();
    third.reset();  // a token that goes unsubscribes
    event.Raise();
    EXPECT_THAT(calls, ElementsAre("added"));
    EXPECT_EQ(event.SubscriberCount(), 1);
}

TEST(EventTest, NestedRaisesAndATokenThatOutlivesItsEvent) {
    auto event = std::make_unique<Event<int>>();
    std::vector<int> seen;
    Subscription token = event->Subscribe([&](int depth) {
        seen.push_back(depth);
        // Raises the event again from inside the raise; the test on depth ends the chain at 2.
        if (depth < 2) event->Raise(depth + 1);
    });
    event->Raise(0);
    EXPECT_THAT(seen, ElementsAre(0, 1, 2));
    EXPECT_TRUE(token.Active());
    event.reset();
    EXPECT_FALSE(token.Active());
    token.Unsubscribe();  // no event left: nothing to do, nothing to crash
    Subscription moved = std::move(token);
    EXPECT_FALSE(moved.Active());
}

}  // namespace
}  // namespace eng
