// Control readings and their press edges, actions, tracked poses, the keyboard and the desktop
// device's bindings.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/render/Keyboard.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "engine/tracking/DesktopDevice.h"
#include "engine/tracking/InputAction.h"
#include "engine/tracking/ScriptedDevice.h"
#include "engine/tracking/TrackedPoseDriver.h"
#include "engine/tracking/TrackingSystem.h"

namespace eng::test {
namespace {

// Feeds chosen readings into the tracking and input classes and checks what they report a frame
// later. The fixture starts a fresh application for each test. Tests with a scripted device set
// its controls or poses and then step a frame, because actions and pose drivers are expected to
// show the new readings after the step. The keyboard and desktop device tests step no frame: they
// hand key sets to Keyboard::Update themselves, and the desktop one also calls Sample by hand.
constexpr double k_Frame = 1.0 / 90.0;

class TrackingTest : public ::testing::Test {
protected:
    // The process state is reset before start-up as well as after shut-down, so a test begins
    // clean even if something ran before it outside this fixture.
    void SetUp() override {
        ResetProcessState();
        Application::StartUp();
    }
    void TearDown() override {
        Application::ShutDown();
        ResetProcessState();
    }
    // The reference is taken before the move, since the unique_ptr is empty afterwards while the
    // device itself stays where it was. Ownership goes to TrackingSystem::Install, so the
    // reference is good only while that device stays installed.
    ScriptedDevice& Scripted() {
        auto device = std::make_unique<ScriptedDevice>();
        ScriptedDevice& kept = *device;
        TrackingSystem::Install(std::move(device));
        return kept;
    }
    static void Step() { Application::StepFrame(k_Frame); }
};

TEST_F(TrackingTest, APressCountsOnTheFrameItBeginsAndBadValuesReadAsReleased) {
    ScriptedDevice& device = Scripted();
    InputAction grip(InputControl::RightGrip);
    grip.Enable();
    struct Frame {
        float value;
        bool active;
        bool pressed;
        bool pressedThisFrame;
        float read;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The rows run in order and depend on each other. 0.2 is released and 0.5 already counts as
    // pressed; 0.9 is the same press held, so it has no edge. NaN reads as 0 and releases, which
    // makes the next 1.0 a new press. An inactive control reads as 0 even with 1.0 behind it, and
    // its return is a new press again.
    const Frame frames[] = {
        {0.2f, true, false, false, 0.2f}, {0.5f, true, true, true, 0.5f}, {0.9f, true, true, false, 0.9f},
        {nan, true, false, false, 0.0f},  {1.0f, true, true, true, 1.0f}, {1.0f, false, false, false, 0.0f},
        {1.0f, true, true, true, 1.0f},
    };
    for (const Frame& f : frames) {
        device.SetControl(InputControl::RightGrip, f.value, f.active);
        Step();
        SCOPED_TRACE(f.value);
        EXPECT_EQ(grip.HasActiveControl(), f.active);
        EXPECT_EQ(grip.IsPressed(), f.pressed);
        EXPECT_EQ(grip.WasPressedThisFrame(), f.pressedThisFrame);
        EXPECT_FLOAT_EQ(grip.ReadValue(), f.read);
    }
    // The last row left the grip pressed at 1.0 and no frame is stepped here, so the zeros below
    // come from Disable alone and take effect at once.
    grip.Disable();
    EXPECT_FALSE(grip.IsPressed());
    EXPECT_FALSE(grip.HasActiveControl());
    EXPECT_FLOAT_EQ(grip.ReadValue(), 0.0f);
}

TEST_F(TrackingTest, TrackedControlsFollowThePosesAndAStoppedDeviceOffersNothing) {
    ScriptedDevice& device = Scripted();
    InputAction flag(InputControl::LeftTracked);
    InputAction state(InputControl::LeftTrackingState);
    flag.Enable();
    state.Enable();
    TrackedPose rotationOnly;
    rotationOnly.tracked = false;
    rotationOnly.state = k_RotationTracked;
    device.SetPose(TrackedNode::LeftHand, rotationOnly);
    Step();
    EXPECT_FLOAT_EQ(flag.ReadValue(), 0.0f);
    // The tracking state comes through as a number: rotation without position reads as 2.0, while
    // the plain tracked flag stays 0.
    EXPECT_FLOAT_EQ(state.ReadValue(), 2.0f);
    device.SetRunning(false);
    Step();
    EXPECT_FALSE(flag.HasActiveControl());
    EXPECT_FALSE(state.HasActiveControl());
}

TEST_F(TrackingTest, APoseDriverKeepsTheLastGoodPose) {
    ScriptedDevice& device = Scripted();
    GameObject& hand = GameObject::Create("hand");
    hand.AddComponent<TrackedPoseDriver>(TrackedNode::RightHand);
    const Quat turned = Euler(0.0f, 30.0f, 0.0f);
    device.SetPose(TrackedNode::RightHand, {0.3f, 1.1f, 0.2f}, turned);
    Step();
    EXPECT_EQ(hand.GetTransform().LocalPosition(), Vec3(0.3f, 1.1f, 0.2f));
    // These coordinates are finite, so only the false at the end can make the driver refuse the
    // pose.
    device.SetPose(TrackedNode::RightHand, {9.0f, 9.0f, 9.0f}, Quat::Identity(), false);
    Step();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // This time no flag is passed and the NaN in x is the reason to refuse. Both refused poses
    // carry the identity rotation, 30 degrees from the one kept, so the angle check below would
    // notice a driver that took over the rotation alone.
    device.SetPose(TrackedNode::RightHand, {nan, 0.0f, 0.0f}, Quat::Identity());
    Step();
    EXPECT_EQ(hand.GetTransform().LocalPosition(), Vec3(0.3f, 1.1f, 0.2f));
    EXPECT_NEAR(Angle(hand.GetTransform().LocalRotation(), turned), 0.0f, 0.01f);
}

TEST_F(TrackingTest, TheKeyboardReportsPressesOnceAndNothingWhenAbsent) {
    KeySet down;
    down.set(static_cast<size_t>(Key::K));
    Keyboard::Update(down);
    EXPECT_TRUE(Keyboard::WasPressedThisFrame(Key::K));
    EXPECT_TRUE(Keyboard::IsDown(Key::K));
    Keyboard::Update(down);
    EXPECT_FALSE(Keyboard::WasPressedThisFrame(Key::K));
    EXPECT_TRUE(Keyboard::IsDown(Key::K));
    // The set still holds K; the false marks the keyboard as absent, and that overrides the keys.
    Keyboard::Update(down, false);
    EXPECT_FALSE(Keyboard::Present());
    EXPECT_FALSE(Keyboard::IsDown(Key::K));
    Keyboard::Update(down);
    EXPECT_TRUE(Keyboard::WasPressedThisFrame(Key::K)) << "a keyboard that comes back brings a fresh press";
}

TEST_F(TrackingTest, TheDesktopDeviceBindsKeysToTheControlsAndSticks) {
    TrackingSystem::Install(std::make_unique<DesktopDevice>());
    const TrackingSystem& system = *TrackingSystem::Instance();
    struct Binding {
        Key key;
        InputControl control;
    };
    const Binding bindings[] = {
        {Key::Z, InputControl::LeftGrip},        {Key::X, InputControl::LeftTrigger},
        {Key::C, InputControl::RightGrip},       {Key::V, InputControl::RightTrigger},
        {Key::Num1, InputControl::LeftPrimary},  {Key::Num2, InputControl::LeftSecondary},
        {Key::Num3, InputControl::RightPrimary}, {Key::Num4, InputControl::RightSecondary},
        {Key::Tab, InputControl::Menu},          {Key::B, InputControl::LeftStickClick},
    };
    // One key is down at a time and every control in the table is checked against it, 10 by 10
    // pairs, so a key that also moved a neighbouring control would be caught.
    for (const Binding& b : bindings) {
        KeySet down;
        down.set(static_cast<size_t>(b.key));
        Keyboard::Update(down);
        // Sampling has to follow the keyboard update, or State would still show the previous key.
        system.Instance()->Sample();
        for (const Binding& other : bindings) {
            EXPECT_EQ(system.State(other.control).pressed, other.control == b.control)
                << static_cast<int>(b.key) << " " << static_cast<int>(other.control);
        }
    }
    KeySet walk;
    walk.set(static_cast<size_t>(Key::W));
    walk.set(static_cast<size_t>(Key::A));
    walk.set(static_cast<size_t>(Key::E));
    Keyboard::Update(walk);
    // A and W together give the full corner (-1, 1), not a vector scaled back to length 1. E moves
    // the right stick along x only.
    EXPECT_EQ(system.Stick(Handedness::Left), Vec2(-1.0f, 1.0f));
    EXPECT_EQ(system.Stick(Handedness::Right), Vec2(1.0f, 0.0f));
    EXPECT_TRUE(system.State(InputControl::HeadTracked).pressed) << "the desktop head is always tracked";
}

}  // namespace
}  // namespace eng::test
