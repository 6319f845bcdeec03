#pragma once
// The headset behind the tracking interface: head and grip poses in play space, the controllers'
// buttons, sticks and vibration, and the runtime's recentre as the origin-moved notice. It runs
// while the session has focus; without focus nothing is tracked and no input arrives.

#include <memory>
#include <string_view>

#include "engine/scene/Event.h"
#include "engine/tracking/TrackingDevice.h"

namespace eng::xr {
class Headset;
}

namespace eng {

class XrDevice final : public TrackingDevice {
public:
    explicit XrDevice(std::shared_ptr<xr::Headset> headset);
    ~XrDevice() override;

    std::string_view Name() const override { return "headset"; }
    bool Running() const override;
    bool DisplayActive() const override;
    TrackedPose Pose(TrackedNode node) const override;
    Vec2 Stick(Handedness hand) const override;
    bool SupportsHaptics(Handedness hand) const override;
    bool SendHaptic(Handedness hand, float amplitude, float duration) override;

protected:
    ControlReading ReadButton(InputControl control) const override;

private:
    std::shared_ptr<xr::Headset> m_Headset;
    Subscription m_OriginMoved;
};

}  // namespace eng
