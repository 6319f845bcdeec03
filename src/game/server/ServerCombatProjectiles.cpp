// Arrows and bolts: the server spawns a replicated projectile for every accepted shot, flies it in
// fixed steps through the world, the rewound bodies and the held shields, and sticks it where it
// stops. Stuck projectiles go after a while, or at once when what they stuck in is gone.
#include <algorithm>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "engine/physics/Physics.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/combat/Ballistics.h"
#include "game/combat/DamageModel.h"
#include "game/core/Layers.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/server/rulings/CombatNames.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/Projectile.h"

namespace qm {

namespace {

// Evaluated wound depths are in centimetres while positions are in metres.
constexpr float k_CmPerMetre = 100.0f;

eng::Quat LookAlong(eng::Vec3 dir) { return eng::LookRotation(dir, eng::k_Up); }

}  // namespace

// Creates the replicated projectile and the server's own flight record for it. The record is added
// last, so a failure on the way leaves m_Projectiles unchanged, and an entity that was made but
// cannot be used is destroyed. StepProjectiles then flies whatever is in the list.
void ServerCombat::LaunchProjectile(NetworkSword& launcher, eng::Vec3 origin, eng::Vec3 velocity, double t,
                                    uint16_t shotId, bool bolt) {
    eng::NetSession* session = eng::NetSession::Current();
    if (!session || !m_Cfg.catalog) return;
    const std::string& name = bolt ? m_Cfg.catalog->boltTemplate : m_Cfg.catalog->arrowTemplate;
    NetworkPlayer* owner = launcher.Player();
    // Without its template the shot is dropped quietly, as it is without an owner.
    if (!eng::Templates::Has(name) || !owner) return;

    eng::NetEntity* entity = session->Instantiate(name, origin, LookAlong(velocity));
    if (!entity) return;
    Projectile* projectile = entity->GetComponent<Projectile>();
    if (!projectile) {
        eng::Scene::Destroy(entity->Object());
        return;
    }
    ProjectileState state;
    state.origin = origin;
    state.velocity = velocity;
    state.launchTime = t;
    state.shooterObjectId = owner->NetId();
    state.shotId = shotId;
    state.phase = ProjectilePhase::Flying;
    state.stuckRot = eng::Quat{};
    // The state is complete before Spawn is called, so the projectile is never spawned without its
    // launch data.
    projectile->State.Set(state);
    if (!session->Spawn(*entity)) {
        eng::Scene::Destroy(entity->Object());
        return;
    }

    const SwordDefinition& d = launcher.Def();
    FlyingProjectile fp;
    fp.projectile = projectile;
    fp.launcher = &launcher;
    fp.shooter = owner;
    fp.origin = origin;
    fp.velocity = velocity;
    // launchTime stays fixed as the origin of the flight curve, while simulated moves forward with
    // each step taken.
    fp.launchTime = t;
    fp.simulated = t;
    fp.mass = d.projectileMass;
    fp.radius = d.projectileRadius;
    fp.length = d.projectileLength;
    fp.bolt = bolt;
    fp.profile = d.ProjectileProfile();
    // stuckAt has three meanings: zero or more is the game time at which the projectile stuck, a
    // value up to k_RemoveMark + 1 asks for removal, and anything between means it is flying. The
    // -1 here must therefore stay above k_RemoveMark + 1.
    fp.stuckAt = -1.0f;
    m_Projectiles.push_back(fp);

    ++m_ProjectilesLaunched;
    if (m_Cfg.logHitsToConsole) {
        const float speed = eng::Length(velocity);
        eng::LogInfo(fmt::format("[Quillmarch] SHOT {0} {1}: {2:.1f} m/s, {3:.0f} J", owner->Object().Name(),
                                 CombatNames::Of(launcher.kind), speed, Ballistics::Energy(d.projectileMass, speed)));
    }
}

// Only projectiles in a body or a shield depend on a target; one stuck in the world or still
// flying never loses it. A target that is despawned or being destroyed counts as gone, as does any
// target when there is no session.
bool ServerCombat::TargetGone(const ProjectileState& s) {
    if (s.phase != ProjectilePhase::InBody && s.phase != ProjectilePhase::InShield) return false;
    const eng::NetSession* session = eng::NetSession::Current();
    if (!session) return true;
    const eng::NetEntity* target = session->FindObject(s.target);
    return !target || !target->IsSpawned() || target->Object().IsDestroying();
}

void ServerCombat::StepProjectiles(double now) {
    eng::NetSession* session = eng::NetSession::Current();
    const float gameNow = static_cast<float>(eng::Time::Now());
    // Walking from the back means that erasing entry i shifts only entries already visited. The
    // test comes before the decrement, so three entries are visited as 2, 1, 0 and the unsigned
    // index never wraps inside the body.
    for (size_t i = m_Projectiles.size(); i-- > 0;) {
        // A hit may end the room's combat (and clear the list) or reach code that changes it.
        if (!m_Sim || i >= m_Projectiles.size()) return;
        FlyingProjectile& fp = m_Projectiles[i];
        Projectile* projectile = fp.projectile.Get();
        // With no live projectile or no session there is nothing to despawn, so only the record is
        // dropped.
        if (!projectile || !projectile->IsSpawned() || !session) {
            m_Projectiles.erase(m_Projectiles.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // The erase makes fp refer to another record or to none, so whoever calls this must leave
        // the entry at once. The entity is reached through the projectile pointer, which does not
        // live in the list.
        const auto despawn = [&] {
            eng::NetEntity* entity = projectile->GetComponent<eng::NetEntity>();
            m_Projectiles.erase(m_Projectiles.begin() + static_cast<std::ptrdiff_t>(i));
            if (entity) session->Despawn(*entity);
        };

        // Stuck or marked projectiles are only checked for removal here and never reach the flight
        // loop below.
        if (fp.stuckAt >= 0.0f || fp.stuckAt <= k_RemoveMark + 1.0f) {
            const bool marked = fp.stuckAt <= k_RemoveMark + 1.0f;
            const NetworkPlayer* victim = fp.victim.Get();
            const float limit = victim ? k_StuckInBodyFor : k_StuckElsewhereFor;
            const bool expired = !marked && gameNow - fp.stuckAt > limit;
            // A dead victim keeps its arrows until the time limit. An arrow that struck in life 4
            // stays through the death and goes once the victim is alive with life 5.
            const bool newLife = victim && !victim->IsDead() && victim->Life.Value().lifeId != fp.victimLife;
            if (marked || expired || newLife || TargetGone(projectile->State.Value())) despawn();
            continue;
        }

        // Catches up from the last simulated time to now in fixed steps, with a shorter last one.
        // If the step were 0.01 s and 0.025 s had passed, the steps would be 0.01, 0.01 and 0.005
        // s.
        while (fp.simulated < now) {
            const double t1 = std::min(now, fp.simulated + k_FlightStep);
            // Both ends come from the launch values rather than from the previous position, so
            // rounding does not build up over the steps. Each step starts at the exact time the
            // last one ended, which leaves no gap in the swept path.
            const eng::Vec3 p0 =
                Ballistics::Position(fp.origin, fp.velocity, static_cast<float>(fp.simulated - fp.launchTime));
            const float age = static_cast<float>(t1 - fp.launchTime);
            const eng::Vec3 p1 = Ballistics::Position(fp.origin, fp.velocity, age);
            // The time is stored before the step is tested, because a hit can clear the list and
            // fp must not be touched afterwards.
            fp.simulated = t1;
            if (StepProjectile(fp, p0, p1, t1, age)) break;
            if (age > k_MaxFlightAge || p1.y < k_LowestFlight) {
                despawn();
                break;
            }
        }
    }
}

// Sweeps one straight segment against the world and against the simulation's bodies and shields,
// and lets the nearer contact win. True ends this flight loop; the caller must then leave fp
// alone.
bool ServerCombat::StepProjectile(FlyingProjectile& fp, eng::Vec3 p0, eng::Vec3 p1, double t1, float age) {
    const float dist = eng::Length(p1 - p0);
    // The direction is found by dividing by dist, so a step of almost no length has to leave
    // before that.
    if (dist < k_MinFlightStepLength) return false;
    const eng::Vec3 dir = (p1 - p0) / dist;
    const eng::Vec3 velocity = Ballistics::Velocity(fp.velocity, age);

    const std::optional<eng::RaycastHit> world =
        eng::Physics::SphereCast(p0, fp.radius, dir, dist, Layers::Mask(Layers::Default), eng::QueryTriggers::Ignore);
    // Without a world hit the limit is the largest float, so any contact is near enough. With a
    // wall at 0.45 m a body contact at 0.30 m counts; with the wall at 0.20 m the projectile
    // sticks in the wall instead. A tie goes to the body or shield.
    const float w = world ? world->distance : std::numeric_limits<float>::max();

    const NetworkPlayer* shooter = fp.shooter.Get();
    const int shooterId = shooter ? shooter->CombatId() : -1;
    ProjectileContact c;
    if (m_Sim->SweepProjectile(shooterId, p0, p1, t1, fp.radius, velocity, fp.mass, c) && c.distance <= w) {
        // Both may end the room's combat: the record is not touched after them.
        if (c.hitShield) {
            ProjectileInShield(fp, c, dir);
        } else {
            ProjectileHitBody(fp, c, dir);
        }
        return true;
    }
    if (!world) return false;

    Projectile* projectile = fp.projectile.Get();
    if (projectile) {
        // It sinks up to 0.12 m, less when slow or short.
        const float sink = std::min(1.0f, eng::Length(velocity) / k_FullSinkSpeed) *
                           std::min(k_MaxWorldSink, k_WorldSinkShare * fp.length);
        // Starting from the current state keeps the shooter, shot id and launch data; only the
        // phase and the resting place change.
        ProjectileState s = projectile->State.Value();
        s.phase = ProjectilePhase::InWorld;
        s.stuckRot = LookAlong(dir);
        // The resting place is pushed past the surface along the flight. At half of
        // k_FullSinkSpeed, a projectile long enough for the full 0.12 m sinks 0.06 m.
        s.stuckPos = world->point + dir * sink;
        projectile->State.Set(s);
    }
    fp.stuckAt = static_cast<float>(eng::Time::Now());
    return true;
}

// Turns the contact into a wound, fixes the projectile to the struck bone and hands the hit to
// ApplyHit. That call comes last because it can clear the list that fp lives in, so everything
// needed from fp is read or written before it.
void ServerCombat::ProjectileHitBody(FlyingProjectile& fp, const ProjectileContact& c, eng::Vec3 dir) {
    PlayerState* victimState = FindPlayer(c.victimId);
    NetworkPlayer* victim = victimState ? victimState->player.Get() : nullptr;
    if (!victim) return;
    const NetworkPlayer* shooter = fp.shooter.Get();
    const NetworkSword* launcher = fp.launcher.Get();

    HitResult hit = DamageModel::Evaluate(c.contact, k_BodyPathShare * fp.length, c.organs, false, m_Cfg.anatomy,
                                          m_Cfg.combat, fp.profile);
    hit.attackerId = shooter ? shooter->CombatId() : -1;
    hit.victimId = c.victimId;
    hit.swordId = launcher ? launcher->CombatId() : -1;

    if (Projectile* projectile = fp.projectile.Get()) {
        const eng::Quat toBone = eng::Inverse(c.contact.boneRotation);
        ProjectileState s = projectile->State.Value();
        s.phase = ProjectilePhase::InBody;
        s.target = victim->NetId();
        s.bone = static_cast<uint8_t>(c.contact.bone);
        // The contact point is already in bone space but dir is in world space, so only dir is
        // rotated. A depth of 8 cm moves the point 0.08 m further in. Storing both place and
        // rotation relative to the bone lets the projectile follow the body.
        s.stuckPos = c.contact.boneLocalPoint + toBone * (dir * (hit.depthCm / k_CmPerMetre));
        s.stuckRot = toBone * LookAlong(dir);
        projectile->State.Set(s);
    }
    fp.stuckAt = static_cast<float>(eng::Time::Now());
    fp.victim = victim;
    // StepProjectiles compares this life with the victim's current one to clear the arrow after a
    // respawn.
    fp.victimLife = victim->Life.Value().lifeId;

    if (m_Cfg.logHitsToConsole) {
        // The shooter may have left while the arrow flew: its name is then empty.
        const std::string shooterName = shooter ? shooter->Object().Name() : std::string();
        std::string line = fmt::format("[Quillmarch] {0} {1} -> {2}: {3} ", fp.bolt ? "BOLT" : "ARROW", shooterName,
                                       victim->Object().Name(), CombatNames::Of(c.contact.region));
        line += fmt::format("v={0:.1f}m/s E={1:.1f}J depth={2:.1f}cm dmg={3:.1f}", hit.contactSpeed, hit.energy,
                            hit.depthCm, hit.damage);
        eng::LogInfo(line);
    }

    // The launcher may be gone by the time of the hit. The kind then follows from whether this was
    // a bolt, and the weapon id is 0.
    const ItemKind kind = launcher ? launcher->kind : (fp.bolt ? ItemKind::Crossbow : ItemKind::Bow);
    WoundFlags flags = WoundFlags::Projectile;
    if (fp.bolt) flags = flags | WoundFlags::Bolt;
    const uint64_t weaponId = launcher ? launcher->NetId() : 0;
    // Mass times contact speed: 0.05 kg at 50 m/s gives 2.5 kg m/s.
    const float momentum = fp.mass * hit.contactSpeed;
    ApplyHit(hit, kind, flags, weaponId, momentum);
}

// Fixes the projectile to the shield as it stood at the rewound time and reports the block to the
// holder. No hit is applied here.
void ServerCombat::ProjectileInShield(FlyingProjectile& fp, const ProjectileContact& c, eng::Vec3 dir) {
    const SwordState* shieldState = FindSword(c.shieldId);
    NetworkSword* shield = shieldState ? shieldState->sword.Get() : nullptr;
    const NetworkPlayer* shooter = fp.shooter.Get();

    // Stays zero when the shooter has left or has no combatant, so the shield is then sampled at
    // the contact time itself.
    float rewind = 0.0f;
    if (shooter) {
        const auto combatant = m_Sim->Combatants().find(shooter->CombatId());
        if (combatant != m_Sim->Combatants().end()) rewind = m_Sim->RewindFor(combatant->second);
    }

    if (Projectile* projectile = fp.projectile.Get()) {
        ProjectileState s = projectile->State.Value();
        BladeSample sample;
        // The shield is sampled at the time it was struck in the rewound view: contact at 12.00
        // with a rewind of 0.08 s samples 11.92. If the shield or its sample is missing, the
        // projectile stays in the world at the contact point.
        if (shield && TrySampleItem(*shield, c.contact.time - static_cast<double>(rewind), sample)) {
            const eng::Quat toShield = eng::Inverse(sample.rotation);
            s.phase = ProjectilePhase::InShield;
            s.target = shield->NetId();
            // The world point, sunk a little along the flight, is made relative to the sampled
            // shield position and then turned into shield space, so the projectile moves with the
            // shield.
            s.stuckPos = toShield * (c.contact.point + dir * k_ShieldSink - sample.position);
            s.stuckRot = toShield * LookAlong(dir);
        } else {
            s.phase = ProjectilePhase::InWorld;
            s.stuckPos = c.contact.point;
            s.stuckRot = LookAlong(dir);
        }
        projectile->State.Set(s);
    }
    fp.stuckAt = static_cast<float>(eng::Time::Now());

    NetworkPlayer* holder = shield ? shield->Player() : nullptr;
    // The report names both sides, so it is sent only while the shield has a holder and the
    // shooter is still there.
    if (!holder || !shooter) return;
    const NetworkSword* launcher = fp.launcher.Get();
    HitReport report;
    report.attackerObjectId = shooter->NetId();
    report.victimObjectId = holder->NetId();
    report.point = c.contact.point;
    report.normal = c.contact.normal;
    report.contactSpeed = eng::Length(c.contact.bladeVelocity);
    report.blocked = true;
    report.projectile = true;
    report.weaponObjectId = launcher ? launcher->NetId() : 0;
    holder->HitReportRpc(report);
}

}  // namespace qm
