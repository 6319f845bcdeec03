/*
 * Fans one hit or clash report out into wounds, blood, sounds and controller pulses. Object ids
 * are resolved through a session, and the overloads without one pass the current session. A hit is
 * first recorded, then filtered (blocked, too weak, unknown kind), and only then shown. Lookups
 * may give null, and each effect tests for what it needs, so a missing avatar or sword costs only
 * its own effect.
 */
#include "game/feedback/CombatFeedback.h"

#include <algorithm>
#include <vector>

#include "engine/math/Scalar.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "game/config/GameConfig.h"
#include "game/core/BodyTables.h"
#include "game/debugging/CombatDebugView.h"
#include "game/feedback/ImpactAudio.h"
#include "game/gore/BladeBlood.h"
#include "game/gore/GoreFX.h"
#include "game/player/AvatarView.h"
#include "game/player/IPoseSource.h"
#include "game/player/NetworkPlayer.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

namespace {

constexpr float k_FullDamage = 40.0f;        // damage at which sounds and pulses are at their strongest
constexpr float k_SpatterDamage = 45.0f;     // damage that throws a full spatter
constexpr float k_MinSpatterDepthCm = 1.0f;  // cm
constexpr float k_MinCoatDepthCm = 0.2f;     // cm
constexpr float k_SliceDepthCm = 2.0f;       // cm: a slash this deep slices audibly
constexpr float k_StabDepthCm = 3.0f;        // cm
constexpr float k_CrushDamage = 30.0f;       // a blunt blow this hard cracks the skull
constexpr float k_BoneSound = 0.9f;
// Compared with a squared length, so this stands for 0.01 m/s.
constexpr float k_MinBladeSquared = 0.0001f;  // (m/s)^2; slower blades give the way in instead
constexpr float k_UnarmedPulseBase = 0.5f;
constexpr float k_UnarmedPulseGain = 0.4f;
constexpr float k_UnarmedPulseFor = 0.06f;  // s
constexpr float k_SparkLift = 0.5f;         // added to a parry's intensity for its sparks
// One set bit per organ, lowest first: three organs would give binary 111. Sixteen organs are the
// most this type can hold.
constexpr uint16_t k_KnownOrgans = (1u << k_OrganCount) - 1u;

bool Projectile(const HitReport& r) { return r.projectile; }

}  // namespace

NetworkPlayer* CombatFeedback::Find(uint64_t id) { return Find(id, eng::NetSession::Current()); }

NetworkSword* CombatFeedback::FindSword(uint64_t id) { return FindSword(id, eng::NetSession::Current()); }

// Gives null when there is no running session, when the id is not found in it, or when the object
// has no NetworkPlayer.
NetworkPlayer* CombatFeedback::Find(uint64_t id, const eng::NetSession* session) {
    if (session == nullptr || !session->IsRunning()) return nullptr;
    const eng::NetEntity* entity = session->FindObject(id);
    return entity != nullptr ? entity->Object().GetComponent<NetworkPlayer>() : nullptr;
}

NetworkSword* CombatFeedback::FindSword(uint64_t id, const eng::NetSession* session) {
    if (session == nullptr || !session->IsRunning()) return nullptr;
    const eng::NetEntity* entity = session->FindObject(id);
    return entity != nullptr ? entity->Object().GetComponent<NetworkSword>() : nullptr;
}

// Does nothing unless the player is the local one, so callers can pass either side of a fight
// without checking. Each hand that holds an item gets the pulse.
void CombatFeedback::HapticSword(NetworkPlayer* player, float amplitude, float seconds) {
    if (player == nullptr || player != NetworkPlayer::Local()) return;
    IPoseSource* source = player->Source();
    if (source == nullptr) return;
    // Walks a copy, so the loop stays valid if the player's item list changes meanwhile.
    for (NetworkSword* item : std::vector<NetworkSword*>(player->Items())) {
        const Hand hand = item->OwnerHeldHand();
        if (hand != Hand::None) source->SendHaptic(hand, amplitude, seconds);
    }
}

void CombatFeedback::OnHitReport(const HitReport& r) { OnHitReport(r, eng::NetSession::Current()); }

void CombatFeedback::OnClashReport(const ClashReport& r) { OnClashReport(r, eng::NetSession::Current()); }

void CombatFeedback::OnHitReport(const HitReport& r, const eng::NetSession* session) {
    // Recorded ahead of every filter, so blocked, weak and refused reports also count and can be
    // the last hit.
    s_LastHit = r;
    s_HasLastHit = true;
    s_HitCount += 1;
    if (CombatDebugView* view = CombatDebugView::Instance()) view->AddHit(r);

    NetworkPlayer* attacker = Find(r.attackerObjectId, session);
    NetworkPlayer* victim = Find(r.victimObjectId, session);

    // A block ends here with one sound and equal pulses for both sides: no wound, no blood.
    if (r.blocked) {
        ImpactAudio::Play(ImpactSound::Block, r.point, k_BlockSound);
        HapticSword(victim, k_BlockHaptic, k_BlockHapticFor);
        HapticSword(attacker, k_BlockHaptic, k_BlockHapticFor);
        return;
    }
    // Written as a negated >= so that a NaN damage is dropped too; a plain < test would let it
    // through.
    if (!(r.damage >= k_MinShownDamage)) return;

    // Every byte that picks a table row or a kind is checked before it is used.
    if (r.impactType > static_cast<uint8_t>(ImpactType::Flat)) {
        s_Refused += 1;
        eng::LogWarning("[Quillmarch] Hit report with unknown impact type {0} not shown", r.impactType);
        return;
    }
    // Flat serves as the highest accepted value, so a kind numbered above it is refused until the
    // test above is raised.
    const auto type = static_cast<ImpactType>(r.impactType);
    const auto organs = static_cast<uint16_t>(r.organMask & k_KnownOrgans);
    const bool arterial = Organs::Bleed(organs) == BleedKind::Arterial;
    // Code 0 means no bone was severed. A code above k_BoneCount is treated the same way, and the
    // rest of the hit is still shown.
    const bool severed = r.severedBoneCode != 0 && r.severedBoneCode <= k_BoneCount;

    if (victim != nullptr) {
        // Stored as reported, even when there is no avatar or the blade is too slow for the choice
        // below.
        victim->LastHitBladeVelocity = r.bladeVelocity;
        if (AvatarView* view = victim->avatar.Get()) {
            // A nearly still blade has no usable direction. At 0.005 m/s the square is 0.000025,
            // so the penetration direction is used; at 0.02 m/s it is 0.0004 and the velocity is
            // kept.
            const eng::Vec3 blade =
                eng::LengthSquared(r.bladeVelocity) > k_MinBladeSquared ? r.bladeVelocity : r.penetrationDir;
            view->Wound(type, static_cast<int>(r.volume), organs, r.point, r.normal, blade, r.damage, r.bleedRate,
                        r.bladeFlat, r.depthCm);
        }
    }

    if (attacker != nullptr && attacker != victim && !Projectile(r) && type != ImpactType::Flat &&
        r.depthCm >= k_MinSpatterDepthCm) {
        if (AvatarView* view = attacker->avatar.Get()) {
            // The bonus is added after the clamp, so the amount can pass 1: damage 22.5 gives 0.5,
            // and a severed limb makes it 1.1.
            view->Spatter(r.point,
                          eng::Clamp01(r.damage / k_SpatterDamage) + (severed || arterial ? k_SeveredSpatter : 0.0f));
        }
    }

    // Shallower cuts count here than for the spatter: at 0.5 cm the blade is coated but the
    // attacker stays clean. The attacker need not be found, only the sword.
    if (!Projectile(r) && type != ImpactType::Flat && r.depthCm > k_MinCoatDepthCm) {
        if (NetworkSword* sword = FindSword(r.weaponObjectId, session)) {
            if (BladeBlood* blood = sword->Object().GetComponent<BladeBlood>()) {
                // The floor of 1 cm keeps the divisions below away from zero.
                const float length = std::max(sword->Def().bladeLength, 0.01f);
                if (type == ImpactType::Thrust) {
                    // Coats from the depth reached to just past the tip, as fractions of the
                    // blade. A 20 cm thrust with a 0.8 m blade covers 0.75 to 1.05.
                    blood->AddCoat(1.0f - (r.depthCm / 100.0f) / length, 1.05f, 1.0f);
                } else {
                    const float f = static_cast<float>(r.bladeFraction) / 255.0f;
                    // Half the coated width, in metres before the division. A 5 cm cut gives 0.1
                    // m, or 0.125 of a 0.8 m blade; struck at byte 204 (0.8), it coats 0.675 to
                    // 0.925 at strength 0.9.
                    const float h = std::clamp(0.04f + 0.012f * r.depthCm, 0.04f, 0.2f) / length;
                    blood->AddCoat(f - h, f + h, eng::Clamp01(0.4f + 0.1f * r.depthCm));
                }
            }
        }
    }

    // Shared strength for sounds and pulses: damage 20 gives 0.5 and so a loudness of 0.65; from
    // 40 up both are 1.
    const float s = eng::Clamp01(r.damage / k_FullDamage);
    const float loud = 0.3f + 0.7f * s;
    switch (type) {
        case ImpactType::Slash:
            ImpactAudio::Play(r.depthCm >= k_SliceDepthCm ? ImpactSound::Slice : ImpactSound::Flesh, r.point, loud);
            break;
        case ImpactType::Thrust:
            ImpactAudio::Play(r.depthCm >= k_StabDepthCm ? ImpactSound::Stab : ImpactSound::Flesh, r.point, loud);
            break;
        case ImpactType::Flat:
            ImpactAudio::Play(ImpactSound::Blunt, r.point, loud);
            break;
    }
    const bool crushed = Organs::Has(organs, OrganType::Brain) && type == ImpactType::Flat && r.damage >= k_CrushDamage;
    // These sounds are layered over the one chosen above. A slash that severs can play a slice,
    // bone and a gush together, while a bisecting one adds a slice at full intensity.
    if (severed || crushed) ImpactAudio::Play(ImpactSound::Bone, r.point, k_BoneSound);
    if (severed || arterial) ImpactAudio::Play(ImpactSound::Gush, r.point, 0.5f + 0.5f * s);
    if (r.Has(HitFlags::TornOff)) ImpactAudio::Play(ImpactSound::Squelch, r.point, 1.0f);
    if (r.Has(HitFlags::Bisected)) ImpactAudio::Play(ImpactSound::Slice, r.point, 1.0f);

    const SwordHandlingConfig& handling = GameConfig::Instance().handling;
    if (!Projectile(r)) {
        HapticSword(attacker, (0.5f + 0.5f * s) * handling.confirmedHitHaptic.x, handling.confirmedHitHaptic.y);
        // HapticSword reaches only hands that hold an item, so an unarmed blow sends its pulses
        // directly, to both hands.
        if (r.Has(HitFlags::Unarmed) && attacker != nullptr && attacker == NetworkPlayer::Local()) {
            if (IPoseSource* source = attacker->Source()) {
                const float amplitude = k_UnarmedPulseBase + k_UnarmedPulseGain * s;
                source->SendHaptic(Hand::Left, amplitude, k_UnarmedPulseFor);
                source->SendHaptic(Hand::Right, amplitude, k_UnarmedPulseFor);
            }
        }
    }

    // Unlike the attacker's pulse, this one also follows a projectile. The strength starts at 0.4
    // of the configured amplitude and reaches all of it at damage 40.
    if (victim != nullptr && victim == NetworkPlayer::Local()) {
        if (IPoseSource* source = victim->Source()) {
            const float amplitude = (0.4f + 0.6f * s) * handling.takenHitHaptic.x;
            source->SendHaptic(Hand::Left, amplitude, handling.takenHitHaptic.y);
            source->SendHaptic(Hand::Right, amplitude, handling.takenHitHaptic.y);
            victim->OwnerStruck(r);
        }
    }
}

void CombatFeedback::OnClashReport(const ClashReport& r, const eng::NetSession* session) {
    if (CombatDebugView* view = CombatDebugView::Instance()) view->AddClash(r);
    // Clashes that are not parries reach only the debug view.
    if (!r.parry) return;
    ImpactAudio::Play(ImpactSound::Parry, r.point, eng::Clamp01(r.intensity));
    NetworkSword* a = FindSword(r.swordAObjectId, session);
    NetworkSword* b = FindSword(r.swordBObjectId, session);
    // One shield is enough to suppress the sparks. A sword that is not found counts as no shield.
    const bool shield = (a != nullptr && a->IsShield()) || (b != nullptr && b->IsShield());
    // The lift makes weak parries visible: intensity 0.3 sparks at 0.8, and from 0.5 up the sparks
    // are at full strength.
    if (!shield) GoreFX::Sparks(r.point, eng::k_Up, eng::Clamp01(r.intensity + k_SparkLift), eng::Vec3(0.0f));
    const eng::Vec2 parry = GameConfig::Instance().handling.parryHaptic;
    if (a != nullptr) HapticSword(a->Player(), parry.x, parry.y * 0.5f);
    if (b != nullptr) HapticSword(b->Player(), parry.x, parry.y * 0.5f);
}

}  // namespace qm
