/*
 * Checks a static hook through which an optional camera feature is reached: unregistered slots
 * give fixed answers, registered callbacks are forwarded to, and clearing returns to the fixed
 * answers.
 */
#include "game/core/CaptureHook.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

TEST(CaptureHook, EmptySlotsAnswerDefaultsAndRegisteredOnesAnswerThemselves) {
    // The slots are static and outlive a test, so start from empty ones.
    CaptureHook::Clear();
    EXPECT_FALSE(CaptureHook::Available());
    EXPECT_FALSE(CaptureHook::Shown());
    EXPECT_EQ(CaptureHook::Status(), "Not part of this build.");
    EXPECT_EQ(CaptureHook::DebugCommand("photo"), "no camera in this build");
    // With nothing registered this must simply return.
    CaptureHook::Toggle();

    bool shown = false;
    // The callbacks hold a reference to a local, so they must be cleared before this test returns.
    CaptureHook::Register([&shown] { shown = !shown; }, [&shown] { return shown; },
                          [&shown] { return std::string(shown ? "on" : "off"); });
    EXPECT_TRUE(CaptureHook::Available());
    CaptureHook::Toggle();
    EXPECT_TRUE(CaptureHook::Shown());
    EXPECT_EQ(CaptureHook::Status(), "on");
    // Debug has its own slot.
    EXPECT_EQ(CaptureHook::DebugCommand("photo"), "no camera in this build");
    CaptureHook::RegisterDebug([](std::string_view command) { return "did " + std::string(command); });
    EXPECT_EQ(CaptureHook::DebugCommand("photo"), "did photo");

    CaptureHook::Clear();
    CaptureHook::Toggle();
    // Still true: the toggle after clearing no longer reached the old callback.
    EXPECT_TRUE(shown);
    EXPECT_FALSE(CaptureHook::Available());
    EXPECT_EQ(CaptureHook::Status(), "Not part of this build.");
    EXPECT_EQ(CaptureHook::DebugCommand("photo"), "no camera in this build");
}

}  // namespace
}  // namespace qm
