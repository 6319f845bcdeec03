/*
 * Pure rules that judge reported prop states, holds and blows from their arguments alone, without
 * stored state. They either refuse a report, return a corrected copy, or give a limit for the
 * caller to apply. CheckedHold builds on CheckedRotation; the others stand alone.
 */
#include "game/phys/rulings/PropChecks.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "game/net/records/WireHand.h"

namespace qm {

using eng::Vec3;

namespace {

constexpr float k_FallTime = 0.45f;  // s the fall takes before a knocked-down player lies
constexpr float k_RiseTime = 1.0f;   // s the getting up takes

bool Zero(const eng::Quat& q) { return q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 0.0f; }

bool WithinReach(Vec3 local) {
    return eng::IsFinite(local) && eng::LengthSquared(local) <= PropChecks::k_HoldReach * PropChecks::k_HoldReach;
}

}  // namespace

bool PropChecks::Plausible(Vec3 position, Vec3 velocity, double time, double now) {
    // Must come first: NaN compares false with everything, so it would slip through the range
    // tests below.
    if (!eng::IsFinite(position) || !eng::IsFinite(velocity)) return false;
    if (std::abs(position.x) > k_ArenaHalfExtent || std::abs(position.z) > k_ArenaHalfExtent) return false;
    if (position.y < k_MinY || position.y > k_MaxY) return false;
    if (eng::LengthSquared(velocity) > k_MaxSpeed * k_MaxSpeed) return false;
    return eng::IsFinite(time) && std::abs(time - now) < k_MaxClockSkew;
}

// The two branches meet at 0.005 s, where 0.15 + 0.6 gives the same 0.75 m. A negative dt also
// gets 0.75 m. A gap of 0.1 s allows 3.6 m, and from 0.5 s on the limit stays at 15.6 m.
float PropChecks::AllowedStep(double dt) {
    if (dt < k_SameInstant) return k_SameInstantStep;
    return static_cast<float>(std::min(dt, k_StepCap)) * k_StepSpeed + k_StepSlack;
}

std::optional<eng::Quat> PropChecks::CheckedRotation(const eng::Quat& rotation, bool zeroAllowed) {
    if (!eng::IsFinite(rotation)) return std::nullopt;
    if (zeroAllowed && Zero(rotation)) return rotation;
    const float length = std::sqrt(rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z +
                                   rotation.w * rotation.w);
    if (!(length >= k_MinRotationLength)) return std::nullopt;
    return eng::Quat(rotation.x / length, rotation.y / length, rotation.z / length, rotation.w / length);
}

std::optional<PropHold> PropChecks::CheckedHold(const PropHold& hold) {
    if (!IsHandValue(hold.hand) || !IsHandValue(hold.supportHand)) return std::nullopt;
    if (!WithinReach(hold.handPos) || !WithinReach(hold.supportPos)) return std::nullopt;
    // A cleared hold carries no rotation at all, a one-handed one none for the support hand.
    const bool held = hold.holder != 0;
    const bool supported = held && hold.supportHand != 0;
    const std::optional<eng::Quat> hand = CheckedRotation(hold.handRot, !held);
    const std::optional<eng::Quat> support = CheckedRotation(hold.supportRot, !supported);
    if (!hand || !support) return std::nullopt;
    PropHold checked = hold;
    checked.handRot = *hand;
    checked.supportRot = *support;
    return checked;
}

// Grants the claim only up to what the server saw, plus a margin. Seen at 4 m/s, a claim of 10
// gets 6.9; seen at 15, the margin gives 21.75 and the cap of 18 applies.
float PropChecks::HitSpeed(float claimed, float peak, float lastSpeed, bool peakRecent) {
    const float seen = peakRecent ? peak : lastSpeed;
    return std::min({claimed, seen * k_PeakFactor + k_PeakSlack, k_MaxHitSpeed});
}

// A start of 0 means no knock-down. Knocked down at 10 s with downFor 2, the holder counts as down
// until 13.45 s.
bool PropChecks::HolderDown(double knockStart, float downFor, double now) {
    if (!(knockStart > 0.0) || knockStart > now) return false;
    return now < knockStart + static_cast<double>(k_FallTime + downFor + k_RiseTime);
}

// A held prop is never still, and a sleeping one is still without a look at its speeds. The
// squared limits stand for 0.03 m/s and 0.05 rad/s.
bool PropChecks::Still(bool held, bool asleep, Vec3 velocity, Vec3 angularVelocity) {
    if (held) return false;
    if (asleep) return true;
    return eng::LengthSquared(velocity) < k_StillSpeedSq && eng::LengthSquared(angularVelocity) < k_StillSpinSq;
}

}  // namespace qm
