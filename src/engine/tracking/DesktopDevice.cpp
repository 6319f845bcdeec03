#include "engine/tracking/DesktopDevice.h"

#include <optional>

#include "engine/render/Keyboard.h"

namespace eng {
namespace {

// A slight downward tilt of the resting hands, as a hand lies on a table.
constexpr float k_RestingHandPitch = 20.0f;  // degrees

std::optional<Key> KeyOf(InputControl control) {
    switch (control) {
        case InputControl::LeftGrip:
            return Key::Z;
        case InputControl::LeftTrigger:
            return Key::X;
        case InputControl::RightGrip:
            return Key::C;
        case InputControl::RightTrigger:
            return Key::V;
        case InputControl::LeftPrimary:
            return Key::Num1;
        case InputControl::LeftSecondary:
            return Key::Num2;
        case InputControl::RightPrimary:
            return Key::Num3;
        case InputControl::RightSecondary:
            return Key::Num4;
        case InputControl::Menu:
            return Key::Tab;
        case InputControl::LeftStickClick:
            return Key::B;
        default:
            return std::nullopt;
    }
}

float Axis(Key negative, Key positive) {
    return (Keyboard::IsDown(positive) ? 1.0f : 0.0f) - (Keyboard::IsDown(negative) ? 1.0f : 0.0f);
}

}  // namespace

TrackedPose DesktopDevice::Pose(TrackedNode node) const {
    TrackedPose pose;
    pose.tracked = true;
    pose.state = k_PositionTracked | k_RotationTracked;
    switch (node) {
        case TrackedNode::Head:
            pose.position = {0.0f, k_EyeHeight, 0.0f};
            break;
        case TrackedNode::LeftHand:
            pose.position = {-k_RestingRightHand.x, k_RestingRightHand.y, k_RestingRightHand.z};
            pose.rotation = Euler(k_RestingHandPitch, 0.0f, 0.0f);
            break;
        case TrackedNode::RightHand:
            pose.position = k_RestingRightHand;
            pose.rotation = Euler(k_RestingHandPitch, 0.0f, 0.0f);
            break;
    }
    return pose;
}

Vec2 DesktopDevice::Stick(Handedness hand) const {
    if (hand == Handedness::Left) return {Axis(Key::A, Key::D), Axis(Key::S, Key::W)};
    if (hand == Handedness::Right) return {Axis(Key::Q, Key::E), 0.0f};
    return Vec2(0.0f);
}

ControlReading DesktopDevice::ReadButton(InputControl control) const {
    const std::optional<Key> key = KeyOf(control);
    if (!key) return {};
    // The bindings exist whether or not a key is down; without a keyboard they rest at 0.
    return {true, Keyboard::IsDown(*key) ? 1.0f : 0.0f};
}

}  // namespace eng
