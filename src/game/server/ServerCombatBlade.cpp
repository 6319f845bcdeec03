// Blade intake: the checks on each sample, the throw's flight, and a blade's lodging and coming out.

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/combat/Ballistics.h"
#include "game/combat/BladeModel.h"
#include "game/core/Layers.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/server/ServerProgression.h"
#include "game/server/rulings/CombatRecords.h"
#include "game/session/GameSession.h"
#include "game/weapons/NetworkSword.h"

namespace qm {
namespace {

// Keeps only the bits that are also set in the mask, so a mask lists what may stay, not what is
// removed: flags 0b0110 with mask 0b0010 give 0b0010.
BladeFlags Masked(BladeFlags flags, uint8_t mask) {
    return static_cast<BladeFlags>(static_cast<uint8_t>(flags) & mask);
}

}  // namespace

// Each sample is worked on as a local copy. Flags are stripped first, then the sample is
// validated, its throw is checked, and only then does it reach the simulation and the batch that
// is passed on. What goes out is therefore the server's edited copy, not the bytes that came in.
void ServerCombat::OnBlade(NetworkSword& item, const BladeSampleBatch& batch, eng::ClientId sender) {
    if (!m_Sim || !m_Validator) return;
    NetworkPlayer* owner = item.Player();
    if (!owner) return;
    const int32_t itemId = item.CombatId();
    SwordState* state = FindSword(itemId);
    if (!state || owner->IsDead()) return;

    BladeSampleBatch out = BladeSampleBatch::Create();
    const double now = ServerNow();
    const DismemberState dismember = owner->Dismember.Value();
    const bool borrowed = item.Borrowed();
    NetworkPlayer* scored = ScoredPlayer(*owner, sender);
    const int32_t ownerId = owner->CombatId();
    const SwordDefinition& def = item.Def();
    const bool slides = !item.IsShield() && def.gripSlideMax > def.gripSlideMin;

    // The count arrives with the batch, so it is bounded before it indexes the fixed array: -3
    // reads nothing, and a count above Capacity reads Capacity samples.
    const int count = std::clamp(batch.count, 0, BladeSampleBatch::Capacity);
    for (int i = 0; i < count; ++i) {
        BladeSample s = batch.samples[static_cast<size_t>(i)];
        // Measured before validation, so a sample that is rejected further down still counts
        // towards the lateness.
        m_Sim->ObserveLateness(itemId, now - s.time);
        // Both masks run before the validator and CheckFlight, so every later step sees the
        // reduced flags. The hand test on the next line already reads what the borrowed mask left.
        if (borrowed) s.flags = Masked(s.flags, sample_masks::k_Borrowed);
        if (s.Held() && !dismember.HandUsable(s.HoldingHand())) s.flags = Masked(s.flags, sample_masks::k_UnusableHand);

        bool hasHand = false;
        eng::Vec3 handPos(0.0f);
        const Hand holding = s.Held() ? s.HoldingHand() : Hand::None;
        PoseSnapshot pose;
        // The pose is taken at the sample's own time rather than now, so hand and item are
        // compared at the same moment. If no pose is found, hasHand stays false and the validator
        // is told so.
        if (holding != Hand::None && m_Sim->TrySamplePose(ownerId, s.time, pose)) {
            hasHand = true;
            handPos = pose.HandPos(holding);
            if (slides) {
                handPos = CombatRecords::SlidingGripPosition(s.position, s.rotation, def.gripSlideMin, def.gripSlideMax,
                                                             handPos);
            }
        }

        const char* reason = nullptr;
        if (m_Validator->ValidateBlade(state->stream, s, now, hasHand, handPos, reason)) {
            // Must come before PushBlade and the copy into the outgoing batch: it takes the sample
            // by reference and may clear Thrown, and both have to receive the cleared flag.
            CheckFlight(*state, s, *owner, scored);
            m_Sim->PushBlade(itemId, s);
            if (out.count < BladeSampleBatch::Capacity) out.samples[static_cast<size_t>(out.count++)] = s;
            FollowLodging(*state, s, *owner);
            // FollowLodging can end in a kill by way of Extract, so the simulation is looked at
            // again before the next sample uses it.
            if (!m_Sim) return;
            continue;
        }
        // A rejected sample leaves the flight and lodging state alone and is not passed on; the
        // loop simply goes on to the next one.
        ++m_RejectedBlades;
        const std::string why = reason ? reason : "";
        Reject(fmt::format("blade sample from {0} rejected: {1}", owner->Object().Name(), why), false);
        Refused(scored, CheatMonitor::Classify(why.c_str()), why);
    }
    if (out.count > 0) item.ServerAcceptSamples(out);
}

// Judges a throw twice: by speed at release, then by the path between successive samples. Once
// flightValid turns false it stays so for the rest of that flight, and each further sample loses
// its Thrown flag until a sample arrives without it and the next release is judged afresh.
void ServerCombat::CheckFlight(SwordState& state, BladeSample& sample, NetworkPlayer& owner, NetworkPlayer* scored) {
    const NetworkSword* item = state.sword.Get();
    if (!item) return;
    const bool shield = item->IsShield();
    const SwordDefinition& def = item->Def();
    // A spinning blade's hilt swings about while its centre of mass keeps to a simple arc, so
    // speed and path are measured there.
    const eng::Vec3 com = shield ? sample.position : BladeModel::Com(sample.position, sample.rotation, def);
    const eng::Vec3 velocity = CombatRecords::ThrowVelocity(state.hasCom, state.lastCom, state.lastComTime, com,
                                                            sample.time, sample.Teleported());
    const float dt = static_cast<float>(sample.time - state.lastComTime);
    // The step needs an earlier sample and a length strictly between the two limits. Dividing by a
    // tiny step would blow up the velocity, and a long gap says little about the path flown.
    const bool recent = state.hasCom && dt > combat_limits::k_MinFlightStep && dt < combat_limits::k_MaxFlightStep;
    const std::string& ownerName = owner.Object().Name();

    if (sample.Thrown()) {
        if (shield || !def.throwable) {
            sample.flags = sample.flags & ~BladeFlags::Thrown;
        } else if (!state.inFlight) {
            state.inFlight = true;
            const float speed = eng::Length(velocity);
            // With a maximum of 12 m/s and a slack of 2, for example, a release at 14 passes and
            // one at 14.1 is refused.
            state.flightValid = speed <= def.maxThrowSpeed + combat_limits::k_ThrowSpeedSlack;
            if (!state.flightValid) {
                Reject(fmt::format("{0} threw at {1:.1f} m/s (max {2:.0f})", ownerName, speed, def.maxThrowSpeed),
                       true);
                Refused(scored, CheatKind::Throw, fmt::format("released at {0:.1f} m/s", speed));
            }
        } else if (recent && state.flightValid) {
            // One slot is enough, as only whether something overlaps matters. A bounce changes the
            // velocity abruptly, so being near a surface or a body is passed on to the
            // plausibility test.
            std::array<eng::Collider*, 1> touching{};
            const bool nearContact =
                eng::Physics::OverlapSphere(com, combat_limits::k_NearContactRadius, touching,
                                            Layers::Mask(Layers::Default), eng::QueryTriggers::Ignore) > 0 ||
                NearBody(com, combat_limits::k_NearBodyRadius);
            const char* reason = nullptr;
            if (!Ballistics::FlightPlausible(state.lastCom, state.lastComVel, com, velocity, dt, nearContact, reason)) {
                state.flightValid = false;
                const std::string why = reason ? reason : "";
                Reject(fmt::format("{0}: {1}", ownerName, why), true);
                Refused(scored, CheatKind::Throw, why);
            }
        }
        // The simulation and the other clients treat an implausible throw as no throw at all.
        if (!state.flightValid) sample.flags = sample.flags & ~BladeFlags::Thrown;
    } else {
        // Ends the flight, so that the next thrown sample counts as a new release and has its
        // speed checked.
        state.inFlight = false;
    }
    // Stored for held samples too: the release speed is worked out between the last sample before
    // the throw and the first one in it.
    state.lastCom = com;
    state.lastComVel = velocity;
    state.lastComTime = sample.time;
    state.hasCom = true;
}

// Watches for the moment a blade leaves a body. A lodgedIn of 0 means it is in nobody, and a
// lodged sample without a bone counts as having left.
void ServerCombat::FollowLodging(SwordState& state, const BladeSample& sample, NetworkPlayer& owner) {
    if (sample.Lodged() && sample.lodgeBone != BladeSample::NoBone) {
        if (state.lodgedIn != sample.lodgeTarget) {
            // Only a change of target restarts the clock; repeated samples for the same body keep
            // the first time.
            state.lodgedIn = sample.lodgeTarget;
            state.lodgedSince = sample.time;
        }
        return;
    }
    if (state.lodgedIn == 0) return;
    const uint64_t victim = state.lodgedIn;
    // Cleared before Extract, which may kill, so one withdrawal is handled once. lodgedSince is
    // left in place because Extract still reads it.
    state.lodgedIn = 0;
    Extract(state, victim, sample, owner);
}

// Makes the victim pay for the blade coming out: more bleeding in either case, and direct damage
// too if it was ripped. It needs a living victim and a wound that ApplyHit recorded for this very
// item and player.
void ServerCombat::Extract(SwordState& state, uint64_t victimObjectId, const BladeSample& sample,
                           NetworkPlayer& owner) {
    const NetworkSword* item = state.sword.Get();
    if (!item) return;
    const int32_t victimId = CombatIdOf(victimObjectId);
    PlayerState* victim = FindPlayer(victimId);
    if (!victim) return;
    NetworkPlayer* victimPlayer = victim->player.Get();
    if (!victimPlayer || victimPlayer->IsDead() || victim->health.Dead()) return;
    const auto wound = m_LastWound.find(WoundKey(item->CombatId(), victimId));
    if (wound == m_LastWound.end()) return;
    // With a wound at 100 s, a longest lodging of 10 s and a grace of 1 s, a blade that comes out
    // after 111 s changes nothing.
    if (sample.time > wound->second + m_Cfg.handling.lodgeMaxDuration + combat_limits::k_LodgeGrace) return;

    const AnatomyConfig& anatomy = m_Cfg.anatomy;
    const bool ripped = sample.Ripped();
    const double lodgedFor = std::clamp(sample.time - state.lodgedSince, 0.0, combat_limits::k_MaxLodgedFor);
    const float rate = CombatRecords::ExtractionBleedRate(ripped, lodgedFor, anatomy);
    victim->health.AddBleed(rate, anatomy.extractionClotHalfLife, RegionType::Torso);
    // The test on ripped comes first, so a blade drawn out gently never calls ApplyDamage and
    // cannot kill here, only add bleeding.
    const bool killed = ripped && victim->health.ApplyDamage(anatomy.ripOutDamage, DeathCause::HealthDepleted);
    Sync(*victim);
    victim->lastSync = static_cast<float>(eng::Time::Now());

    // The earlier wound's details are kept and only the killer is replaced by whoever pulled the
    // blade. If the victim bleeds out later, Bleed takes the killer from this record.
    FatalWound last = victim->hasLastWound ? victim->lastWound : FatalWound::From(DeathCause::HealthDepleted);
    if (ripped) last.flags |= WoundFlags::Ripped;
    last.killerObjectId = owner.NetId();
    victim->lastWound = last;
    victim->hasLastWound = true;
    if (ServerProgression* progression = ServerProgression::Instance()) {
        progression->RecordWound(victimPlayer, &owner, item->kind);
    }
    if (m_Cfg.logHitsToConsole) {
        eng::LogInfo("[Quillmarch] EXTRACT {0} <- {1}: {2} after {3:.1f}s, +{4:.1f} HP/s bleed, hp={5:.1f}",
                     owner.Object().Name(), victimPlayer->Object().Name(), ripped ? "ripped out" : "drawn out",
                     lodgedFor, rate, victim->health.Health());
    }
    // Comes last, when health, wound record and log are complete. The cause is read from the
    // health, since the stored wound may carry an older one.
    if (killed) {
        if (GameSession* session = GameSession::Instance()) {
            FatalWound fatal = victim->lastWound;
            fatal.cause = victim->health.Cause();
            session->Kill(victimPlayer, fatal);
        }
    }
}

}  // namespace qm
