#pragma once
// A headset tracks only the head and the hands; the owner of a player estimates the rest once per
// frame: where the torso faces, where the pelvis is and where the feet stand, with procedural steps
// when the player walks. The result goes into the owner's pose snapshot and so to every peer. It also
// gives where an untracked hand rests. Yaws are degrees about +y, 0 along +z and 90 along +x.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/config/AvatarConfig.h"
#include "game/net/records/PoseSnapshot.h"

namespace qm {

class BodyStateEstimator {
public:
    // A foot either stands (`stepping` false, `current` = `planted`) or moves from `from` to `to`.
    struct Foot {
        eng::Vec3 planted;  // where the foot stands or will stand
        eng::Vec3 from;
        eng::Vec3 to;
        float progress = 0.0f;  // 1 when done; may pass 1 while the step is being finished
        bool stepping = false;
        eng::Vec3 current;  // this frame's position
    };

    explicit BodyStateEstimator(const AvatarConfig& cfg) : m_Cfg(cfg) {}

    float TorsoYaw() const { return m_TorsoYaw; }
    eng::Vec3 Pelvis() const { return m_Pelvis; }
    eng::Vec3 LeftFoot() const { return m_Left.current; }
    eng::Vec3 RightFoot() const { return m_Right.current; }

    // The next estimate places everything afresh.
    void Reset() { m_Initialized = false; }
    // One step of dt seconds from the tracked head, the hands (each used only when valid) and the
    // height of the floor under the player.
    void Estimate(float dt, const eng::Vec3& headPos, const eng::Quat& headRot, const eng::Vec3& leftHand,
                  bool leftValid, const eng::Vec3& rightHand, bool rightValid, float floorY);
    // Torso yaw, pelvis and feet into the snapshot; nothing else of it changes.
    void WriteTo(PoseSnapshot& s) const;

    eng::Vec3 RestHandPosition(bool left, const eng::Vec3& headPos, const eng::Quat& headRot) const;
    eng::Quat RestHandRotation() const;

    static float YawOf(const eng::Quat& rot);
    static float FlatDistance(const eng::Vec3& a, const eng::Vec3& b);
    static void PlantFoot(Foot& f, const eng::Vec3& at);
    static void BeginStep(Foot& f, const eng::Vec3& to);
    void AdvanceStep(Foot& f, float dt, float ankleY) const;

private:
    float TargetYaw(const eng::Quat& headRot, const eng::Vec3& neckBase, const eng::Vec3& leftHand, bool leftValid,
                    const eng::Vec3& rightHand, bool rightValid) const;
    float FollowYaw(float target, float dt) const;
    eng::Vec3 PelvisTarget(const eng::Vec3& neckBase, const eng::Vec3& fwd, float floorY) const;
    void FollowPelvis(const eng::Vec3& target, float dt);
    void StepFeet(float dt, const eng::Vec3& leftHome, const eng::Vec3& rightHome, float ankleY);

    AvatarConfig m_Cfg;
    float m_TorsoYaw = 0.0f;  // degrees, kept in -180..180
    eng::Vec3 m_Pelvis;
    Foot m_Left;
    Foot m_Right;
    bool m_Initialized = false;
    eng::Vec3 m_LastPelvis;
    eng::Vec3 m_PelvisVelocity;  // m/s, smoothed
};

}  // namespace qm
