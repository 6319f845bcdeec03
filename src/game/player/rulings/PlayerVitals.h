#pragma once
// What a replicated player's published health means for the fighter, without the scene: the health
// record the server publishes from its health model, arm strength and limp from impairments, the
// movement factor, grip strength, the hint threshold, who is disarmed by a blow, running out of
// breath, and the view delay a pose carries.
//
// Sources: PlayerVitals.cpp (health record, strength, movement, disarm), BreathModel.cpp (exertion).

#include <cstdint>

#include "game/combat/HealthModel.h"
#include "game/config/AnatomyConfig.h"
#include "game/core/Enums.h"
#include "game/net/records/HealthState.h"

namespace qm {

namespace vitals_limits {
inline constexpr uint8_t k_HintByte = 90;             // impairment byte (about 0.35) at which a hint shows
inline constexpr uint8_t k_GutsBackByte = 12;         // guts byte at or below which they count as pushed back
inline constexpr uint8_t k_GutsPulseByte = 40;        // guts byte above which the hands feel them
inline constexpr float k_GutsBleedHint = 0.05f;       // health points per second
inline constexpr float k_WindedGrip = 0.6f;           // of the grip while out of breath
inline constexpr float k_WindedMove = 0.75f;          // of the movement while out of breath
inline constexpr float k_ForearmDisarmFactor = 1.6f;  // a forearm takes this much more to disarm
inline constexpr float k_HurtArmDisarmShare = 0.55f;  // less threshold at full impairment of that arm
inline constexpr float k_MinViewDelayMs = 1.0f;
inline constexpr float k_MaxViewDelayMs = 1000.0f;
}  // namespace vitals_limits

class PlayerVitals {
public:
    // The record the server publishes: the model's health, bleeding, impairments, breath, eyes and
    // guts, the supplies held in the hands, and the belt's counts less those in hands (0..255).
    static HealthState StateOf(const HealthModel& model, Supply left, Supply right);

    // Grip and blow factor of an arm: lerp(1, woundedArmStrength, impairment).
    static float ArmStrength(float impairment, float woundedArmStrength);
    // Movement factor of the worse leg: lerp(1, limpMoveScale, impairment).
    static float LimpScale(float worseLegImpairment, float limpMoveScale);

    struct MoveFactors {
        float legs = 1.0f;  // from lost legs
        float limp = 1.0f;
        float gutsOut = 0.0f;  // 0..1
        bool impaled = false;
        bool grappled = false;
        bool winded = false;
    };
    // The rig's move speed factor (the rig clamps it).
    static float MoveScale(const MoveFactors& f, float gutsMoveScale, float impaledMoveScale, float grappledMoveScale);

    // Grip factor of the holding hands: 1 when nothing is held; the held hand's strength, or with a
    // support hand the larger of that and both hands' mean; x 0.6 while winded.
    static float GripStrength(Hand held, Hand support, float leftStrength, float rightStrength, bool winded);

    // An impairment byte crossing the hint threshold upwards.
    static bool Crossed(uint8_t before, uint8_t after) {
        return before < vitals_limits::k_HintByte && after >= vitals_limits::k_HintByte;
    }

    // The hand a blow on `bone` with `damage` knocks the item out of, or None. `armImpairment` is the
    // impairment of the arm the bone belongs to (ignored for other bones).
    static Hand DisarmedHand(Bone bone, float damage, float disarmDamage, float armImpairment);

    // The interpolation delay as the pose carries it: ms rounded half to even, clamped to 1..1000.
    static uint16_t ViewDelayMs(float seconds);
};

// Running out of breath: exertion grows with fast hands and recovers over time; a fighter is winded
// at full capacity and recovers at 0.35 of it.
struct BreathModel {
    static constexpr float k_FreeHandSpeed = 1.5f;  // m/s of summed hand speed that costs nothing
    static constexpr float k_MaxExcess = 8.0f;      // m/s of excess that counts
    static constexpr float k_ExcessCost = 0.6f;     // exertion per m/s of excess per second
    static constexpr float k_BaseRecovery = 1.2f;   // per second, unhurt
    static constexpr float k_HurtRecovery = 0.5f;   // per second less at full breath loss
    static constexpr float k_BaseCapacity = 14.0f;
    static constexpr float k_HurtCapacity = 10.5f;  // less at full breath loss
    static constexpr float k_Headroom = 1.3f;       // exertion can exceed capacity by this factor
    static constexpr float k_RecoverShare = 0.35f;  // of capacity at which a winded fighter recovers
    static constexpr float k_LossFloor = 0.01f;     // breath loss at or below which breath never runs out

    float exertion = 0.0f;
    bool winded = false;

    // One frame; true when `winded` changed. A loss of 0.01 or less (or a dead fighter) clears both.
    bool Step(float breathLoss, float handExcess, float dt, bool dead);
};

}  // namespace qm
