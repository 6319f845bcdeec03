// The frame step and the common path by which every hit becomes health loss, cuts, knock-downs,
// reports and kills; clashes become parry stuns and clash reports.

#include <algorithm>

#include <fmt/format.h>

#include "engine/math/Scalar.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/body/pose/Knockdown.h"
#include "game/core/BodyTables.h"
#include "game/debugging/CombatDebugView.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/server/ServerProgression.h"
#include "game/server/rulings/CombatNames.h"
#include "game/server/rulings/CombatRecords.h"
#include "game/session/GameSession.h"
#include "game/weapons/NetworkSword.h"

namespace qm {
namespace {
constexpr float k_ClashFullSpeed = 8.0f;  // m/s of the faster item at which a clash rings at full intensity
}  // namespace

// Runs one server frame in order: advance the simulation, then apply hits, clashes, projectiles,
// grapples and bleeding. Any of these may lead to a kill that takes the simulation away, hence the
// repeated tests of m_Sim between steps and inside the loops.
void ServerCombat::OnFrame() {
    const eng::NetSession* session = eng::NetSession::Current();
    if (!session || !session->IsServer() || !m_Sim) return;
    // Sweeps are recorded only while someone may look at them: they cost a record per sub-step.
    const bool recording = CombatDebugView::Enabled();
    m_Sim->RecordDebug = recording;
    m_Sim->Advance(ServerNow());
    if (recording) {
        if (CombatDebugView* view = CombatDebugView::Instance()) view->AddServerSweeps(m_Sim->DebugSweeps);
    }

    // Applying a hit may kill, and a kill may reach code that touches the simulation: the lists are
    // taken out first so that nothing appends to what is being walked.
    m_HitPass.clear();
    // The pass list was just cleared, so the swap leaves the simulation with an empty list and
    // keeps both buffers' memory in use from frame to frame.
    std::swap(m_HitPass, m_Sim->Hits);
    for (HitResult& hit : m_HitPass) {
        if (!m_Sim) return;
        ApplyMelee(hit);
    }
    m_ClashPass.clear();
    if (!m_Sim) return;
    std::swap(m_ClashPass, m_Sim->Clashes);
    for (const ClashResult& clash : m_ClashPass) {
        if (!m_Sim) return;
        ApplyClash(clash);
    }
    if (!m_Sim) return;
    StepProjectiles(ServerNow());
    if (!m_Sim) return;
    if (!m_Grapples.empty()) KeepGrapples(ServerNow());
    if (!m_Sim) return;
    // Comes last so that wounds dealt earlier in this frame already bleed in it.
    Bleed(eng::Time::Delta());
}

// Health runs down each frame, but the new value is sent at most once per interval, apart from a
// death, which is sent at once.
void ServerCombat::Bleed(float dt) {
    // A rate of 10 gives 0.1 s between updates. Rates below 1, zero included, count as 1, which
    // avoids a division by zero.
    const float interval = 1.0f / std::max(1.0f, m_Cfg.net.healthSyncRate);
    m_IdPass.clear();
    // Only the ids are walked, and each is looked up again, because a kill may change m_Players
    // and would upset an iterator over it.
    for (const auto& [id, state] : m_Players) m_IdPass.push_back(id);
    for (const int32_t id : m_IdPass) {
        if (!m_Sim) return;
        PlayerState* state = FindPlayer(id);
        if (!state) continue;
        NetworkPlayer* player = state->player.Get();
        if (!player || player->IsDead()) continue;
        // Read before Tick, so the step in which a wound stops bleeding still counts as bleeding
        // for the update below.
        const float rate = state->health.BleedRate();
        if (state->health.Tick(dt)) {
            Sync(*state);
            if (GameSession* session = GameSession::Instance()) {
                // Keeps the last wound's details, killer included, but sets the cause to blood
                // loss and drops the impulse, so the push of an old blow is not carried into a
                // later death.
                FatalWound wound = state->hasLastWound ? state->lastWound : FatalWound::From(DeathCause::BloodLoss);
                wound.cause = DeathCause::BloodLoss;
                wound.impulse = eng::Vec3(0.0f);
                session->Kill(player, wound);
            }
            continue;
        }
        const float now = static_cast<float>(eng::Time::Now());
        if (rate > 0.0f && now - state->lastSync >= interval) {
            state->lastSync = now;
            Sync(*state);
        }
    }
}

// Works out what the simulation's result leaves open, namely the kind of item, the wound flags and
// the momentum, and hands the rest to ApplyHit.
void ServerCombat::ApplyMelee(HitResult& hit) {
    if (const PlayerState* attacker = FindPlayer(hit.attackerId)) {
        const NetworkPlayer* player = attacker->player.Get();
        // Asked for the time of the hit, not for now: an attacker who was down at that moment
        // lands nothing, even if already up again.
        if (player && player->Knock.Value().ActiveAt(hit.time)) return;
    }
    const SwordState* item = FindSword(hit.swordId);
    const NetworkSword* sword = item ? item->sword.Get() : nullptr;
    // Stays Sword when the item's object can no longer be found, so the hit is still applied.
    ItemKind kind = ItemKind::Sword;
    if (hit.unarmed) {
        kind = ItemKind::Fist;
    } else if (sword) {
        kind = sword->kind;
    }

    WoundFlags flags = WoundFlags::None;
    if (item) {
        const auto track = m_Sim->Swords().find(hit.swordId);
        BladeSample at;
        // The blade may have been caught or come to rest since, so its state is read from the
        // history at the moment of the hit. It counts as thrown only if no hand held it then.
        if (track != m_Sim->Swords().end() && track->second.history.TrySampleStrict(hit.time, at) && at.Thrown() &&
            !at.Held()) {
            flags |= WoundFlags::Thrown;
        }
    }
    if (hit.unarmed) flags |= WoundFlags::Unarmed;
    // A mass of zero or less counts as 1 kg, so the blow keeps some momentum: at 6 m/s that gives
    // 6 N s, while 1.5 kg would give 9.
    const float mass = hit.effectiveMass > 0.0f ? hit.effectiveMass : 1.0f;
    ApplyHit(hit, kind, flags, sword ? sword->NetId() : 0, mass * hit.contactSpeed);
}

// The common path for a hit. The order matters: health first, as the rest depends on whether it
// killed, then cuts, wound record, knock-down, report and log, and the kill at the very end, when
// there is nothing left to read from the victim.
void ServerCombat::ApplyHit(HitResult& hit, ItemKind weaponKind, WoundFlags flags, uint64_t weaponObjectId,
                            float momentum) {
    PlayerState* victim = FindPlayer(hit.victimId);
    PlayerState* attacker = FindPlayer(hit.attackerId);
    if (!victim || !attacker) return;
    NetworkPlayer* victimPlayer = victim->player.Get();
    NetworkPlayer* attackerPlayer = attacker->player.Get();
    // One pass can bring several hits on the same victim. Those after a fatal one stop here, so
    // nobody is killed twice.
    if (!victimPlayer || !attackerPlayer || victimPlayer->IsDead() || victim->health.Dead()) return;

    const bool killed = victim->health.ApplyHit(hit);
    const bool counts = hit.Counts();
    const bool counted = counts && hit.damage > combat_limits::k_CountedWoundDamage;
    // Extract looks this time up when the blade comes out; without an entry the withdrawal costs
    // the victim nothing.
    if (counted) m_LastWound[WoundKey(hit.swordId, hit.victimId)] = hit.time;
    Sync(*victim);
    // Restarts the interval in Bleed, so the value just sent is not sent again in the same frame.
    victim->lastSync = static_cast<float>(eng::Time::Now());

    bool tornOff = false;
    const bool cutTaken = ApplyCuts(*victim, hit, counts, tornOff);
    // Only a cut sets Severed. A limb torn off comes back through tornOff instead and is marked on
    // the report alone.
    const WoundFlags woundFlags = cutTaken ? (flags | WoundFlags::Severed) : flags;
    if (counted) {
        const FatalWound w = WoundOf(hit, attackerPlayer, weaponKind, woundFlags, momentum);
        // A lesser wound may leave the older record standing, but the killer is updated either
        // way. If A cut deeply and B then adds a small counted wound, the record can keep A's cut
        // and name B.
        if (CombatRecords::ReplacesLastWound(victim->hasLastWound, cutTaken, hit)) victim->lastWound = w;
        victim->lastWound.killerObjectId = w.killerObjectId;
        victim->hasLastWound = true;
        if (ServerProgression* progression = ServerProgression::Instance()) {
            progression->RecordWound(victimPlayer, attackerPlayer, weaponKind);
        }
    }

    if (CombatRecords::KnocksDown(hit, killed, momentum)) KnockDown(*victimPlayer, hit.contact.bladeVelocity, momentum);

    const bool blocked = !counts;
    // While the debug view is on, a harmless touch is reported too, so that it can be seen.
    if (hit.damage >= combat_limits::k_ReportDamage || blocked || CombatDebugView::Enabled()) {
        HitReport report = ToReport(hit, attackerPlayer, *victimPlayer, killed);
        report.weaponObjectId = weaponObjectId;
        report.projectile = HasAny(flags, WoundFlags::Projectile);
        if (tornOff) report.flags |= HitFlags::TornOff;
        victimPlayer->HitReportRpc(report);
    }
    if (m_Cfg.logHitsToConsole && (hit.damage >= combat_limits::k_CountedWoundDamage || blocked)) {
        LogHit(*attacker, *victim, hit, weaponKind);
    }
    if (killed) {
        if (GameSession* session = GameSession::Instance()) {
            // Built from this hit rather than from lastWound, which may still describe an earlier
            // and graver one.
            FatalWound fatal = WoundOf(hit, attackerPlayer, weaponKind, woundFlags, momentum);
            fatal.cause = victim->health.Cause();
            session->Kill(victimPlayer, fatal);
        }
    }
}

// Tells two outcomes apart: true for a cut that was accepted, and tornOff with a false result for
// a limb wrenched off by sheer damage. Changes are made to a local copy and stored only if they
// were accepted.
bool ServerCombat::ApplyCuts(PlayerState& victim, const HitResult& hit, bool counts, bool& tornOff) {
    tornOff = false;
    NetworkPlayer* player = victim.player.Get();
    if (!player) return false;
    DismemberState dismember = player->Dismember.Value();
    const int32_t id = player->CombatId();
    if (hit.severed && counts) {
        // A cut that is refused ends the matter here; the same hit is not tried as a tear as well.
        if (!dismember.ApplyCut(hit.severBone, hit.severT, hit.severNormal, hit.hanging)) return false;
        player->Dismember.Set(dismember);
        // The state is kept in two places, on the player and in the simulation. Both must be set
        // together, or hits would be worked out against a body other than the one the player has.
        if (m_Sim) m_Sim->SetDismember(id, dismember);
        eng::LogInfo("[Quillmarch] {0} {1}: {2} at {3:.2f}{4}", hit.hanging ? "HANGING" : "SEVERED",
                     player->Object().Name(), CombatNames::Of(hit.severBone), hit.severT,
                     hit.decapitated ? " (decapitated)" : "");
        return true;
    }
    // Tearing takes a hit that counts, with at least the configured damage, on a bone that belongs
    // to a limb.
    if (!counts || hit.damage < m_Cfg.anatomy.hangTearDamage) return false;
    const LimbChain chain = LimbChains::ChainOf(hit.contact.bone);
    if (chain == LimbChain::None || !dismember.TearOff(chain)) return false;
    player->Dismember.Set(dismember);
    if (m_Sim) m_Sim->SetDismember(id, dismember);
    tornOff = true;
    eng::LogInfo("[Quillmarch] TORN OFF {0}: {1}", player->Object().Name(),
                 CombatNames::Of(dismember.Get(chain).Bone()));
    return false;
}

// Called after the hit has been applied, so the hp at the end of the line is what the victim has
// left.
void ServerCombat::LogHit(const PlayerState& attacker, const PlayerState& victim, const HitResult& hit,
                          ItemKind weaponKind) const {
    const NetworkPlayer* a = attacker.player.Get();
    const NetworkPlayer* v = victim.player.Get();
    if (!a || !v) return;
    std::string organs;
    if (hit.organs) {
        for (const OrganHit& o : *hit.organs)
            organs += fmt::format(" {0}({1:.1f}cm)", CombatNames::Of(o.organ), o.penetrationCm);
    }
    std::string line =
        fmt::format("[Quillmarch] HIT {0} -> {1}: {2} {3} {4} ", a->Object().Name(), v->Object().Name(),
                    CombatNames::Of(weaponKind), CombatNames::Of(hit.impactType), CombatNames::Of(hit.contact.region));
    line += fmt::format("v={0:.1f}m/s E={1:.1f}J align={2:.2f} inc={3:.2f} ", hit.contactSpeed, hit.energy,
                        hit.alignment, hit.incidence);
    line += fmt::format("depth={0:.1f}cm (path {1:.1f}, energy {2:.1f}){3} ", hit.depthCm, hit.pathDepthCm,
                        hit.energyDepthCm, organs);
    line += fmt::format("dmg={0:.1f} bleed={1:.2f}/s{2}{3} ", hit.damage, hit.woundBleedRate,
                        hit.blocked ? " BLOCKED" : "", hit.voidedByStun ? " STUNNED" : "");
    line += fmt::format("hp={0:.1f}", victim.health.Health());
    eng::LogInfo(line);
}

// Returns false without changing anything if the player is dead, or is still down or only just up
// again in the same life.
bool ServerCombat::KnockDown(NetworkPlayer& player, eng::Vec3 blow, float momentum) {
    if (!m_Sim || player.IsDead()) return false;
    const double now = ServerNow();
    const KnockState current = player.Knock.Value();
    const uint16_t lifeId = player.Life.Value().lifeId;
    // Down from 50 s for 2 s with a respite of 1 s, a player cannot be knocked down again before
    // 53 s. The life id keeps a fall in an earlier life from protecting the new one.
    if (current.start > 0 && current.lifeId == lifeId && now < current.End() + combat_limits::k_KnockRespite) {
        return false;
    }
    // A direction to use in place of the blow's: half a turn from the way the torso faces, or 0
    // when there is no pose to go by.
    const float fallback = player.HasDisplayPose() ? player.DisplayPose().torsoYaw + 180.0f : 0.0f;
    KnockState knock;
    knock.start = now;
    knock.downFor = CombatRecords::DownSeconds(momentum);
    knock.yaw = Knockdown::YawOf(blow, fallback);
    knock.lifeId = lifeId;
    player.Knock.Set(knock);
    // The simulation needs its own copy of the knock, just as it does of the dismemberment.
    m_Sim->SetKnock(player.CombatId(), knock);
    EndGrapplesOf(player, "knocked down");
    eng::LogInfo("[Quillmarch] KNOCKED DOWN {0}: {1:.0f} N s, down for {2:.1f} s", player.Object().Name(), momentum,
                 knock.downFor);
    return true;
}

// Adds the attacker's id and the configured impulse scale to the shared conversion; a missing
// attacker becomes id 0.
FatalWound ServerCombat::WoundOf(const HitResult& hit, const NetworkPlayer* attacker, ItemKind weaponKind,
                                 WoundFlags flags, float momentum) const {
    return CombatRecords::WoundOf(hit, attacker ? attacker->NetId() : 0, weaponKind, flags, momentum,
                                  m_Cfg.gore.killImpulseScale);
}

HitReport ServerCombat::ToReport(const HitResult& hit, const NetworkPlayer* attacker, const NetworkPlayer& victim,
                                 bool killed) {
    return CombatRecords::ToReport(hit, attacker ? attacker->NetId() : 0, victim.NetId(), killed);
}

// Deals with the stun first and the report second, because the report names the player who was
// stunned.
void ServerCombat::ApplyClash(const ClashResult& clash) {
    SwordState* a = FindSword(clash.swordA);
    SwordState* b = FindSword(clash.swordB);
    if (!a || !b) return;
    // The faster item decides: at 4 m/s the clash has intensity 0.5, and from 8 m/s on it stays at
    // 1.
    const float intensity = eng::Clamp01(std::max(clash.speedA, clash.speedB) / k_ClashFullSpeed);
    const NetworkSword* itemA = a->sword.Get();
    const NetworkSword* itemB = b->sword.Get();

    uint64_t stunnedObject = 0;
    if (clash.parry) {
        const PlayerState* stunned = FindPlayer(clash.stunnedOwner);
        NetworkPlayer* stunnedPlayer = stunned ? stunned->player.Get() : nullptr;
        if (stunnedPlayer) {
            const bool ownerA = clash.stunnedOwner == clash.ownerA;
            const NetworkSword* own = ownerA ? itemA : itemB;
            // There is one normal for the pair, so it is turned round for A's owner; the two sides
            // get opposite directions.
            const eng::Vec3 direction = ownerA ? -clash.normal : clash.normal;
            stunnedPlayer->ParryStunRpc(direction, own ? own->NetId() : 0);
            // Set only once a stunned player was found, so the report may say parry and still
            // carry 0 for the player.
            stunnedObject = stunnedPlayer->NetId();
            if (m_Cfg.logHitsToConsole) {
                eng::LogInfo("[Quillmarch] PARRY: {0} stunned for {1:.2f}s", stunnedPlayer->Object().Name(),
                             m_Cfg.combat.parryStunDuration);
            }
        }
    }
    // The report goes out through A's owner alone, so one clash is not announced twice. Without
    // that player there is no report.
    const PlayerState* ownerA = FindPlayer(clash.ownerA);
    NetworkPlayer* reporter = ownerA ? ownerA->player.Get() : nullptr;
    if (!reporter) return;
    ClashReport report;
    report.swordAObjectId = itemA ? itemA->NetId() : 0;
    report.swordBObjectId = itemB ? itemB->NetId() : 0;
    report.point = clash.point;
    report.normal = clash.normal;
    report.intensity = intensity;
    report.parry = clash.parry;
    report.stunnedPlayerObjectId = stunnedObject;
    reporter->ClashReportRpc(report);
}

}  // namespace qm
