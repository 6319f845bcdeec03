#pragma once
// The procedural motion of a knocked-down body: the whole solved skeleton tips over about a point
// between the feet toward the fall direction, lies nearly flat and gets up again. It is a pure
// function of the replicated knock-down record and the time, so the server's rewound hit volumes
// and every client's view agree without sending anything more.

#include <optional>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/body/pose/Skeleton.h"
#include "game/net/records/KnockState.h"

namespace qm {

// The rigid motion of a tipped body at one moment.
struct KnockFrame {
    eng::Vec3 pivot;  // the body turns about this point
    eng::Quat turn = eng::Quat::Identity();
    eng::Vec3 lift;  // added after the turn
};

struct Knockdown {
    static constexpr float k_FallTime = 0.45f;  // s of falling
    static constexpr float k_DownTime = 2.0f;   // s on the ground before the blow's scaling
    static constexpr float k_RiseTime = 1.0f;   // s of getting up
    // N s of blow momentum that knocks down a player struck on the head, neck or torso, and the unit
    // by which a stronger blow keeps the player down longer.
    static constexpr float k_Momentum = 34.0f;
    static constexpr float k_LegMomentum = 26.0f;  // N s that knocks down a player struck on a leg
    static constexpr float k_Respite = 1.5f;       // s after a knock-down ends before the same life can fall again
    static constexpr float k_Lift = 0.13f;         // m the body is raised when it lies at the full angle
    static constexpr float k_FlatAngle = 86.0f;    // degrees of tilt lying down; not quite flat

    // How far the body is tipped at server time t, 0 upright to 1 lying.
    static float Amount(const KnockState& k, double t);
    // The motion at t from the two foot bones of the untipped skeleton; none while upright.
    static std::optional<KnockFrame> Frame(const KnockState& k, double t, const eng::Vec3& footL,
                                           const eng::Vec3& footR);
    // Tips a solved skeleton in place; an upright body is left as it is.
    static void Apply(Skeleton& s, const KnockState& k, double t);
    // The heading a blow throws the body toward, or the fallback for a blow with no sideways part.
    static float YawOf(const eng::Vec3& blow, float fallbackYaw);
};

static_assert(Knockdown::k_FallTime == KnockState::k_FallTime && Knockdown::k_RiseTime == KnockState::k_RiseTime,
              "the record's end and the motion must agree");

}  // namespace qm
