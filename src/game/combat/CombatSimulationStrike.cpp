// Finished strikes resolved into hits: the grip and arm strength behind them, a second limb cut
// by the same swing, and strikes voided by a block or by the attacker's parry stun.

#include <algorithm>

#include "game/combat/CombatSimulation.h"
#include "game/combat/DamageModel.h"

namespace qm {

namespace {
constexpr double k_BlockAfter = 0.001;    // s after the contact at which a clash still blocked it
constexpr float k_SecondCutShare = 0.6f;  // of a second limb cut's damage added to the strike
}  // namespace

StrikeTracker& CombatSimulation::GetTracker(SwordTrack& sword, int targetId) {
    auto it = sword.trackers.find(targetId);
    if (it == sword.trackers.end()) {
        it = sword.trackers
                 .try_emplace(targetId, m_Combat, static_cast<int>(m_Anatomy.organVolumes.size()),
                              static_cast<int>(m_Anatomy.volumes.size()))
                 .first;
    }
    return it->second;
}

void CombatSimulation::AdvanceTrackers(SwordTrack& sword, Combatant& owner, double t) {
    for (auto& entry : sword.trackers) {
        if (entry.second.Advance(t, m_Pending)) Resolve(sword, owner, entry.first, m_Pending);
    }
}

void CombatSimulation::Resolve(SwordTrack& sword, Combatant& owner, int targetId, PendingStrike& ps) {
    const Combatant* target = FindCombatant(targetId);
    if (target == nullptr || !target->alive) return;

    WeaponProfile profile = sword.def.Profile();
    Hand holding = Hand::None;
    const GripKind grip = GripAt(sword, owner, ps.primary.time, holding);
    float strength = 1.0f;
    if (holding == Hand::Left) strength = owner.strengthLeft;
    if (holding == Hand::Right) strength = owner.strengthRight;
    if (grip == GripKind::TwoHand || grip == GripKind::HalfSword) {
        profile.heldMassScale = m_Combat.twoHandMassScale;
        strength = std::max(strength, (owner.strengthLeft + owner.strengthRight) * 0.5f);
    }
    if (grip == GripKind::HalfSword) {
        profile.penetrationScale *= m_Combat.halfSwordPenetration;
        profile.slashScale *= m_Combat.halfSwordSlashScale;
    }
    profile.energyScale = strength;

    HitResult result =
        DamageModel::Evaluate(ps.primary, ps.pathDepth, ps.organs, ps.held, m_Anatomy, m_Combat, profile);
    result.attackerId = owner.id;
    result.victimId = targetId;
    result.swordId = sword.id;
    result.grip = grip;
    result.unarmed = sword.IsFist();

    // A swing aimed at the trunk may still have passed through an arm on its way.
    if (!result.severed) {
        const size_t count = std::min(ps.limbs.size(), m_Anatomy.volumes.size());
        for (size_t v = 0; v < count; ++v) {
            const LimbEntry& limb = ps.limbs[v];
            if (!limb.has || static_cast<int>(v) == ps.primary.volumeIndex) continue;
            if (target->dismember.IsBoneRemoved(m_Anatomy.volumes[v].bone)) continue;
            const HitResult cut =
                DamageModel::Evaluate(limb.contact, limb.depth, {}, ps.held, m_Anatomy, m_Combat, profile);
            if (!cut.severed) continue;
            result.severed = cut.severed;
            result.severBone = cut.severBone;
            result.severT = cut.severT;
            result.severNormal = cut.severNormal;
            result.decapitated = cut.decapitated;
            result.hanging = cut.hanging;
            result.instantKill = result.instantKill || cut.instantKill;
            result.damage += k_SecondCutShare * cut.damage;
            if (cut.woundBleedRate > result.woundBleedRate) {
                result.woundBleedRate = cut.woundBleedRate;
                result.woundClotHalfLife = cut.woundClotHalfLife;
            }
            break;
        }
    }

    const double blockFrom = result.time - static_cast<double>(m_Combat.blockLookback);
    result.blocked = ps.lastClashAtEntry >= blockFrom && ps.lastClashAtEntry <= result.time + k_BlockAfter;
    result.voidedByStun = owner.stunStart <= result.time && result.time <= owner.stunnedUntil;
    // A voided strike is still reported, so the players see the blow land on the guard.
    if (result.blocked || result.voidedByStun) DamageModel::Nullify(result);
    Hits.push_back(std::move(result));
}

}  // namespace qm
