#pragma once
// The game's actions on the runtime: both grip poses, the grips and triggers, the thumbsticks and
// their clicks, the two face buttons, the menu button and a vibration per hand, with suggested
// bindings for the simple controller and the common two-button-and-stick controllers.

#include <openxr/openxr.h>

#include <array>

#include "engine/math/Vector.h"
#include "engine/tracking/TrackingTypes.h"

namespace eng::xr {

class Runtime;

class Actions {
public:
    explicit Actions(const Runtime& runtime);
    ~Actions();
    Actions(const Actions&) = delete;
    Actions& operator=(const Actions&) = delete;

    bool Ready() const { return m_Set != XR_NULL_HANDLE; }
    // Attaches the set and makes each hand's grip space; false (logged) when the session refuses.
    bool Attach(XrSession session);
    // Takes this frame's input; nothing while the session lacks focus.
    bool Sync(XrSession session);
    void Forget();

    XrSpace GripSpace(Handedness hand) const;
    ControlReading Read(XrSession session, InputControl control) const;
    Vec2 Stick(XrSession session, Handedness hand) const;
    // A vibration of amplitude 0..1 for `duration` seconds, at the runtime's own frequency.
    bool Vibrate(XrSession session, Handedness hand, float amplitude, float duration) const;
    // The hand has a controller bound now (a profile is in use for it).
    bool HandBound(XrSession session, Handedness hand) const;

private:
    enum Slot { GripPose, Grip, Trigger, Primary, Secondary, Menu, Stick2, StickClick, Haptic, k_Slots };

    void MakeActions();
    void SuggestBindings();
    XrPath HandPath(Handedness hand) const;

    const Runtime& m_Runtime;
    XrActionSet m_Set = XR_NULL_HANDLE;
    std::array<XrAction, k_Slots> m_Actions{};
    std::array<XrPath, 2> m_Hands{};
    std::array<XrSpace, 2> m_GripSpaces{};
};

}  // namespace eng::xr
