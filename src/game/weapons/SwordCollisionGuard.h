#pragma once
// Keeps a fast blade from passing through another player's blade or shield between two physics
// steps. A swing moves a blade several centimetres per step, far more than blades are thick, so
// the physics alone would let two blades slip through each other. On the owner's peer, once a
// physics step before the blade is sampled and before the follower drives it, the guard sweeps the
// own blade from its last pose to this one against every other item's move over the same step;
// on a crossing it puts the own item back at the moment of crossing on its own side, with its
// approach velocity reflected, and plays a clash or a knock of wood with a pulse.
//
// Sources: SwordCollisionGuard.cpp.

#include <cstdint>
#include <map>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/weapons/SwordPhysicsFollower.h"

namespace eng {
class Rigidbody;
}

namespace qm {

class NetworkSword;
struct SwordDefinition;
struct SwordHandlingConfig;

class SwordCollisionGuard final : public eng::Component {
public:
    static constexpr float k_ToleranceExtra = 0.03f;    // m added to two blade radii for blade crossings
    static constexpr int k_ShieldSamples = 12;          // points of the own blade tested against a plate
    static constexpr float k_PushOut = 0.002f;          // m past the clearance the blade is put back
    static constexpr float k_AngularKeep = 0.5f;        // of the angular velocity left after a correction
    static constexpr float k_FeedbackInterval = 0.08f;  // s of game time between two sounds and pulses
    static constexpr float k_FullFeedbackSpeed = 6.0f;  // m/s of approach that gives full feedback
    static constexpr float k_MinFeedback = 0.3f;        // least sound intensity of a correction

    // The blocking part of a blade: from where it starts blocking to the tip.
    struct BladePose {
        eng::Vec3 basePt{0.0f};
        eng::Vec3 tip{0.0f};
    };

    // The own item; found on this object when unset.
    eng::Ref<NetworkSword> sword;
    // Corrections made so far; tests and the overlay read it.
    int32_t Corrections = 0;

    // One physics step; `teleported` says the follower moved the body by a jump since the last step.
    void Step(bool teleported);
    // Forgets every previous pose, so the next step only records.
    void ResetHistory();

    static BladePose Blade(eng::Vec3 pos, const eng::Quat& rot, const SwordDefinition& d);

private:
    // The other item's pose and blade at the previous step.
    struct OtherPrev {
        ItemPose pose;
        BladePose blade;
    };

    NetworkSword* Sword();
    // Puts the own body back at the crossing `tc` of this step, `clearance` away from the other
    // item on the side `nAtoB` points away from.
    void Correct(eng::Rigidbody& rb, float tc, eng::Vec3 point, eng::Vec3 nAtoB, float clearance,
                 const NetworkSword& other, const SwordHandlingConfig& h, bool shield);

    std::map<eng::Ref<NetworkSword>, OtherPrev> m_OtherPrev;  // by item; kept after the item is gone
    BladePose m_MyPrev;
    ItemPose m_MyPrevPose;
    bool m_HasPrev = false;
    float m_LastFeedback = -100.0f;  // game time
};

}  // namespace qm
