#pragma once
// The pieces of bow and crossbow handling that need no scene: the free hand's grip and the
// trigger with their hysteresis, the over-the-shoulder quiver test, the draw byte every peer sees,
// and the time window a server accepts a request's stamps in.
//
// Sources: RangedRules.cpp.

#include <cstdint>

#include "engine/math/Vector.h"

namespace qm {

struct RangedRules {
    static constexpr float k_GripOn = 0.6f;    // grip value that closes the free hand
    static constexpr float k_GripOff = 0.35f;  // a closed free hand stays closed above this
    static constexpr float k_TriggerOn = 0.7f;
    static constexpr float k_TriggerOff = 0.4f;
    static constexpr float k_QuiverBelowHead = 0.4f;  // m the hand may be below the head
    static constexpr float k_QuiverReach = 0.7f;      // m from the head
    static constexpr float k_QuiverAhead = 0.05f;     // m the hand may be in front of the head

    static bool FreeGrip(float grip, bool wasGripping);
    static bool Trigger(float trigger, bool wasDown);
    // Whether a hand at `hand` reaches over the shoulder of a head at `head` looking along `forward`.
    static bool InQuiver(eng::Vec3 head, eng::Vec3 forward, eng::Vec3 hand);
    // The draw as 0..255 of max(maxDraw, 0.01), halves to even; 0 for a draw that is not finite.
    static uint8_t DrawByte(float draw, float maxDraw);
    // t0 and t1 lie in [now - maxPast, now + maxFuture] with t1 >= t0. A stamp that is not a number
    // fails, so it never reaches the history sampling.
    static bool StampsInRange(double t0, double t1, double now, double maxFuture, double maxPast);
};

}  // namespace qm
