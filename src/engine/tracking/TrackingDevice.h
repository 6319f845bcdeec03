#pragma once
// One source of head and hand poses, controls, thumbsticks and haptics: a headset runtime, the
// desktop stand-in or a scripted device in tests. Poses are in play space; the play-space origin
// puts them into the world.

#include <string_view>

#include "engine/scene/Event.h"
#include "engine/tracking/TrackingTypes.h"

namespace eng {

class TrackingDevice {
public:
    TrackingDevice() = default;
    virtual ~TrackingDevice() = default;
    TrackingDevice(const TrackingDevice&) = delete;
    TrackingDevice& operator=(const TrackingDevice&) = delete;

    virtual std::string_view Name() const = 0;
    // Delivering poses and input now.
    virtual bool Running() const = 0;
    // A headset's display shows the game now (it may do so without input, while another application
    // has the focus). The same as Running for a device without a display of its own.
    virtual bool DisplayActive() const { return Running(); }
    // Once a frame, before anything reads it.
    virtual void Poll() {}

    virtual TrackedPose Pose(TrackedNode node) const = 0;
    // The thumbstick of a hand, each axis -1..1 (x right, y forward).
    virtual Vec2 Stick(Handedness hand) const = 0;
    // The tracked-flag and tracking-state controls come from the poses; the rest from the device.
    ControlReading Read(InputControl control) const;

    virtual bool SupportsHaptics(Handedness hand) const = 0;
    // A vibration of amplitude 0..1 for `duration` seconds; false when the hand cannot take it.
    virtual bool SendHaptic(Handedness hand, float amplitude, float duration) = 0;

    // The runtime moved the tracking origin (a recentre): play-space poses jumped.
    Event<> originMoved;

protected:
    virtual ControlReading ReadButton(InputControl control) const = 0;
};

}  // namespace eng
