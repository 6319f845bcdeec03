/*
 * Shows a projectile from its replicated state alone. Spawning registers it, hooks the state's
 * change handler and clears the shooter's prediction. After that, the late frame step and each
 * change of phase both go through one placing routine, which reads the phase and either computes
 * the flight or applies the stuck pose. The phase last reacted to is remembered, so a rewrite of
 * the state within one phase has no effect beyond the next placing.
 */
#include "game/weapons/Projectile.h"

#include <algorithm>

#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/combat/Ballistics.h"
#include "game/feedback/ImpactAudio.h"
#include "game/net/NetClock.h"
#include "game/player/AvatarView.h"
#include "game/player/NetworkPlayer.h"
#include "game/session/DedicatedServer.h"
#include "game/weapons/PredictedProjectile.h"

namespace qm {

namespace {

bool LocalIsShooter(const ProjectileState& s) {
    const NetworkPlayer* local = NetworkPlayer::Local();
    return local && local->NetId() == s.shooterObjectId;
}

}  // namespace

// Erasing is harmless when despawning has already taken the pointer out, because std::erase then
// finds nothing.
Projectile::~Projectile() { std::erase(s_All, this); }

void Projectile::OnSpawned() {
    s_All.push_back(this);
    State.SetChangeHandler(
        [this](const ProjectileState& previous, const ProjectileState& current) { OnStateChanged(previous, current); });
    const ProjectileState& s = State.Value();
    // Taking the phase as already seen keeps a projectile that spawns stuck from sounding its
    // thud.
    m_SeenPhase = static_cast<uint8_t>(s.phase);
    if (LocalIsShooter(s)) PredictedProjectile::Claim(s.shooterObjectId, s.shotId);
    Place();
}

void Projectile::OnDespawned() {
    std::erase(s_All, this);
    State.SetChangeHandler(nullptr);
}

void Projectile::OnLateFrame() {
    if (!IsSpawned() || DedicatedServer::Active()) return;
    Place();
}

void Projectile::OnStateChanged(const ProjectileState& /*previous*/, const ProjectileState& current) {
    const auto phase = static_cast<uint8_t>(current.phase);
    if (phase == m_SeenPhase) return;
    m_SeenPhase = phase;
    if (DedicatedServer::Active()) return;
    // Placing comes first so that the thud below is played where it stuck, not at its last place
    // in flight.
    Place();
    if (current.phase == ProjectilePhase::InShield || current.phase == ProjectilePhase::InWorld) {
        const float thud = current.phase == ProjectilePhase::InShield ? k_ShieldThud : k_WorldThud;
        ImpactAudio::Play(ImpactSound::Wood, GetTransform().Position(), thud);
    }
}

void Projectile::Place() {
    const ProjectileState& s = State.Value();
    eng::Transform& t = GetTransform();
    switch (s.phase) {
        case ProjectilePhase::Flying: {
            // The shooter sees its own arrow at the server's present, like its prediction; everyone
            // else at the time they show the world at.
            const double now = LocalIsShooter(s) ? NetClock::Now() : NetClock::RenderTime();
            // With a launch at 12.00 and a display time of 11.90 the age is 0, so it waits at its
            // origin; at 12.05 it has flown 0.05 s.
            const float age = static_cast<float>(std::max(now - s.launchTime, 0.0));
            const eng::Vec3 along = Ballistics::Velocity(s.velocity, age);
            const eng::Vec3 look = eng::Length(along) < k_MinLookSpeed ? eng::k_Forward : along;
            t.SetPositionAndRotation(Ballistics::Position(s.origin, s.velocity, age),
                                     eng::LookRotation(look, eng::k_Up));
            break;
        }
        case ProjectilePhase::InWorld:
            t.SetPositionAndRotation(s.stuckPos, s.stuckRot);
            break;
        case ProjectilePhase::InBody:
        case ProjectilePhase::InShield:
            // Without its anchor here it stays where it was last shown.
            if (const eng::Transform* anchor = ResolveAnchor(s)) {
                // For a body or shield the stuck pose is local to the anchor, so it is recomputed
                // each frame to follow it.
                t.SetPositionAndRotation(anchor->TransformPoint(s.stuckPos), anchor->Rotation() * s.stuckRot);
            }
            break;
    }
}

// A shield anchors to the target object itself, a body to the displayed bone of the target
// player's avatar. A missing link on the way gives null.
eng::Transform* Projectile::ResolveAnchor(const ProjectileState& s) const {
    const eng::NetSession* session = Session();
    if (!session) return nullptr;
    eng::NetEntity* target = session->FindObject(s.target);
    if (!target || !target->IsSpawned()) return nullptr;
    if (s.phase == ProjectilePhase::InShield) return &target->GetTransform();
    const NetworkPlayer* player = target->GetComponent<NetworkPlayer>();
    const AvatarView* view = player ? player->avatar.Get() : nullptr;
    return view ? view->DisplayBone(s.bone) : nullptr;
}

}  // namespace qm
