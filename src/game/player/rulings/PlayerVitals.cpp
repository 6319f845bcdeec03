/*
 * Turns the server's health model and the contents of the hands into the record to publish, and
 * turns impairments and conditions into factors for movement and grip. Fractions are packed into
 * bytes for the record, while the factor functions work on plain floats. Nothing here keeps state
 * or touches the scene: results follow from the arguments and the fixed limits alone. A disarm is
 * decided from the struck bone first and the blow's strength second.
 */
#include "game/player/rulings/PlayerVitals.h"

#include <algorithm>

#include "engine/math/Scalar.h"
#include "game/core/BodyTables.h"
#include "game/net/records/PoseSnapshot.h"

namespace qm {

namespace {

// Clamps before narrowing, so a count of 1 with 2 in hands gives 0 instead of wrapping to 255.
uint8_t BeltCount(int count, int inHands) { return static_cast<uint8_t>(std::clamp(count - inHands, 0, 255)); }

int HandsHolding(Supply left, Supply right, Supply kind) { return (left == kind ? 1 : 0) + (right == kind ? 1 : 0); }

}  // namespace

HealthState PlayerVitals::StateOf(const HealthModel& model, Supply left, Supply right) {
    HealthState s;
    s.health = model.Health();
    s.maxHealth = model.MaxHealth();
    s.bleedRate = model.BleedRate();
    // A supply in a hand has left the belt.
    s.bandages = BeltCount(model.Bandages(), HandsHolding(left, right, Supply::Bandage));
    s.tourniquets = BeltCount(model.Tourniquets(), HandsHolding(left, right, Supply::Tourniquet));
    s.supplyLeft = static_cast<uint8_t>(left);
    s.supplyRight = static_cast<uint8_t>(right);
    s.armLeft = PoseSnapshot::Quantize01(model.Impairment(Limbs::ArmL));
    s.armRight = PoseSnapshot::Quantize01(model.Impairment(Limbs::ArmR));
    s.legLeft = PoseSnapshot::Quantize01(model.Impairment(Limbs::LegL));
    s.legRight = PoseSnapshot::Quantize01(model.Impairment(Limbs::LegR));
    s.breath = PoseSnapshot::Quantize01(model.BreathLoss());
    s.eyes = model.Eyes();
    s.guts = PoseSnapshot::Quantize01(model.GutsOut());
    return s;
}

// An impairment of 0 leaves full strength; 0.5 with a wounded strength of 0.4 gives 0.7.
float PlayerVitals::ArmStrength(float impairment, float woundedArmStrength) {
    return eng::Lerp(1.0f, woundedArmStrength, impairment);
}

float PlayerVitals::LimpScale(float worseLegImpairment, float limpMoveScale) {
    return eng::Lerp(1.0f, limpMoveScale, worseLegImpairment);
}

float PlayerVitals::MoveScale(const MoveFactors& f, float gutsMoveScale, float impaledMoveScale,
                              float grappledMoveScale) {
    // The guts factor slides from 1 down to gutsMoveScale: half out with a scale of 0.6 gives 0.8.
    // The conditions below multiply on top, so they stack.
    float scale = f.legs * f.limp * (1.0f + (gutsMoveScale - 1.0f) * eng::Clamp01(f.gutsOut));
    if (f.impaled) scale *= impaledMoveScale;
    if (f.grappled) scale *= grappledMoveScale;
    if (f.winded) scale *= vitals_limits::k_WindedMove;
    return scale;
}

float PlayerVitals::GripStrength(Hand held, Hand support, float leftStrength, float rightStrength, bool winded) {
    if (held == Hand::None) return 1.0f;
    float strength = held == Hand::Left ? leftStrength : rightStrength;
    // Taking the larger value means a weak support hand never lowers the grip. A held hand at 0.4
    // supported by one at 1.0 gives 0.7; the other way round it stays 1.0.
    if (support != Hand::None) strength = std::max(strength, 0.5f * (leftStrength + rightStrength));
    if (winded) strength *= vitals_limits::k_WindedGrip;
    return strength;
}

Hand PlayerVitals::DisarmedHand(Bone bone, float damage, float disarmDamage, float armImpairment) {
    float threshold = disarmDamage;
    const int limb = Limbs::Of(bone);
    // The arm's discount and the forearm's factor multiply: a base of 20 at full impairment falls
    // to 9, and on the forearm rises again to 14.4.
    if (limb == Limbs::ArmL || limb == Limbs::ArmR) {
        // A hurt arm lets go more easily.
        threshold *= 1.0f - vitals_limits::k_HurtArmDisarmShare * eng::Clamp01(armImpairment);
    }
    Hand struck = Hand::None;
    switch (bone) {
        case Bone::ForearmL:
            threshold *= vitals_limits::k_ForearmDisarmFactor;
            struck = Hand::Left;
            break;
        case Bone::HandL:
            struck = Hand::Left;
            break;
        case Bone::ForearmR:
            threshold *= vitals_limits::k_ForearmDisarmFactor;
            struck = Hand::Right;
            break;
        case Bone::HandR:
            struck = Hand::Right;
            break;
        // Only forearms and hands can lose an item, however hard another bone is struck.
        default:
            return Hand::None;
    }
    // A negated comparison, so that a NaN damage disarms nothing.
    if (!(threshold > 0.0f) || !(damage >= threshold)) return Hand::None;
    return struck;
}

uint16_t PlayerVitals::ViewDelayMs(float seconds) {
    // A tie goes to the even number: 0.0625 s is 62.5 ms and becomes 62. The clamp comes before
    // the cast, so a negative or oversized delay cannot wrap in 16 bits.
    const double ms = static_cast<double>(eng::RoundHalfEven(static_cast<double>(seconds) * 1000.0));
    return static_cast<uint16_t>(std::clamp(ms, static_cast<double>(vitals_limits::k_MinViewDelayMs),
                                            static_cast<double>(vitals_limits::k_MaxViewDelayMs)));
}

}  // namespace qm
