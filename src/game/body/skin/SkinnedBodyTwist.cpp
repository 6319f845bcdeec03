/*
 * Spreads the turn of the hand along an arm's helper bones, so that the skin twists gradually.
 * MakeArmRig takes the constants from the bind pose. UpdateTwist then reads the posed chest once
 * and passes it to SolveArm for each arm, which builds twist-free upper arm and forearm rotations,
 * measures the turn of hand and elbow against them and writes the twist bones. The prev angles in
 * ArmRig carry over between calls, so a result depends on earlier poses too.
 */
#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/scene/GameObject.h"
#include "game/body/skin/SkinnedBody.h"

namespace qm {
namespace {

constexpr float k_NoLength = 1e-15f;     // a product of lengths this small has no angle
constexpr float k_NoHinge = 1e-5f;       // a hinge axis this short has no direction
constexpr float k_StraightElbow = 6.0f;  // degrees; a straighter elbow gives the hinge no say
constexpr float k_HingeFrom = 8.0f;      // degrees where the hinge starts to turn the upper arm
constexpr float k_HingeOver = 24.0f;     // degrees over which it takes over fully

// The signed angle from a to b about `axis`, degrees.
float Signed(eng::Vec3 a, eng::Vec3 b, eng::Vec3 axis) {
    const float angle = eng::AngleBetween(a, b);
    return eng::Dot(glm::cross(a, b), axis) < 0.0f ? -angle : angle;
}

}  // namespace

// The index is not checked here; MakeArmRig tests the size of the bind pose before it calls this.
eng::Quat SkinnedBody::Rest(int skinBone) const {
    const eng::Mat4& m = m_BindWorld[static_cast<size_t>(skinBone)];
    return eng::Normalized(eng::Quat(glm::quat_cast(eng::Mat3(m))));
}

SkinnedBody::ArmRig SkinnedBody::MakeArmRig(Bone upperBone, Bone foreBone, Bone handBone, float side) const {
    ArmRig r;
    r.upper = static_cast<int>(upperBone);
    r.fore = static_cast<int>(foreBone);
    r.hand = static_cast<int>(handBone);
    if (m_BindWorld.size() < static_cast<size_t>(k_BoneCount)) return r;
    const eng::Quat rc = Rest(static_cast<int>(Bone::Chest));
    const eng::Quat ru = Rest(r.upper);
    const eng::Quat rf = Rest(r.fore);
    const eng::Quat rh = Rest(r.hand);
    r.relUpper = eng::Inverse(rc) * ru;
    r.relFore = eng::Inverse(ru) * rf;
    // Reversed against the two above: this is the resting forearm seen from the hand, so a hand
    // rotation times it gives the forearm that hand would have at rest.
    r.relHand = eng::Inverse(rh) * rf;
    r.refDir = {side * 0.6f, 0.0f, 0.8f};
    r.toRef = eng::FromToRotation(r.relUpper * eng::k_Up, r.refDir);
    eng::Vec3 h = eng::Inverse(ru) * eng::Vec3(-1.0f, 0.0f, 0.0f);
    // Only the part square to the bone's long axis (y) matters, since the hinge angle is measured
    // about that axis.
    h.y = 0.0f;
    const float h2 = eng::LengthSquared(h);
    r.hinge0 = h2 <= 1e-6f ? eng::Vec3(-1.0f, 0.0f, 0.0f) : h / std::sqrt(h2);
    return r;
}

void SkinnedBody::UpdateTwist() {
    if (m_Twists.empty()) return;
    eng::Transform* chest = GameTransform(Bone::Chest);
    if (!chest) return;
    const eng::Quat c = chest->Rotation();
    for (ArmRig& arm : m_Arms) SolveArm(arm, c);
}

void SkinnedBody::SolveArm(ArmRig& arm, const eng::Quat& c) {
    eng::Transform* upper = GameTransform(static_cast<Bone>(arm.upper));
    eng::Transform* fore = GameTransform(static_cast<Bone>(arm.fore));
    eng::Transform* hand = GameTransform(static_cast<Bone>(arm.hand));
    if (!upper || !fore || !hand) return;
    const eng::Vec3 up = eng::k_Up;
    const eng::Vec3 U = upper->Up();
    const eng::Vec3 F = fore->Up();
    const eng::Quat H = hand->Rotation();

    const eng::Quat swing = eng::FromToRotation(arm.refDir, eng::Inverse(c) * U);
    // Read from the right: the resting upper arm in the chest's frame, turned onto refDir, swung
    // to where the arm points now, then taken to the world. Its up axis lands exactly on U, yet it
    // holds none of the posed bone's own twist.
    const eng::Quat qu = c * swing * arm.toRef * arm.relUpper;
    const eng::Quat p = qu * arm.relFore;
    const eng::Quat qf = eng::FromToRotation(p * up, F) * p;
    const eng::Quat kh = H * arm.relHand;
    const eng::Quat qh = eng::FromToRotation(kh * up, F) * kh;

    // qf and qh both point along F, so they differ only by a turn about it, and that turn is the
    // hand's twist.
    const float tau = Unwrap(Signed(qf * eng::k_Forward, qh * eng::k_Forward, F), 0.0f, arm.prevTwist);
    arm.prevTwist = tau;
    float v = UpperTwistShare * tau;

    const float lengths = eng::Length(U) * eng::Length(F);
    const float e = lengths < k_NoLength ? 0.0f : eng::AngleBetween(U, F);
    // Near straight, the cross product gives no steady hinge axis, so the remembered hinge angle
    // starts again from zero.
    if (e <= k_StraightElbow || lengths < k_NoLength) {
        arm.prevHinge = 0.0f;
    } else {
        const eng::Vec3 cross = glm::cross(U, F);
        const float cl = eng::Length(cross);
        eng::Vec3 axis = cl > k_NoHinge ? cross / cl : eng::Vec3(0.0f);
        axis = eng::Inverse(qu) * axis;
        axis.y = 0.0f;
        float h = Signed(arm.hinge0, axis, up);
        h = Unwrap(h, v, arm.prevHinge);
        arm.prevHinge = h;
        // A smoothstep weight: at a bend of 20 degrees s is 0.5 and the weight 0.5; from 32
        // degrees on it is 1. Between 6 and 8 degrees the angle is tracked but weighs nothing.
        const float s = eng::Clamp01((e - k_HingeFrom) / k_HingeOver);
        v += s * s * (3.0f - 2.0f * s) * h;
    }
    arm.prevFore = Unwrap(tau, v, arm.prevFore);

    const auto ub = static_cast<size_t>(arm.upper);
    const auto fb = static_cast<size_t>(arm.fore);
    for (int i = 0; i < m_TwistCount[ub]; ++i) {
        const size_t k = static_cast<size_t>(m_TwistFirst[ub] + i);
        if (eng::GameObject* t = m_Twists[k].Get()) {
            t->GetTransform().SetRotation(qu * eng::AngleAxis(v * m_Model->twists[k].t, up));
        }
    }
    for (int i = 0; i < m_TwistCount[fb]; ++i) {
        const size_t k = static_cast<size_t>(m_TwistFirst[fb] + i);
        if (eng::GameObject* t = m_Twists[k].Get()) {
            // The forearm starts from v, the angle an upper arm bone with t = 1 ends at, so the
            // two chains meet at the elbow.
            t->GetTransform().SetRotation(qf * eng::AngleAxis(v + arm.prevFore * m_Model->twists[k].t, up));
        }
    }
}

eng::Transform* SkinnedBody::TwistBoneAt(Bone bone, eng::Vec3 boneLocal) const {
    const auto b = static_cast<size_t>(bone);
    if (b >= k_BoneCount || m_TwistCount[b] == 0) return nullptr;
    const int count = m_TwistCount[b];
    // Takes the twist bones as evenly spaced along the bone. With 4 of them, a point at 0.6 of the
    // length gives 1.8 and picks index 2; points beyond either end use the end bone.
    const float s = eng::Clamp01(boneLocal.y / m_Cfg.BoneLength(bone)) * static_cast<float>(count - 1);
    const int i = std::clamp(static_cast<int>(eng::RoundHalfEven(s)), 0, count - 1);
    eng::GameObject* t = m_Twists[static_cast<size_t>(m_TwistFirst[b] + i)].Get();
    return t ? &t->GetTransform() : nullptr;
}

}  // namespace qm
