#pragma once
// Covers for a controller that drops out of tracking or reports numbers that are not numbers. A lost
// hand stays where it was relative to the turning head for a while, then drifts to its resting pose
// at the hip; when tracking returns it blends back from where it was shown, and only once that blend
// is complete does the hand count as trusted again. The server reads the trust in every pose.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/config/AvatarConfig.h"
#include "game/net/tracking/TrackedPose.h"

namespace qm {

class HandTrackingFilter {
public:
    explicit HandTrackingFilter(const AvatarConfig& cfg) : m_Cfg(cfg) {}

    // Forgets all history: the next valid pose passes straight through, trusted.
    void Reset();

    // One step per frame. The head pose is the filtered one; the rest pose is where an untracked
    // hand of this side hangs this frame.
    TrackedPose Step(float dt, bool tracked, eng::Vec3 trackedPos, const eng::Quat& trackedRot, eng::Vec3 headPos,
                     const eng::Quat& headRot, eng::Vec3 restPos, const eng::Quat& restRot);

    // The last step put out the tracked pose itself, with no blend in progress.
    bool Trusted() const { return m_Trusted; }
    // The last step had a valid tracked pose.
    bool Tracked() const { return m_WasTracked; }

private:
    TrackedPose StepTracked(float dt, eng::Vec3 trackedPos, const eng::Quat& trackedRot, eng::Vec3 headPos,
                            const eng::Quat& yawRot);
    TrackedPose StepLost(float dt, eng::Vec3 headPos, const eng::Quat& yawRot, eng::Vec3 restPos,
                         const eng::Quat& restRot);

    AvatarConfig m_Cfg;
    eng::Vec3 m_LastLocalPos{};                        // last tracked hand in the head's yaw frame
    eng::Quat m_LastLocalRot = eng::Quat::Identity();  // the same for its rotation
    bool m_HasLast = false;
    bool m_WasTracked = false;
    bool m_HasOutput = false;
    float m_LostTime = 0.0f;  // s since tracking was lost
    float m_RegainT = 1.0f;   // 0..1 progress of the blend back; 1 = complete
    eng::Vec3 m_RegainFromPos{};
    eng::Quat m_RegainFromRot = eng::Quat::Identity();
    eng::Vec3 m_OutPos{};
    eng::Quat m_OutRot = eng::Quat::Identity();
    bool m_Trusted = false;
};

}  // namespace qm
