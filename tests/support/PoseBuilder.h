#pragma once
// Scripted poses and swings that tests and benchmarks share: a standing player at a position and
// heading with its head and hands placed, and a sword swung in an arc over time as blade samples.
// The player's own frame is x right, y up from the floor, z forward. Header-only: every test program
// compiles the support folder, and the engine's tests link no game code.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "engine/math/Vector.h"
#include "game/body/pose/BodySolver.h"
#include "game/body/pose/BodyStateEstimator.h"
#include "game/config/AvatarConfig.h"
#include "game/core/Enums.h"
#include "game/net/records/BladeSample.h"
#include "game/net/records/BladeSampleBatch.h"
#include "game/net/records/PoseSnapshot.h"

namespace qm::test {

inline constexpr float k_DefaultEyeHeight = 1.7f;    // m above the floor, a player of the standard build
inline constexpr double k_PhysicsStep = 1.0 / 90.0;  // s, one blade sample per physics step
inline constexpr float k_SwingReach = 0.85f;         // share of the arm's length out to the grip
inline constexpr float k_MinSwingRadius = 0.1f;      // m, for a swing far above or below the shoulder

class PoseBuilder {
public:
    explicit PoseBuilder(const AvatarConfig& cfg = AvatarConfig{});

    // Feet on the floor at `floor` (its y is the floor's height), facing `yawDeg` about +y.
    PoseBuilder& Standing(const eng::Vec3& floor, float yawDeg);
    PoseBuilder& EyeHeight(float metres);
    // The head turned and pitched (degrees, positive pitch looks down) relative to the facing.
    PoseBuilder& Look(float yawDeg, float pitchDeg);
    // A hand in the player's frame; its rotation as Euler degrees relative to the facing.
    PoseBuilder& HandLocal(Hand hand, const eng::Vec3& local, const eng::Vec3& eulerDeg = {});
    PoseBuilder& HandWorld(Hand hand, const eng::Vec3& pos, const eng::Quat& rot);
    // The hand holding a sampled item at its grip point (the item's own position and rotation).
    PoseBuilder& HandHolding(Hand hand, const BladeSample& item);
    PoseBuilder& Time(double seconds);
    PoseBuilder& LifeId(uint16_t id);
    PoseBuilder& Flags(PoseFlags flags);
    PoseBuilder& Controls(Hand hand, float grip, float trigger);
    PoseBuilder& ViewDelay(uint16_t ms);

    // The snapshot, with pelvis, torso heading and feet estimated as the owner would from a standstill.
    PoseSnapshot Build() const;

    eng::Vec3 ToWorld(const eng::Vec3& local) const;
    eng::Quat Facing() const { return eng::Euler(0.0f, m_Yaw, 0.0f); }
    const AvatarConfig& Config() const { return m_Cfg; }

private:
    AvatarConfig m_Cfg;
    eng::Vec3 m_Floor;
    float m_Yaw = 0.0f;
    float m_EyeHeight = k_DefaultEyeHeight;
    float m_LookYaw = 0.0f;
    float m_LookPitch = 0.0f;
    bool m_LeftWorld = false;
    bool m_RightWorld = false;
    eng::Vec3 m_LeftPos;
    eng::Quat m_LeftRot;
    eng::Vec3 m_RightPos;
    eng::Quat m_RightRot;
    PoseSnapshot m_Base;  // time, life, flags, controls and view delay
};

// A swing at constant angular speed: the grip circles `pivot` about `axis` (a positive sweep about +y
// turns +z toward +x), the blade pointing away from the pivot and its edge leading.
struct SwingArc {
    eng::Vec3 pivot;                      // world, e.g. the shoulder
    eng::Vec3 axis = eng::k_Up;           // the arc turns about this
    eng::Vec3 startDir = eng::k_Forward;  // from the pivot toward the grip at the start
    float gripRadius = 0.45f;             // m from the pivot to the grip
    float sweepDegrees = 120.0f;          // signed about the axis
    double startTime = 0.0;               // s
    double duration = 0.3;                // s
    uint16_t lifeId = 0;
    BladeFlags flags = BladeFlags::Held | BladeFlags::Trusted;

    // The sample at time t, held at the ends before the start and after the end.
    BladeSample SampleAt(double t) const;
    // One sample every `step` seconds from the start through the end.
    std::vector<BladeSample> Samples(double step = k_PhysicsStep) const;
    // Tip speed in m/s of a point `reach` metres from the pivot.
    float SpeedAt(float reach) const;
};

// A level swing across a standing player's front with the grip at world height `height`, circling
// the point of that height under or over the shoulder, from `fromDeg` to `toDeg` of heading
// relative to the facing (0 straight ahead, positive to the right).
SwingArc LevelSwing(const PoseBuilder& player, Hand hand, float height, float fromDeg, float toDeg, double startTime,
                    double duration);

// Samples grouped as they are sent, at most six a batch.
std::vector<BladeSampleBatch> Batches(const std::vector<BladeSample>& samples);

// Hands held loosely in front at about belly height when a test does not place them.
inline constexpr eng::Vec3 k_RestHandLocal{0.22f, 1.05f, 0.3f};
inline constexpr PoseFlags k_AllTracked = PoseFlags::HeadTracked | PoseFlags::LeftTracked | PoseFlags::RightTracked |
                                          PoseFlags::LeftTrusted | PoseFlags::RightTrusted;

inline PoseBuilder::PoseBuilder(const AvatarConfig& cfg) : m_Cfg(cfg) {
    m_Base.flags = k_AllTracked;
    m_LeftPos = {-k_RestHandLocal.x, k_RestHandLocal.y, k_RestHandLocal.z};
    m_RightPos = k_RestHandLocal;
    m_LeftRot = eng::Quat::Identity();
    m_RightRot = eng::Quat::Identity();
}

inline PoseBuilder& PoseBuilder::Standing(const eng::Vec3& floor, float yawDeg) {
    m_Floor = floor;
    m_Yaw = yawDeg;
    return *this;
}

inline PoseBuilder& PoseBuilder::EyeHeight(float metres) {
    m_EyeHeight = metres;
    return *this;
}

inline PoseBuilder& PoseBuilder::Look(float yawDeg, float pitchDeg) {
    m_LookYaw = yawDeg;
    m_LookPitch = pitchDeg;
    return *this;
}

inline PoseBuilder& PoseBuilder::HandLocal(Hand hand, const eng::Vec3& local, const eng::Vec3& eulerDeg) {
    const bool left = hand == Hand::Left;
    (left ? m_LeftPos : m_RightPos) = local;
    (left ? m_LeftRot : m_RightRot) = eng::Euler(eulerDeg);
    (left ? m_LeftWorld : m_RightWorld) = false;
    return *this;
}

inline PoseBuilder& PoseBuilder::HandWorld(Hand hand, const eng::Vec3& pos, const eng::Quat& rot) {
    const bool left = hand == Hand::Left;
    (left ? m_LeftPos : m_RightPos) = pos;
    (left ? m_LeftRot : m_RightRot) = rot;
    (left ? m_LeftWorld : m_RightWorld) = true;
    return *this;
}

inline PoseBuilder& PoseBuilder::HandHolding(Hand hand, const BladeSample& item) {
    return HandWorld(hand, item.position, item.rotation);
}

inline PoseBuilder& PoseBuilder::Time(double seconds) {
    m_Base.time = seconds;
    return *this;
}

inline PoseBuilder& PoseBuilder::LifeId(uint16_t id) {
    m_Base.lifeId = id;
    return *this;
}

inline PoseBuilder& PoseBuilder::Flags(PoseFlags flags) {
    m_Base.flags = flags;
    return *this;
}

inline PoseBuilder& PoseBuilder::Controls(Hand hand, float grip, float trigger) {
    const bool left = hand == Hand::Left;
    (left ? m_Base.leftGrip : m_Base.rightGrip) = PoseSnapshot::Quantize01(grip);
    (left ? m_Base.leftTrigger : m_Base.rightTrigger) = PoseSnapshot::Quantize01(trigger);
    return *this;
}

inline PoseBuilder& PoseBuilder::ViewDelay(uint16_t ms) {
    m_Base.viewDelayMs = ms;
    return *this;
}

inline eng::Vec3 PoseBuilder::ToWorld(const eng::Vec3& local) const { return m_Floor + Facing() * local; }

inline PoseSnapshot PoseBuilder::Build() const {
    PoseSnapshot s = m_Base;
    s.headPos = ToWorld({0.0f, m_EyeHeight, 0.0f});
    s.headRot = Facing() * eng::Euler(m_LookPitch, m_LookYaw, 0.0f);
    s.leftPos = m_LeftWorld ? m_LeftPos : ToWorld(m_LeftPos);
    s.leftRot = m_LeftWorld ? m_LeftRot : Facing() * m_LeftRot;
    s.rightPos = m_RightWorld ? m_RightPos : ToWorld(m_RightPos);
    s.rightRot = m_RightWorld ? m_RightRot : Facing() * m_RightRot;

    // The owner's estimate from a standstill. The hands are left out so that the torso faces the
    // head's heading exactly, whatever the hands are doing.
    BodyStateEstimator estimator(m_Cfg);
    estimator.Estimate(0.0f, s.headPos, s.headRot, s.leftPos, false, s.rightPos, false, m_Floor.y);
    estimator.WriteTo(s);
    return s;
}

inline BladeSample SwingArc::SampleAt(double t) const {
    const double span = duration > 0.0 ? duration : 1e-9;
    const float u = static_cast<float>(std::clamp((t - startTime) / span, 0.0, 1.0));
    const eng::Quat turn = eng::AngleAxis(sweepDegrees * u, axis);
    const eng::Vec3 out = eng::Normalized(turn * startDir);
    // The direction of travel: the axis turning `out` the way the sweep goes.
    const eng::Vec3 along = eng::Normalized(eng::Cross(axis, out)) * (sweepDegrees < 0.0f ? -1.0f : 1.0f);

    BladeSample s;
    s.time = std::clamp(t, startTime, startTime + duration);
    s.lifeId = lifeId;
    s.flags = flags;
    s.position = pivot + out * gripRadius;
    // +y along the blade and +x, the edge, the way it travels, so the swing cuts rather than slaps
    // with the flat; +z out of the flat follows from the two.
    s.rotation = eng::LookRotation(eng::Cross(along, out), out);
    return s;
}

inline std::vector<BladeSample> SwingArc::Samples(double step) const {
    std::vector<BladeSample> out;
    const int count = static_cast<int>(std::floor(duration / step + 1e-9)) + 1;
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        BladeSample s = SampleAt(startTime + step * i);
        s.time = startTime + step * i;
        out.push_back(s);
    }
    return out;
}

inline float SwingArc::SpeedAt(float reach) const {
    return std::abs(sweepDegrees) * eng::k_DegToRad / static_cast<float>(duration) * reach;
}

inline SwingArc LevelSwing(const PoseBuilder& player, Hand hand, float height, float fromDeg, float toDeg,
                           double startTime, double duration) {
    const AvatarConfig& cfg = player.Config();
    // The grip circles above or below the real shoulder of the standing body, within the arm's reach.
    Skeleton body;
    BodySolver::Solve(player.Build(), cfg, body);
    const eng::Vec3 shoulder = body[hand == Hand::Left ? Bone::UpperArmL : Bone::UpperArmR].position;
    const float reach = k_SwingReach * (cfg.upperArmLength + cfg.forearmLength);
    const float drop = shoulder.y - height;
    SwingArc arc;
    arc.pivot = {shoulder.x, height, shoulder.z};
    arc.startDir = player.Facing() * eng::Euler(0.0f, fromDeg, 0.0f) * eng::k_Forward;
    arc.sweepDegrees = toDeg - fromDeg;
    arc.gripRadius = std::sqrt(std::max(reach * reach - drop * drop, k_MinSwingRadius * k_MinSwingRadius));
    arc.startTime = startTime;
    arc.duration = duration;
    arc.flags = BladeFlags::Held | BladeFlags::Trusted | (hand == Hand::Left ? BladeFlags::HeldLeft : BladeFlags::None);
    return arc;
}

inline std::vector<BladeSampleBatch> Batches(const std::vector<BladeSample>& samples) {
    std::vector<BladeSampleBatch> out;
    for (size_t i = 0; i < samples.size(); i += BladeSampleBatch::Capacity) {
        BladeSampleBatch batch = BladeSampleBatch::Create();
        const size_t n = std::min<size_t>(BladeSampleBatch::Capacity, samples.size() - i);
        for (size_t j = 0; j < n; ++j) batch.samples[j] = samples[i + j];
        batch.count = static_cast<int32_t>(n);
        out.push_back(batch);
    }
    return out;
}

}  // namespace qm::test
