#pragma once
// The owner's rules for a held item that need no scene: where a sliding grip or a supporting hand
// takes the item, the fling of an item knocked out of a hand, when a thrown item stops counting as
// thrown, how holstered samples are thinned, and where another peer shows a second hand on a
// two-handed grip.
//
// Sources: HeldItemRules.cpp (grips, fling, throw watch, thinning), SupportGrip.cpp (the shown
// support hand).

#include <cstdint>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/config/SwordDefinition.h"

namespace qm {

class HeldItemRules {
public:
    static constexpr float k_SlideEpsilon = 0.001f;     // m a grip must slide to count as sliding
    static constexpr float k_FlingLift = 0.25f;         // share of up added to a disarm's direction
    static constexpr float k_FlingMinMass = 0.5f;       // kg
    static constexpr float k_FlingImpulsePerKg = 2.2f;  // N·s per kg
    static constexpr float k_FlingSpin = 0.6f;          // N·m·s, the largest random angular impulse
    static constexpr float k_MinBlow = 0.0001f;         // squared m/s below which a blow falls straight down
    static constexpr float k_FallLimit = -3.0f;         // m; a free item below this goes back to its holster
    static constexpr int k_HolsterEvery = 6;            // physics steps per holstered sample sent
    static constexpr float k_SupportAxisReach = 0.14f;  // m from the item's axis a shown support hand may be
    static constexpr float k_SupportEndSlack = 0.08f;   // m past pommel or tip

    // The grip of a non-shield item may slide along its axis.
    static bool SlidingGrip(const SwordDefinition& def) { return def.gripSlideMax > def.gripSlideMin + k_SlideEpsilon; }
    static float GripShift(const SwordDefinition& def, float attachLocalY);
    static float SupportHeight(const SwordDefinition& def, float attachLocalY);

    // The impulse that flings an item out of a struck hand (the caller adds a random spin).
    static eng::Vec3 DisarmImpulse(eng::Vec3 blow, float bodyMass);

    // The next holster thinning counter; a sample is queued when it is 0.
    static int NextHolsterSkip(int skip, bool holstered, bool teleported) {
        return (!holstered || teleported) ? 0 : (skip + 1) % k_HolsterEvery;
    }

    // Where another peer shows a supporting hand at `handPos`, `handRot` on an item posed at
    // `itemPos`, `itemRot` held through `baseGrip`; false when the hand is not on the item.
    static bool SupportGripPose(const SwordDefinition& def, const GripPose& baseGrip, eng::Vec3 itemPos,
                                const eng::Quat& itemRot, eng::Vec3 handPos, const eng::Quat& handRot, eng::Vec3& pose,
                                eng::Quat& rotation);
};

// The owner's watch over a thrown item: it stops counting as thrown 0.25 s after it slowed below
// 0.6 m/s, 4 s after the throw, at a regrab, or on touching the arena after 0.05 s.
struct ThrowWatch {
    static constexpr float k_RestSpeed = 0.6f;    // m/s
    static constexpr float k_RestTime = 0.25f;    // s below the rest speed
    static constexpr float k_MaxFlight = 4.0f;    // s
    static constexpr float k_ArenaGrace = 0.05f;  // s after the throw before the arena ends it

    bool thrown = false;
    float since = 0.0f;      // game time of the throw
    float restTimer = 0.0f;  // s

    void Throw(float now) {
        thrown = true;
        since = now;
        restTimer = 0.0f;
    }
    // One frame of flight at `speed`.
    void Step(float speed, float dt, float now, bool heldAgain);
    // The item touched the arena.
    void Touched(float now);
};

}  // namespace qm
