#pragma once
// Holds the head at its last tracked pose while the headset loses tracking or reports numbers that
// are not numbers. The head never blends: a moving view that the player does not cause is worse
// than a frozen one.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/net/tracking/TrackedPose.h"

namespace qm {

class HeadTrackingFilter {
public:
    HeadTrackingFilter() = default;

    // Forgets the held pose.
    void Reset() { m_Has = false; }
    TrackedPose Step(bool tracked, eng::Vec3 position, const eng::Quat& rotation);

    // The last step had a valid tracked pose.
    bool Tracked() const { return m_Tracked; }

private:
    eng::Vec3 m_Pos{};
    eng::Quat m_Rot = eng::Quat::Identity();
    bool m_Has = false;
    bool m_Tracked = false;
};

}  // namespace qm
